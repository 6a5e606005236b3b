#pragma once

// mirta2vesk-cli setting [DIR]
// Without DIR: the setting files in the order they are looked in, the one that decides and
// the pattern folder it names (exit 0 when that folder exists, 1 otherwise). With DIR:
// writes the setting naming DIR as the window's first start does (exit 0 written, 1 when
// DIR is no folder, 3 when no setting file can be written).

#include <iosfwd>
#include <string>
#include <vector>

namespace m2v::cli {

// args are those after "setting".
int RunSetting(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace m2v::cli
