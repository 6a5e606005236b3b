/*
 * Finds, reads and writes the pattern-folder setting across the setting files, taken in the order
 * SettingFiles gives. SettingIn reads one file: nullopt lets the search go on, while any string,
 * even an empty one, ends it. FindSetting takes the first file that ends the search, and the Read
 * and Peek entry points differ only in whether empty files are removed on the way.
 * WritePatternFolder quotes the folder so that SettingIn's quoted branch reads it back whole.
 */
#include "convert/pattern_folder_setting.h"

#include "common/folder_levels.h"
#include "common/text_file.h"
#include "platform/platform.h"
#include "text/failure.h"
#include "text/text_util.h"

namespace m2v::convert {
namespace {

// Line 2's first field of one setting file; nullopt when the file holds nothing, so that
// the next place is looked in.
std::optional<std::u16string> SettingIn(const std::u16string& path, bool remove_empty) {
  // A folder or a pipe under the name is never opened: it would block or fail the read.
  if (platform::EntryExists(path) && !platform::FileExists(path)) return std::nullopt;
  if (platform::FileSize(path) < 1) {
    // An empty settings file is removed; a missing one stays missing.
    if (remove_empty && platform::FileExists(path)) platform::RemoveFile(path);
    return std::nullopt;
  }
  common::TextLines text;
  try {
    text = common::SplitCp932Lines(common::ReadFileBytes(path));
  } catch (const text::Failure&) {
    // A file with bytes that cannot be read still ends the search with an empty setting; the next
    // file is not tried.
    return std::u16string();
  }
  if (text.lines.size() < 2) return std::u16string();
  const std::u16string_view line = text.lines[1];
  std::size_t start = line.find_first_not_of(u' ');
  if (start == std::u16string_view::npos) return std::u16string();
  std::u16string_view field;
  // Quoted: everything up to the closing quote, or to the line's end when there is none, so commas
  // stay in the path; "\"C:\a,b\",x" gives "C:\a,b\".
  if (line[start] == u'"') {
    const std::size_t close = line.find(u'"', start + 1);
    field = line.substr(start + 1, close == std::u16string_view::npos ? std::u16string_view::npos
                                                                      : close - start - 1);
  } else {
    // Unquoted: up to the first comma; with no comma, npos minus start still exceeds what is left,
    // so substr takes the rest. " C:\P\,1" gives "C:\P\".
    field = line.substr(start, line.find(u',', start) - start);
  }
  return text::Trim(field);
}

PatternFolderSetting FindSetting(const std::vector<std::u16string>& files, bool remove_empty) {
  for (const std::u16string& file : files) {
    if (std::optional<std::u16string> folder = SettingIn(file, remove_empty)) {
      // The first file to give a value decides, and it is named with that value.
      return {file, std::move(*folder)};
    }
  }
  // Both fields empty: no file held anything.
  return {};
}

}  // namespace

std::vector<std::u16string> SettingFiles() {
  std::vector<std::u16string> files;
  for (const std::u16string& folder : platform::SettingFolders()) {
    files.push_back(platform::QPRTrim(folder) + u"\\" + kSettingFileName);
  }
  return files;
}

std::u16string ReadPatternFolder(const std::vector<std::u16string>& files) {
  return FindSetting(files, true).folder;
}

PatternFolderSetting PeekPatternFolderSetting(const std::vector<std::u16string>& files) {
  return FindSetting(files, false);
}

std::u16string PeekPatternFolder() { return FindSetting(SettingFiles(), false).folder; }

std::u16string PatternFolderFrom(const std::u16string& setting) {
  std::u16string folder = platform::ToDriveForm(setting);
  // "D:\pat" becomes "D:\pat\"; an empty setting stays empty rather than turning into "\".
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  return folder;
}

std::optional<std::u16string> SettingsFileNotAFile() {
  for (const std::u16string& path : SettingFiles()) {
    if (platform::EntryExists(path) && !platform::FileExists(path)) return path;
  }
  return std::nullopt;
}

bool PatternFolderExists(const std::u16string& pattern_folder) {
  if (pattern_folder.empty()) return false;
  // Expects the trailing separator that PatternFolderFrom adds: "D:\pat\" checks "D:\pat".
  return platform::EntryExists(pattern_folder.substr(0, pattern_folder.size() - 1));
}

std::u16string WritePatternFolder(const std::u16string& pattern_folder,
                                  const std::vector<std::u16string>& files) {
  std::u16string line = PatternFolderFrom(pattern_folder);
  // A comma would otherwise cut the path when it is read back as the first comma field.
  if (line.find(u',') != std::u16string::npos) line = u"\"" + line + u"\"";
  std::u16string reason;
  for (const std::u16string& file : files) {
    try {
      // Makes the levels up to the last "\" first; any failure moves on to the next file.
      common::MakeFolderLevels(file.substr(0, file.find_last_of(u'\\')));
      common::TextWriter writer = common::TextWriter::Create(file);
      writer.WriteLine(u"PATDAT");
      writer.WriteLine(line);
      writer.Close();
      // The first file written wins, and later files are left untouched.
      return file;
    } catch (const text::Failure& failure) {
      reason = failure.message();
    }
  }
  // Throws the last failure's message, or the fixed text when no failure gave a reason, as with an
  // empty file list.
  throw text::Failure(reason.empty() ? std::u16string(u"設定ファイルの置き場所がありません。")
                                     : reason);
}

}  // namespace m2v::convert
