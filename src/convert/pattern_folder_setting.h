#pragma once

// The pattern-folder setting: line 2 of PatdatV5.ini, looked for in the system directory and
// then in the user's own folder (platform::SettingFolders).

#include <optional>
#include <string>
#include <vector>

namespace m2v::convert {

inline constexpr char16_t kNoPatternFolderMessage[] = u" PATDAT の設定がありません.";
inline constexpr char16_t kSettingFileName[] = u"PatdatV5.ini";

// The setting files in the order they are looked for.
std::vector<std::u16string> SettingFiles();

// The path of line 2 (its first comma field, trimmed, quotes removed) of the first setting
// file that holds anything, or the empty text when none does. Empty setting files met on
// the way are removed; a missing one stays missing.
std::u16string ReadPatternFolder(const std::vector<std::u16string>& files = SettingFiles());

// What decides the setting, without removing anything: for commands that promise to write
// nothing. `file` is empty when no setting file holds anything.
struct PatternFolderSetting {
  std::u16string file;
  std::u16string folder;  // line 2's field, as read
};
PatternFolderSetting PeekPatternFolderSetting(
    const std::vector<std::u16string>& files = SettingFiles());
std::u16string PeekPatternFolder();

// The pattern folder that a setting (or a --patdat value) names, as the run uses it:
// drive-form and ending with "\", which a setting may leave out.
std::u16string PatternFolderFrom(const std::u16string& setting);

// The first settings file's path, when something other than a regular file (a folder, a pipe)
// stands under its name; it is then never opened, and the setting reads as missing.
std::optional<std::u16string> SettingsFileNotAFile();

// The start-up check: the setting less its last character (the "\") names a file or folder.
bool PatternFolderExists(const std::u16string& pattern_folder);

// Writes the setting as it is read: CP932, CR LF, line 2 the folder ending with "\" (in
// double quotes when it holds a comma), into the first setting file that can be written,
// making the user's folder when it comes to that. Returns the file written; throws
// text::Failure naming the last file tried and why.
std::u16string WritePatternFolder(const std::u16string& pattern_folder,
                                  const std::vector<std::u16string>& files = SettingFiles());

}  // namespace m2v::convert
