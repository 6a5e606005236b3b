/*
 * Runs the "setting" subcommand. With no operand it lists the setting files in the order they are
 * searched, peeks at the one that decides, and checks that the pattern folder it names exists.
 * With one operand it checks that folder and writes a setting naming it. Results map to
 * kExitConverted on success, kExitRefused when there is no setting or folder, kExitFailed when
 * writing throws, and kExitUsage for bad options or extra operands.
 */
#include "cli/setting_command.h"

#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/command_support.h"
#include "cli/option_parser.h"
#include "convert/pattern_folder_setting.h"
#include "text/failure.h"
#include "text/utf.h"

namespace m2v::cli {
namespace {

using text::Utf16ToUtf8;

int ShowSetting(std::ostream& out) {
  const std::vector<std::u16string> files = convert::SettingFiles();
  out << "設定ファイルを探す順:\n";
  for (const std::u16string& file : files) out << "  " << Utf16ToUtf8(file) << '\n';
  // Read as the run reads it, but an empty file stays: this only looks.
  const convert::PatternFolderSetting setting = convert::PeekPatternFolderSetting(files);
  // An empty file means no setting file decided, which is refused with the same message as a
  // missing folder.
  if (setting.file.empty()) {
    out << Utf16ToUtf8(convert::kNoPatternFolderMessage) << '\n';
    return kExitRefused;
  }
  out << "読んだ設定ファイル: " << Utf16ToUtf8(setting.file) << '\n';
  // The stored text passes through the same PatternFolderFrom that WriteSetting applies to typed
  // input, so both paths check the same form.
  const std::u16string folder = convert::PatternFolderFrom(setting.folder);
  out << "パターンフォルダ: " << Utf16ToUtf8(folder) << '\n';
  if (!convert::PatternFolderExists(folder)) {
    out << Utf16ToUtf8(convert::kNoPatternFolderMessage) << '\n';
    return kExitRefused;
  }
  return kExitConverted;
}

int WriteSetting(const std::u16string& typed, std::ostream& out, std::ostream& err) {
  const std::u16string folder = convert::PatternFolderFrom(typed);
  if (!convert::PatternFolderExists(folder)) {
    // The message echoes what was typed rather than the derived folder, so the user recognises
    // their own input.
    err << "エラー: フォルダ「" << Utf16ToUtf8(typed) << "」がありません。\n";
    return kExitRefused;
  }
  try {
    const std::u16string file = convert::WritePatternFolder(folder);
    out << "設定を書きました: " << Utf16ToUtf8(file) << '\n'
        << "パターンフォルダ: " << Utf16ToUtf8(folder) << '\n';
    return kExitConverted;
  } catch (const text::Failure& failure) {
    err << "エラー: 設定を書けません。\n" << Utf16ToUtf8(failure.message()) << '\n';
    return kExitFailed;
  }
}

}  // namespace

int RunSetting(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<std::vector<std::u16string>> operands = ParseOptions(args, {}, err);
  if (!operands) return kExitUsage;
  // Zero operands shows the setting and one writes it; anything more prints the usage text.
  if (operands->size() > 1) {
    err << kUsage;
    return kExitUsage;
  }
  return operands->empty() ? ShowSetting(out) : WriteSetting(operands->front(), out, err);
}

}  // namespace m2v::cli
