/*
 * Makes a folder together with its missing parents. The walk upwards collects each level that does
 * not exist, and creation then runs from the highest collected level down, throwing on the first
 * level that fails.
 */
#include "common/folder_levels.h"

#include <vector>

#include "platform/platform.h"
#include "text/failure.h"

namespace m2v::common {

void MakeFolderLevels(const std::u16string& folder) {
  std::vector<std::u16string> missing;
  std::u16string level = folder;
  while (!level.empty() && !platform::FolderExists(level)) {
    missing.push_back(level);
    // A drive's root ("D:\") is never made.
    const std::size_t slash = level.find_last_of(u"\\/");
    // For "D:\a" the slash sits at index 2, so the walk ends once "D:\a" is collected and "D:\" is
    // never pushed.
    if (slash == std::u16string::npos || slash <= 2) break;
    level.resize(slash);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!platform::CreateFolder(*it)) {
      throw text::Failure(*it + u"\nフォルダを作成できません。（" + platform::LastErrorText() +
                          u"）");
    }
  }
}

}  // namespace m2v::common
