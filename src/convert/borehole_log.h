#pragma once

// What a borehole log shows, read from the survey as the passes read it: the title lines,
// the layers with the codes the run would give them, the penetration tests and the depth
// texts. Reading it never writes the tables: the codes come from a forecast.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "convert/soil_family.h"
#include "convert/soil_name_forecast.h"
#include "convert/source_check.h"
#include "convert/source_file.h"

namespace m2v::convert {

struct LogTitleItem {
  std::u16string label;
  std::u16string value;
};

struct LogLayer {
  std::u16string depth;  // the bottom depth as the file writes it
  float bottom = 0;      // metres
  std::u16string name;
  std::u16string code;
  SoilFamily family = SoilFamily::kOther;
};

struct LogTest {
  std::u16string depth;                      // the test's label, as the file writes it
  float at = 0;                              // metres
  std::array<std::u16string, 3> increments;  // blows of each 10 cm, as given ("7/0")
  std::u16string n_text;                     // the N value; empty when the test gives none
  std::optional<float> n;
};

struct LogNote {
  std::u16string depth;  // where the text begins, as X12.TXT writes it
  float at = 0;
  std::vector<std::u16string> lines;
};

struct BoreholeLog {
  std::u16string file_name;         // without its folder
  std::u16string title;             // header line 1, the survey's name
  std::vector<LogTitleItem> items;  // the other header lines the title files carry
  std::vector<LogLayer> layers;
  std::vector<LogTest> tests;
  std::vector<LogNote> notes;
};

// The log of a survey that passed the source check: the region code from the tables' L1.TXT,
// the codes from the forecast. Throws text::Failure where the run would fail on the tables.
BoreholeLog ReadBoreholeLog(const Survey& survey, SoilNameForecast& forecast,
                            const coding::PatternFolder& tables);

// A survey file's log, or why there is none: the errors of the source check, or the
// failure of the tables as an error of the whole file.
struct LogReading {
  std::optional<BoreholeLog> log;
  std::vector<Finding> errors;
};
LogReading ReadBoreholeLogFile(const std::u16string& path, const std::u16string& pattern_folder);

}  // namespace m2v::convert
