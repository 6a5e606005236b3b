/*
 * Joins the pattern folder with each fixed table name a run reads, and reports the entries that
 * exist under those names but are not regular files.
 */
#include "convert/pattern_files.h"

#include "coding/soil_tables.h"
#include "platform/platform.h"

namespace m2v::convert {

std::vector<std::u16string> PatternFilesRead(const std::u16string& pattern_folder) {
  std::vector<std::u16string> files;
  for (const char16_t* name :
       {u"L4.TXT", u"L1.TXT", coding::kSoilTable, coding::kUserSoilTable, u"L23.txt"}) {
    files.push_back(pattern_folder + name);
  }
  return files;
}

std::vector<std::u16string> PatternFilesNotFiles(const std::u16string& pattern_folder) {
  std::vector<std::u16string> found;
  for (std::u16string& path : PatternFilesRead(pattern_folder)) {
    // A missing file passes here; only an entry that exists yet is no regular file is reported.
    if (platform::EntryExists(path) && !platform::FileExists(path))
      found.push_back(std::move(path));
  }
  return found;
}

}  // namespace m2v::convert
