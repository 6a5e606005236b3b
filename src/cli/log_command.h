#pragma once

// mirta2vesk-cli log [--patdat DIR] [--scale N] [--mono] SOURCE OUTPUT
// Draws the survey's borehole log into OUTPUT, as SVG, PDF or PNG by its extension. The
// codes come from a forecast: drawing never writes the soil tables. Exit status: 0 written,
// 1 refused by the survey's checks (or the tables), 2 usage (a format this edition cannot
// write included), 3 the file could not be written.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "convert/log_sheet.h"

namespace m2v::cli {

// What writes the formats that need a painter; an empty one is a format this edition
// does not write.
struct SheetEncoders {
  std::function<std::string(const std::vector<convert::SheetPage>&)> pdf;
  std::function<std::string(const convert::SheetPage&)> png;
};

// Writes the log of `source` into `output`, by its extension, with the messages of a
// refusal or a failure on `err`; the exit status as RunLog's.
int WriteLogFile(const std::u16string& source, const std::u16string& pattern_folder,
                 const std::u16string& output, const convert::LogOptions& options,
                 std::ostream& err, const SheetEncoders& encoders);

// The log file that batch --log writes beside a survey's outputs: 柱状図.pdf, or 柱状図.svg
// where this edition writes no PDF.
std::u16string BatchLogName(const SheetEncoders& encoders);

// args are those after "log".
int RunLog(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const SheetEncoders& encoders);

}  // namespace m2v::cli
