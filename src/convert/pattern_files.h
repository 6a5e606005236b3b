#pragma once

// The files a run reads from the pattern folder, looked at before it writes anything: each
// must be a regular file or be missing (as the run allows), never a pipe, a device or a
// folder, which would hold the run, and the lock with it, or fail it half way. The run and
// `check` ask the same question, so that they cannot disagree.

#include <string>
#include <vector>

namespace m2v::convert {

// Every file of the pattern folder (ending with "\") that a run reads: the code tables and the
// soil tables, in the order the run meets them.
std::vector<std::u16string> PatternFilesRead(const std::u16string& pattern_folder);

// Those of them that stand in the folder as something other than a regular file.
std::vector<std::u16string> PatternFilesNotFiles(const std::u16string& pattern_folder);

// What is said of each of them, after its path.
inline constexpr char16_t kPatternFileNotAFileMessage[] =
    u"\nファイルではありません（フォルダ、パイプ、デバイスなど）。変換はこのファイルを読めない"
    u"ため、通常のファイルに置き換えてから実行してください。";

}  // namespace m2v::convert
