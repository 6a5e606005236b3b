#include "coding/soil_tables.h"

#include <algorithm>
#include <utility>

#include "common/text_file.h"
#include "platform/platform.h"
#include "text/cp932.h"
#include "text/failure.h"
#include "text/num_value.h"
#include "text/text_util.h"

namespace m2v::coding {
namespace {

std::optional<SearchRange> RangeOf(float code_value) {
  for (SearchRange range :
       {SearchRange::k5000To5499, SearchRange::k1000To3999, SearchRange::k1To999}) {
    if (InSearchRange(code_value, range)) return range;
  }
  return std::nullopt;
}

void CutName(std::u16string& name) {
  const std::size_t paren = name.find(u'（');
  if (paren != std::u16string::npos) name.resize(paren);
}

// Reads every record of a table in file order and hands `take` each one with its search range
// (none when its code lies in no range; then field 2 is left whole, else it is cut before its
// first "（") and the 1-based lines where the record starts and where the next field starts.
template <typename Take>
void ForEachRecord(common::FieldReader& reader, Take take) {
  while (reader.HasMoreData()) {
    const int line = reader.Line();
    std::vector<std::u16string> fields = reader.ReadRecord(6);
    const std::optional<SearchRange> range = RangeOf(text::NumValue(fields[0]));
    if (range) CutName(fields[1]);
    take(range, fields, line, reader.Line());
  }
}

bool IsBlankLine(std::string_view line) {
  // Blanks are single bytes in CP932, and no trail byte is one of them.
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The six fields of a line this run wrote, read as the table reader reads them; nullopt when
// they are not six or a code is beyond reading (the index is then made again from the whole
// table, which meets the failure where a search meets it).
std::optional<std::vector<std::u16string>> SixFields(const std::u16string& path,
                                                     std::string_view line_bytes) {
  if (line_bytes.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  try {
    common::FieldReader reader = common::FieldReader::FromBytes(path, line_bytes);
    std::vector<std::u16string> fields;
    while (reader.HasMoreData() && fields.size() <= 6) fields.push_back(reader.ReadField());
    if (fields.size() != 6) return std::nullopt;
    text::NumValue(fields[0]);
    return fields;
  } catch (const text::Failure&) {
    return std::nullopt;
  }
}

// The code value of a user table line: its first four characters as a number.
float LineCodeValue(std::string_view raw_line) {
  // A code is mostly plain digits, which need no decoding. Otherwise four characters take at
  // most eight bytes, and a character decodes the same whatever bytes follow it.
  const std::string_view head = raw_line.substr(0, 4);
  if (std::all_of(head.begin(), head.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return text::NumValue(std::u16string(head.begin(), head.end()));
  }
  const std::u16string decoded = text::DecodeCp932(raw_line.substr(0, 8)).text;
  return text::NumValue(std::u16string_view(decoded).substr(0, 4));
}

}  // namespace

SoilTableIndex::SoilTableIndex(std::u16string path, std::string_view bytes)
    : path_(std::move(path)) {
  const std::vector<std::string_view> lines = common::SplitByteLines(bytes);
  lines_ = static_cast<std::int32_t>(lines.size());
  data_lines_ = lines_;
  while (data_lines_ > 0 && IsBlankLine(lines[static_cast<std::size_t>(data_lines_ - 1)])) {
    --data_lines_;
  }
  common::FieldReader reader = common::FieldReader::FromBytes(path_, bytes);
  std::int32_t count = 0;
  ForEachRecord(reader, [&](std::optional<SearchRange> range, std::vector<std::u16string>& fields,
                            int line, int next) {
    if (line != count + 1 || next != line + 1) record_per_line_ = false;
    ++count;
    if (range) Take(*range, fields, line - 1);
  });
  if (count != data_lines_) record_per_line_ = false;
}

void SoilTableIndex::Take(SearchRange range, std::vector<std::u16string>& fields,
                          std::int32_t line) {
  auto [it, added] = first_.try_emplace(fields[1]);
  if (added) it->second.fill(-1);
  std::int32_t& slot = it->second[static_cast<std::size_t>(range)];
  if (slot >= 0 && record_lines_[static_cast<std::size_t>(slot)] <= line) return;
  if (slot < 0) {
    slot = static_cast<std::int32_t>(records_.size());
    records_.emplace_back();
    record_lines_.push_back(line);
  }
  record_lines_[static_cast<std::size_t>(slot)] = line;
  std::move(fields.begin(), fields.end(), records_[static_cast<std::size_t>(slot)].begin());
}

std::optional<SoilRecord> SoilTableIndex::Find(std::u16string_view soil_name) const {
  const auto it = first_.find(std::u16string(soil_name));
  if (it == first_.end()) return std::nullopt;
  for (const std::int32_t slot : it->second) {
    if (slot >= 0) return records_[static_cast<std::size_t>(slot)];
  }
  return std::nullopt;
}

std::optional<SoilRecord> SoilTableIndex::Find(std::u16string_view soil_name,
                                               SearchRange range) const {
  const auto it = first_.find(std::u16string(soil_name));
  if (it == first_.end()) return std::nullopt;
  const std::int32_t slot = it->second[static_cast<std::size_t>(range)];
  if (slot < 0) return std::nullopt;
  return records_[static_cast<std::size_t>(slot)];
}

bool SoilTableIndex::AddAppended(std::string_view line_bytes) {
  // After blank lines a new record would not start where the index expects it.
  if (data_lines_ != lines_) return false;
  std::optional<std::vector<std::u16string>> fields = SixFields(path_, line_bytes);
  if (!fields) return false;
  TakeLine(*fields, lines_);
  return true;
}

bool SoilTableIndex::AddInserted(std::string_view line_bytes, std::size_t at_line) {
  const auto at = static_cast<std::int32_t>(at_line);
  // Before a blank line that is not trailing, the new line would turn blanks into fields.
  if (!record_per_line_ || at > data_lines_) return false;
  std::optional<std::vector<std::u16string>> fields = SixFields(path_, line_bytes);
  if (!fields) return false;
  for (std::int32_t& line : record_lines_) {
    if (line >= at) ++line;
  }
  TakeLine(*fields, at);
  return true;
}

void SoilTableIndex::TakeLine(std::vector<std::u16string>& fields, std::int32_t at) {
  if (const std::optional<SearchRange> range = RangeOf(text::NumValue(fields[0]))) {
    CutName(fields[1]);
    Take(*range, fields, at);
  }
  ++lines_;
  ++data_lines_;
}

InsertPoint FindInsertPoint(const std::u16string& path, std::string_view bytes) {
  const std::vector<std::string_view> lines = common::SplitByteLines(bytes);
  InsertPoint point{lines.size(), bytes.size(), 0, true};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    float k = 0;
    try {
      k = LineCodeValue(lines[i]);
      if (k >= 4000) {
        point.line = i;
        point.offset = static_cast<std::size_t>(lines[i].data() - bytes.data());
        break;
      }
      point.previous = text::ToInt16(k);
    } catch (const text::Failure& failure) {
      // Which line of which table, and what was read there, so that it can be mended.
      const std::u16string head = text::DecodeCp932(lines[i].substr(0, 8)).text.substr(0, 4);
      throw text::Failure(path + u"\n" + failure.message() + u"（" +
                          text::DecimalText(static_cast<int>(i) + 1) + u" 行目、最初の 4 文字「" +
                          head + u"」）");
    }
  }
  std::size_t at = 0;
  for (std::string_view line : lines) {
    point.spliced = point.spliced && static_cast<std::size_t>(line.data() - bytes.data()) == at &&
                    bytes.substr(at + line.size(), 2) == "\r\n";
    at += line.size() + 2;
  }
  point.spliced = point.spliced && at == bytes.size();
  return point;
}

void InsertRecordLine(std::string& bytes, const InsertPoint& point, std::string_view record_line,
                      std::size_t& record_at) {
  record_at = point.offset;
  if (point.spliced) {
    std::string line;
    line.reserve(record_line.size() + 2);
    line.append(record_line).append("\r\n");
    bytes.insert(point.offset, line);
    return;
  }
  const std::vector<std::string_view> lines = common::SplitByteLines(bytes);
  std::string written;
  written.reserve(bytes.size() + record_line.size() + 2 * lines.size() + 4);
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (i == point.line) {
      record_at = written.size();
      written.append(record_line).append("\r\n");
    }
    if (i < lines.size()) written.append(lines[i]).append("\r\n");
  }
  bytes = std::move(written);
}

std::string AppendedLine(std::string_view bytes, std::string_view line) {
  std::string added;
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') added = "\r\n";
  added.append(line).append("\r\n");
  return added;
}

namespace {

// The four-digit code of a line's first comma field. Blanks, "," and '"' are single bytes in
// CP932 that no trail byte equals, so the bytes of a line can be read like its characters.
template <typename Char>
std::optional<int> FirstFieldCode(std::basic_string_view<Char> line) {
  auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  std::size_t at = 0;
  while (at < line.size() && blank(line[at])) ++at;
  std::basic_string_view<Char> field;
  if (at < line.size() && line[at] == Char('"')) {
    const std::size_t close = line.find(Char('"'), at + 1);
    field = line.substr(at + 1, close == line.npos ? line.npos : close - at - 1);
  } else {
    field = line.substr(at, line.find(Char(','), at) - at);
    while (!field.empty() && blank(field.back())) field.remove_suffix(1);
  }
  if (field.size() != 4) return std::nullopt;
  int code = 0;
  for (Char c : field) {
    if (c < Char('0') || c > Char('9')) return std::nullopt;
    code = code * 10 + static_cast<int>(c - Char('0'));
  }
  return code;
}

}  // namespace

void MarkTakenCodes(std::string_view table_bytes, TakenCodes& taken) {
  for (std::string_view line : common::SplitByteLines(table_bytes)) {
    if (const std::optional<int> code = FirstFieldCode(line))
      taken.set(static_cast<std::size_t>(*code));
  }
}

std::optional<int> TableLineCode(std::u16string_view line) { return FirstFieldCode(line); }

std::optional<int> TableLineCode(std::string_view raw_line) { return FirstFieldCode(raw_line); }

int NextUserCode(int previous, const TakenCodes& taken) {
  int code = std::max(previous, 1999) + 1;
  while (code < 4000 && taken.test(static_cast<std::size_t>(code))) ++code;
  return code;
}

std::u16string FourDigitCode(int code) {
  std::u16string digits = text::DecimalText(code);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), u'0');
  return digits;
}

