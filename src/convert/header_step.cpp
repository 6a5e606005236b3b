#include "convert/header_step.h"

#include <vector>

#include "coding/soil_tables.h"
#include "common/text_file.h"
#include "convert/source_file.h"
#include "convert/title_files.h"
#include "text/failure.h"
#include "text/field_split.h"
#include "text/num_value.h"
#include "text/sjis_bytes.h"
#include "text/text_util.h"
#include "text/to_narrow.h"

namespace m2v::convert {
namespace {

// LoadL4Table checks this before each read, so a table of exactly 50 rows loads and data left
// after the 50th row throws.
constexpr std::size_t kL4Rows = 50;
constexpr std::size_t kPathPieces = 257;

// Both ranges shift by 0x20, so full-width 'ａ' (U+FF41) becomes full-width 'Ａ' (U+FF21), just as
// 'a' becomes 'A'.
std::u16string UpperCase(std::u16string text) {
  for (char16_t& c : text) {
    if ((c >= u'a' && c <= u'z') || (c >= u'ａ' && c <= u'ｚ')) c = static_cast<char16_t>(c - 0x20);
  }
  return text;
}

void WriteCnt(common::DeferredOutputs& outputs) {
  std::vector<std::u16string> pieces(kPathPieces);
  text::SplitFields(outputs.folder(), u"\\", pieces);
  common::TextWriter out = outputs.Create(u"CNT.TXT");
  out.WriteLine(text::SjisMid(pieces[3], 1, 4));
  out.WriteLine(pieces[4]);
  out.WriteLine(pieces[5]);
  out.WriteLine(u"4   ");
  out.WriteLine(u"1");
  for (int i = 6; i <= 10; ++i) out.WriteLine(u"");
  out.Close();
}

}  // namespace

CodeTable LoadL4Table(const coding::PatternFile& term_table) {
  const std::u16string& path = term_table.path();
  common::FieldReader reader = common::FieldReader::FromBytes(path, term_table.Bytes());
  CodeTable table;
  while (reader.HasMoreData()) {
    if (table.size() == kL4Rows) {
      throw text::Failure(path + u"\n行数が 50 を超えています。");
    }
    std::vector<std::u16string> row = reader.ReadRecord(2);
    table.codes.push_back(std::move(row[0]));
    table.names.push_back(std::move(row[1]));
  }
  return table;
}

std::u16string LookupL1(const coding::PatternFile& region_table, std::u16string_view region) {
  // The table's field 2 is compared exactly, so a row matches only if it holds the narrowed,
  // upper-cased, trimmed form of the region.
  const std::u16string key = text::Trim(UpperCase(text::ToNarrow(region)));
  common::FieldReader reader =
      common::FieldReader::FromBytes(region_table.path(), region_table.Bytes());
  while (reader.HasMoreData()) {
    std::vector<std::u16string> row = reader.ReadRecord(2);
    // The scan stops at the first match, so later rows with the same field 2 are never seen.
    if (row[1] == key) return row[0];
  }
  return {};
}

bool HeaderStep(const Survey& survey, common::DeferredOutputs& outputs,
                const coding::PatternFolder& tables) {
  const SectionPlace& place = survey.Section(kHeaderMarker);
  const std::int16_t count = SectionCount(place.text);
  if (count == 0) return false;
  const SectionRecords header = ReadRecords(survey.lines(), place.body, count, kHeaderRecordLines);
  // A header whose records run past the end of the source fails through the survey rather than
  // being read short.
  if (header.ends_inside) survey.FailPastEnd();
  std::vector<std::u16string> field(1);  // field[i] is header line i
  field.insert(field.end(), header.lines.begin(), header.lines.end());
  if (field.size() <= 33) {
    throw text::Failure(survey.name() + u"\n$Z セクションの行数が足りません。33 行以上必要です。");
  }

  // The title lists are built before any output is written, so a failure there leaves CNT.TXT and
  // the title files unwritten.
  const TitleLists lists = MakeTitleLists(field, LookupL1(tables.region_table(), field[10]));
  coding::PrepareSoilTable(tables.folder());
  WriteCnt(outputs);
  WriteTitleFiles(lists.first, lists.second, outputs);
  return true;
}

}  // namespace m2v::convert
