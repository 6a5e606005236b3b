/*
 * Holds what several commands share: the usage text printed after a usage error, the lookup of the
 * pattern folder that conversion, checking and drawing need, and the escaping of text before it
 * reaches a terminal. ResolvePatternFolder prints its own reasons, so a caller that gets nullopt
 * only has to choose an exit status.
 */
#include "cli/command_support.h"

#include <ostream>

#include "common/text_file.h"
#include "convert/pattern_folder_setting.h"
#include "platform/platform.h"
#include "text/utf.h"

namespace m2v::cli {

const char kUsage[] =
    "使い方:\n"
    "  mirta2vesk-cli [--patdat DIR] [--yes|--no] [--report FILE] SOURCE DEST\n"
    "  mirta2vesk-cli check [--json] [--patdat DIR] SOURCE...\n"
    "  mirta2vesk-cli check --tables [--json] [--patdat DIR] [SOURCE...]\n"
    "  mirta2vesk-cli batch --into DEST_ROOT [--patdat DIR] [--report FILE] [--log] SOURCE...\n"
    "  mirta2vesk-cli log [--patdat DIR] [--scale N] [--mono] SOURCE OUTPUT\n"
    "  mirta2vesk-cli setting [DIR]\n"
    "  SOURCE   変換元ファイル (.ddf)\n"
    "  DEST     変換先フォルダ (D:\\SURVEY\\HOLE1 の形、またはホストのパス)\n"
    "  --patdat DIR     パターンフォルダ (省略時は PatdatV5.ini の設定)\n"
    "  --yes / --no     変換先フォルダがないときの「新規作成しますか？」への答え\n"
    "  --report FILE    学習した土質名と書き出したファイルを SHA-256 つきで FILE に記録\n"
    "  --               以降をオプションとして読まない (「-」で始まるファイル名のため)\n"
    "  check            何も書かずに変換元ファイルの問題をすべて挙げる (--json で JSON)\n"
    "  --tables         check で土質テーブル KISHITU.TXT と XKISHITU.TXT の問題も挙げる\n"
    "  batch            各 SOURCE を DEST_ROOT\\<ファイル名>\\ に変換し、最後に集計する\n"
    "  setting          パターンフォルダの設定 (PatdatV5.ini) をどこから読み何と書いてあるか示す\n"
    "                   (DIR を付けるとそのフォルダを設定する)\n"
    "  log              柱状図を OUTPUT に描く (拡張子で .svg / .pdf / .png)。テーブルは変えない\n"
    "  --scale N        log の縮尺 1:N (既定 100)\n"
    "  --log            batch で変換した調査ごとに柱状図を出力フォルダの 柱状図.pdf に描く\n"
    "  --mono           log を白黒 (ハッチングのみ) で描く\n"
    "終了コード: 0 変換完了 (check: エラーなし), 1 チェックで中止 (check: エラーあり),\n"
    "            2 使い方の誤り, 3 変換中のエラー\n";

std::optional<std::u16string> ResolvePatternFolder(const std::optional<std::u16string>& patdat,
                                                   bool read_only, std::ostream& err) {
  // --patdat wins over the settings file. Without it, a read-only command peeks at the setting
  // instead of reading it, so an empty settings file is left as it is.
  const std::u16string setting =
      patdat ? *patdat : (read_only ? convert::PeekPatternFolder() : convert::ReadPatternFolder());
  const std::u16string folder = convert::PatternFolderFrom(setting);
  if (convert::PatternFolderExists(folder)) return folder;
  // The start-up message points at the settings file, which --patdat stands in for; the
  // folder is named as typed, so that a mistyped name is seen.
  if (patdat && !folder.empty()) {
    err << "パターンフォルダ " << TerminalText(*patdat) << " がありません。\n";
  } else {
    // This branch is taken when --patdat is absent, or when its text still yields an empty folder.
    // The settings file's problem, if it is not a file, is printed first, then the general
    // no-folder message.
    if (const std::optional<std::u16string> settings = convert::SettingsFileNotAFile()) {
      err << TerminalText(*settings) << ": " << text::Utf16ToUtf8(common::kNotAFileText) << '\n';
    }
    err << text::Utf16ToUtf8(convert::kNoPatternFolderMessage) << '\n';
  }
  return std::nullopt;
}

std::string TerminalText(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  for (const char16_t c : text) {
    // Escapes C0 controls except the line end (tab included), DEL and the C1 range 0x80 to 0x9F.
    // For ESC (0x1B) the high nibble 1 and low nibble B give the four characters \x1B, and DEL
    // gives \x7F. Every other character, Japanese included, passes unchanged.
    if ((c < 0x20 && c != u'\n') || (c >= 0x7F && c < 0xA0)) {
      constexpr char kHex[] = "0123456789ABCDEF";
      shown += u"\\x";
      shown += static_cast<char16_t>(kHex[c >> 4]);
      shown += static_cast<char16_t>(kHex[c & 0xF]);
    } else {
      shown += c;
    }
  }
  return text::Utf16ToUtf8(shown);
}

}  // namespace m2v::cli