std::u16string CodesUsedUpMessage(const std::u16string& user_table_path,
                                  std::u16string_view soil_name) {
  return user_table_path + u"\nユーザー土質コード（2000～3999）をすべて使い切りました。" +
         u"新しい土質名「" + std::u16string(soil_name) + u"」にコードを付けられません。";
}

bool InSearchRange(float v, SearchRange range) {
  switch (range) {
    case SearchRange::k5000To5499:
      return v > 4999 && v < 5500;
    case SearchRange::k1000To3999:
      return v > 999 && v < 4000;
    case SearchRange::k1To999:
      return v > 0 && v < 1000;
  }
  return false;
}

std::optional<std::u16string> UnwritableTablePath(const std::u16string& pattern_folder,
                                                  bool inserts) {
  if (!platform::CanWrite(pattern_folder)) return pattern_folder;
  for (const char16_t* table : {kSoilTable, kUserSoilTable}) {
    if (table == kUserSoilTable && !inserts) continue;
    const std::u16string path = pattern_folder + table;
    if (platform::EntryExists(path) && !platform::CanWrite(path)) return path;
  }
  return std::nullopt;
}

std::optional<BlockedName> BlockedCommitName(const std::u16string& pattern_folder, bool inserts) {
  for (const char16_t* work : {kSoilWorkFile, kUserSoilWorkFile}) {
    if (work == kUserSoilWorkFile && !inserts) continue;
    const std::u16string path = pattern_folder + work;
    // A stale work file is removed before it is made again; a folder is not.
    if (platform::FolderExists(path)) {
      return BlockedName{path,
                         u"土質テーブルの作業ファイルの名前がフォルダに使われているため、"
                         u"土質テーブルを更新できません。このフォルダを移してから"
                         u"実行してください。"};
    }
  }
  const std::u16string lock = pattern_folder + platform::kLockFileName;
  if (!platform::EntryExists(lock)) return std::nullopt;
  const bool file = platform::FileExists(lock);
  if (!file || !platform::CanWrite(lock)) {
    return BlockedName{lock,
                       std::u16string(file ? u"書き込めないファイル" : u"ファイル以外のもの") +
                           u"がロックファイルの名前に使われているため、パターンフォルダを"
                           u"ロックできません。これを移してから実行してください。"};
  }
  return std::nullopt;
}

void PrepareSoilTable(const std::u16string& pattern_folder) {
  common::TouchFile(pattern_folder + kSoilTable);
}

std::u16string SoilRecordLine(const SoilRecord& record) {
  std::u16string line = record[0];
  for (std::size_t i = 1; i < record.size(); ++i) {
    line += u',';
    line += record[i];
  }
  return line;
}

SoilRecord NewUserSoilRecord(int code, std::u16string_view soil_name, std::u16string_view text) {
  return {FourDigitCode(code),
          std::u16string(soil_name),
          std::u16string(text),
          std::u16string(text),
          u"    ",
          u"0000"};
}

}  // namespace m2v::coding
