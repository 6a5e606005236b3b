#pragma once

// The figures of a survey that cannot be right although the run takes them: layer depths that
// do not increase downward, penetration tests whose increments do not add up to the whole
// test or whose penetrations are out of range, tests and depth texts below the hole. Each is
// read as the passes read it (the three-character blows and penetration of an entry, a depth
// text cut before ")"); a figure that is no number is left alone.
//
// Rules: warnings depth-order, penetration-sum, penetration-range, test-below-hole,
// depth-text-range; information self-weight-sinking (0 blows and a penetration: the rod sank
// under its own weight, a sound record).

#include <optional>
#include <string>
#include <vector>

#include "convert/source_check.h"
#include "convert/source_file.h"

namespace m2v::convert {

// A depth or a penetration written as a number; none for a blank text or one that is no number.
std::optional<float> FigureValue(std::u16string_view text);

class SurveyFigures {
 public:
  explicit SurveyFigures(const std::vector<std::u16string>& lines) : lines_(lines) {}

  // Depth order of the layers. The deepest depth of a record, a layer's or not (a record
  // without a soil name still has its depth), becomes the bottom of the hole.
  void CheckLayers(const LayerSection& section);
  // Each test's entries, and its depth against the hole.
  void CheckPenetrationTests(const SectionRecords& records);
  // The depth of each record against the hole.
  void CheckDepthTexts(const DepthTextSection& section);

  std::vector<Finding> TakeFindings() { return std::move(findings_); }

 private:
  void Warn(const char* rule, std::u16string_view marker, int line, std::u16string message);
  void CheckEntries(const SectionRecords& records, int r);

  const std::vector<std::u16string>& lines_;
  std::optional<float> bottom_;  // the deepest layer bottom
  int bottom_line_ = 0;
  std::vector<Finding> findings_;
};

}  // namespace m2v::convert
