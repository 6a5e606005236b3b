/*
 * Works out, without writing anything, what the layer pass would teach the soil tables, using
 * in-memory copies of their bytes. The constructor reads KISHITU.TXT and notes which file lines
 * hold which codes. Classify either adopts a record from XKISHITU.TXT, which is read at the first
 * unknown name, or takes the next free user code and inserts a record into the user-table copy. In
 * both cases it appends the record to the soil-table copy, so a later Find of the same name
 * succeeds. Find builds each table's index lazily, and every change either updates that index or
 * drops it to be rebuilt.
 */
#include "convert/soil_name_forecast.h"

#include <algorithm>

#include "coding/soil_tables.h"
#include "common/text_file.h"
#include "text/cp932.h"
#include "text/failure.h"

namespace m2v::convert {

SoilNameForecast::SoilNameForecast(const coding::PatternFolder& tables) : tables_(tables) {
  soil_table_ = ReadTable(coding::kSoilTable);
}

// Lines are numbered as in the file as first read; later insertions into the copies do not
// renumber them, and codes given out during the run are never added here.
std::string SoilNameForecast::ReadTable(const char16_t* table) {
  std::string bytes = tables_.Bytes(table);
  const std::vector<std::string_view> lines = common::SplitByteLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const std::optional<int> code = coding::TableLineCode(lines[i])) {
      code_lines_[*code].push_back({table, static_cast<int>(i) + 1, *code});
    }
  }
  return bytes;
}

std::optional<coding::SoilRecord> SoilNameForecast::Find(const char16_t* table,
                                                         const std::u16string& name) {
  // The table is told by the identity of the constant pointer, not by its text.
  const bool user = table == coding::kUserSoilTable;
  const std::string& bytes = user ? user_table_ : soil_table_;
  std::optional<coding::SoilTableIndex>& index = user ? user_index_ : soil_index_;
  // Built from the bytes as they stand now, so after a reset at either update below, the next
  // search reindexes the changed copy.
  if (!index) index.emplace(tables_.AsRead(table).path(), bytes);
  return index->Find(name);
}

std::optional<coding::LearnedSoilName> SoilNameForecast::Classify(std::u16string_view soil_name) {
  // Cleared first, so the list describes only this call, even when nothing is learned.
  stepped_over_.clear();
  const std::u16string name = coding::TableSoilName(soil_name);
  if (Find(coding::kSoilTable, name)) return std::nullopt;
  if (!user_table_read_) {
    user_table_ = ReadTable(coding::kUserSoilTable);
    user_table_read_ = true;
  }

  // The same rules the run follows, applied to the tables in memory.
  const std::u16string& user_path = tables_.AsRead(coding::kUserSoilTable).path();
  coding::SoilRecord record;
  coding::LearnedSoilName::Kind kind;
  if (std::optional<coding::SoilRecord> user = Find(coding::kUserSoilTable, name)) {
    record = std::move(*user);
    kind = coding::LearnedSoilName::Kind::kAdoptedFromUserTable;
  } else {
    const coding::InsertPoint point = coding::FindInsertPoint(user_path, user_table_);
    // The codes the tables hold: marked once, then each code given out is added.
    if (!taken_marked_) {
      coding::MarkTakenCodes(user_table_, taken_);
      coding::MarkTakenCodes(soil_table_, taken_);
      taken_marked_ = true;
    }
    const int code = coding::NextUserCode(point.previous, taken_);
    // Collects the file lines of every code between the insert point's previous code (at least
    // 1999) and the code chosen. For example, with previous 2004 and a chosen code of 2007, codes
    // 2005 and 2006 are visited, and their lines are reported.
    for (int skipped = std::max(point.previous, 1999) + 1; skipped < code; ++skipped) {
      if (const auto it = code_lines_.find(skipped); it != code_lines_.end()) {
        stepped_over_.insert(stepped_over_.end(), it->second.begin(), it->second.end());
      }
    }
    // Checked only after the skipped lines are gathered, so stepped_over() still lists them when
    // this throws.
    if (code > 3999) throw text::Failure(coding::CodesUsedUpMessage(user_path, name));
    record = coding::NewUserSoilRecord(code, name, u"");
    std::size_t record_at = 0;
    const std::string line = text::EncodeCp932(coding::SoilRecordLine(record));
    coding::InsertRecordLine(user_table_, point, line, record_at);
    // If the index cannot take the insertion in place, it is dropped and rebuilt at the next Find.
    if (user_index_ && !user_index_->AddInserted(line, point.line)) user_index_.reset();
    // Marks the code as taken, so the next new name gets a different one.
    taken_.set(static_cast<std::size_t>(code));
    kind = coding::LearnedSoilName::Kind::kNewUserCode;
  }
  // Reached by both the adopted and the new record. Appending to KISHITU's copy makes a repeated
  // name hit the first Find, so Classify returns nullopt for it.
  const std::string line = text::EncodeCp932(coding::SoilRecordLine(record));
  soil_table_ += coding::AppendedLine(soil_table_, line);
  if (soil_index_ && !soil_index_->AddAppended(line)) soil_index_.reset();
  return coding::LearnedSoilName{kind, record[0], record[1], std::nullopt};
}

std::u16string SoilNameForecast::Code(std::u16string_view soil_name) {
  if (soil_name.empty()) return u"0000";
  if (const std::optional<coding::SoilRecord> known =
          Find(coding::kSoilTable, coding::TableSoilName(soil_name))) {
    return (*known)[0];
  }
  // The soil table lacked the name, and Classify repeats that same lookup, so it returns a value
  // unless it throws.
  return Classify(soil_name)->code;
}

}  // namespace m2v::convert
