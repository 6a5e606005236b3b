#pragma once

// mirta2vesk-cli batch --into DEST_ROOT [--patdat DIR] [--report FILE] [--log] SOURCE...
// Converts each survey, in the order given, into DEST_ROOT\<file name without extension>\,
// answering the create-folder question with Yes and going on after a survey that was not
// converted; ends with a summary. Exit status: 0 all converted, 1 some refused, 2 usage,
// 3 some failed during the conversion. --log draws each converted survey's log beside its
// outputs as 柱状図.pdf (柱状図.svg where the edition writes no PDF); a log that cannot be
// written counts as a failure.

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/log_command.h"

namespace m2v::cli {

// args are those after "batch".
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const SheetEncoders& encoders = {});

}  // namespace m2v::cli
