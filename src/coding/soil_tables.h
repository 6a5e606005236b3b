#pragma once

// The soil table KISHITU.TXT and the user soil table XKISHITU.TXT of the pattern folder:
// six-field comma records mapping soil names to four-character soil codes: the rules that
// read and change their bytes. A run holds the tables through coding::PatternFolder.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace m2v::coding {

using SoilRecord = std::array<std::u16string, 6>;

inline constexpr char16_t kSoilTable[] = u"KISHITU.TXT";
inline constexpr char16_t kUserSoilTable[] = u"XKISHITU.TXT";
inline constexpr char16_t kUserSoilWorkFile[] = u"XKISHITU.TMP";
inline constexpr char16_t kSoilWorkFile[] = u"KISHITU.TMP";
inline constexpr char16_t kMarkerFile[] = u"PATADD.txt";

// The code bands a search can match, in the order they are tried (bounds exclusive).
enum class SearchRange { k5000To5499, k1000To3999, k1To999 };

bool InSearchRange(float code_value, SearchRange range);

// Per cut name (the name before its first "（"), the first record of each search range of a
// table's CP932 bytes: what a search of the table finds, for every name, from one read. A
// line added to the bytes updates it without reading the table again, where the table then
// reads as it did plus that line's record.
class SoilTableIndex {
 public:
  // Throws text::Failure naming `path` where the table's records cannot be read.
  SoilTableIndex(std::u16string path, std::string_view bytes);
  // The first record of the name in the first range that has one; field 2 is the cut name.
  std::optional<SoilRecord> Find(std::u16string_view soil_name) const;
  std::optional<SoilRecord> Find(std::u16string_view soil_name, SearchRange range) const;
  // A line appended at the end of the indexed bytes, or inserted before their line `at`
  // (0-based). False when the index cannot tell how the table reads now: make it again.
  bool AddAppended(std::string_view line_bytes);
  bool AddInserted(std::string_view line_bytes, std::size_t at);

 private:
  void Take(SearchRange range, std::vector<std::u16string>& fields, std::int32_t line);
  // The record of a new line's fields, the line now standing at `at` (0-based).
  void TakeLine(std::vector<std::u16string>& fields, std::int32_t at);

  std::u16string path_;
  std::vector<SoilRecord> records_;         // the first record of each name and range
  std::vector<std::int32_t> record_lines_;  // 0-based line where each of them starts
  std::unordered_map<std::u16string, std::array<std::int32_t, 3>> first_;
  std::int32_t lines_ = 0;       // lines of the bytes
  std::int32_t data_lines_ = 0;  // lines up to the last one holding more than blanks
  bool record_per_line_ = true;  // each of those lines holds one whole record
};

// Where the next user record goes in the user table: before line `line` (0-based), which
// starts at byte `offset`, after the value `previous` of the last line below 4000 (a line's
// first four characters read as a number, 0 when they are none). `spliced` when every line
// ends in CR LF, so that the record's line can be put into the bytes as they stand. A line
// whose value is no 16-bit number fails, naming `path`, the line and what was read there.
struct InsertPoint {
  std::size_t line = 0;
  std::size_t offset = 0;
  int previous = 0;
  bool spliced = false;
};
InsertPoint FindInsertPoint(const std::u16string& path, std::string_view user_table_bytes);

// Puts the record's line into the user table at `point`, every line then ended by CR LF and
// lines kept keeping their bytes; `record_at` receives where the line starts. In place when
// the point is `spliced`.
void InsertRecordLine(std::string& user_table_bytes, const InsertPoint& point,
                      std::string_view record_line, std::size_t& record_at);

// What appending `line` to a table adds to its bytes: a line end first when the table does not
// end with one, then the line and its CR LF.
std::string AppendedLine(std::string_view table_bytes, std::string_view line);

// Codes that lines of the tables hold already: a line's first comma field, read as the
// table reader reads a field (blanks around it dropped, a double-quoted field taken between
// its quotes), when that is four digits.
using TakenCodes = std::bitset<10000>;
// Marks the codes of every line of a table's CP932 bytes.
void MarkTakenCodes(std::string_view table_bytes, TakenCodes& taken);
// The code a line holds in that sense, decoded or as CP932 bytes; nullopt when it holds none.
std::optional<int> TableLineCode(std::u16string_view line);
std::optional<int> TableLineCode(std::string_view raw_line);

// The user code that follows the value `previous` of the last line below 4000 before the
// insertion point (never below 2000), moved on past every code a table line holds already,
// so that no two names share a code. 4000 or more when the user codes are used up.
int NextUserCode(int previous, const TakenCodes& taken);

// "0123": the code as the tables write it.
std::u16string FourDigitCode(int code);

// The message of a run that has no user code left for a new name.
std::u16string CodesUsedUpMessage(const std::u16string& user_table_path,
                                  std::u16string_view soil_name);

inline constexpr char16_t kTablesChangedMessage[] =
    u"土質テーブルが変換中に他のプログラムによって変更されました。もう一度実行してください。";

inline constexpr char16_t kCannotLearnMessage[] =
    u"土質テーブルに書き込めないため、新しい土質名を学習できません。"
    u"パターンフォルダと土質テーブルを書き込めるようにしてから実行してください。";

// The first of what learning would write that this process cannot write: the pattern
// folder, the soil table, and with `inserts` (a new user code) the user soil table;
// nullopt when all can be written. Writes nothing.
std::optional<std::u16string> UnwritableTablePath(const std::u16string& pattern_folder,
                                                  bool inserts);

// A name the commit of what a run learned needs, and why it cannot have it.
struct BlockedName {
  std::u16string path;
  std::u16string why;
};
// The first such name: a work file's (KISHITU.TMP; with `inserts` XKISHITU.TMP) held by a
// folder, or the lock file's held by a folder, by something that is no file, or by a file this
// process cannot write. nullopt when none is. Writes nothing.
std::optional<BlockedName> BlockedCommitName(const std::u16string& pattern_folder, bool inserts);

// Creates an empty soil table when there is none; an existing one is left unchanged.
void PrepareSoilTable(const std::u16string& pattern_folder);

// The record as one line: fields joined by "," with nothing between them.
std::u16string SoilRecordLine(const SoilRecord& record);

// The record a new user code is given: the name, and `text` in both text fields.
SoilRecord NewUserSoilRecord(int code, std::u16string_view soil_name, std::u16string_view text);

}  // namespace m2v::coding
