#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "coding/pattern_folder.h"
#include "convert/survey_check.h"

namespace m2v::test {

// What check finds in the survey's bytes against the pattern folder as it is now (ending with
// "\"); an empty folder leaves the soil names out.
inline std::vector<convert::Finding> CheckSurveyAt(std::string_view bytes,
                                                   const std::u16string& pattern_folder) {
  if (pattern_folder.empty()) return convert::CheckSurvey(bytes, nullptr);
  const coding::PatternFolder tables(pattern_folder);
  return convert::CheckSurvey(bytes, &tables);
}

}  // namespace m2v::test
