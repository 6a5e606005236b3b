#include "coding/pattern_folder.h"

#include <utility>

#include "common/text_file.h"
#include "platform/marker.h"
#include "text/cp932.h"
#include "text/failure.h"

namespace m2v::coding {

PatternFile PatternFile::Read(std::u16string path, Missing missing) {
  PatternFile file;
  file.path_ = std::move(path);
  // Taken before the read: a write during the read changes the stamp the commit compares.
  file.stamp_ = platform::StampOf(file.path_);
  file.regular_ = platform::FileExists(file.path_);
  file.exists_ = file.regular_ || platform::EntryExists(file.path_);
  if (!file.regular_ && file.exists_) {
    file.failure_ = file.path_ + u"\nファイルではありません。";
    return file;
  }
  if (!file.regular_ && missing == Missing::kEmpty) return file;
  try {
    file.bytes_ = common::ReadFileBytes(file.path_);
  } catch (const text::Failure& failure) {
    file.failure_ = failure.message();
  }
  return file;
}

const std::string& PatternFile::Bytes() const {
  if (failure_) throw text::Failure(*failure_);
  return bytes_;
}

void PatternFile::Wrote(std::string bytes) {
  stamp_ = platform::StampOf(path_);
  regular_ = exists_ = true;
  bytes_ = std::move(bytes);
  failure_.reset();
}

bool PatternFile::StillAsRead() const {
  const std::optional<platform::FileStamp> now = platform::StampOf(path_);
  if (!regular_) return !platform::EntryExists(path_) || (now && now->size == 0);
  // A rewrite within one tick of the clock keeps the stamp; the bytes tell.
  return now && now == stamp_ && common::ReadFileBytes(path_) == bytes_;
}

// A soil table: as read, as learned so far, and what is worked out from it once.
struct PatternFolder::Table {
  explicit Table(PatternFile file) : read(std::move(file)) {}

  PatternFile read;
  bool changed = false;
  std::string learned;  // the bytes once the run changed them
  std::optional<SoilTableIndex> index;
  std::optional<InsertPoint> insert;  // where the next user record goes (user table)

  const std::string& bytes() const { return changed ? learned : read.Bytes(); }

  SoilTableIndex& Index() {
    if (!index) index.emplace(read.path(), bytes());
    return *index;
  }

  // The bytes become `bytes`; the index follows where it can, else is made again when next used.
  void Change(std::string bytes) {
    learned = std::move(bytes);
    changed = true;
  }
};

namespace {

// Writes a table whole through its work file, durably: a crash or a power cut at any instant
// leaves the table as it was or as it is now.
void ReplaceTable(const std::u16string& path, const std::u16string& work, std::string_view bytes) {
  if (!platform::WriteReplacing(path, work, bytes, /*durable=*/true)) {
    throw text::Failure(path + u"\n土質テーブルを更新できません。（" + platform::LastErrorText() +
                        u"）");
  }
}

void TouchMarker() {
  const std::vector<std::u16string> folders = platform::MarkerFolders();
  if (platform::PlaceMarker(folders, kMarkerFile).empty()) {
    throw text::Failure((folders.empty() ? u"" : folders.front()) + u"\\" + kMarkerFile +
                        u"\nファイルを作成できません。");
  }
}

}  // namespace

PatternFolder::PatternFolder(std::u16string folder, std::unique_ptr<platform::FolderLock> lock)
    : folder_(std::move(folder)),
      lock_(std::move(lock)),
      l1_(PatternFile::Read(folder_ + kRegionTable, PatternFile::Missing::kFails)),
      l4_(PatternFile::Read(folder_ + kTermTable, PatternFile::Missing::kFails)),
      l23_(PatternFile::Read(folder_ + kPlaceTable, PatternFile::Missing::kEmpty)),
      soil_(std::make_unique<Table>(
          PatternFile::Read(folder_ + kSoilTable, PatternFile::Missing::kEmpty))),
      user_(std::make_unique<Table>(
          PatternFile::Read(folder_ + kUserSoilTable, PatternFile::Missing::kEmpty))) {}

PatternFolder::PatternFolder(PatternFolder&&) noexcept = default;
PatternFolder& PatternFolder::operator=(PatternFolder&&) noexcept = default;
PatternFolder::~PatternFolder() = default;

PatternFolder::Table& PatternFolder::TableOf(std::u16string_view table) {
  return table == kUserSoilTable ? *user_ : *soil_;
}

const PatternFolder::Table& PatternFolder::TableOf(std::u16string_view table) const {
  return table == kUserSoilTable ? *user_ : *soil_;
}

const PatternFile& PatternFolder::AsRead(std::u16string_view table) const {
  return TableOf(table).read;
}

const std::string& PatternFolder::Bytes(std::u16string_view table) const {
  return TableOf(table).bytes();
}

std::optional<SoilRecord> PatternFolder::Find(std::u16string_view table,
                                              std::u16string_view soil_name) {
  return TableOf(table).Index().Find(soil_name);
}

std::optional<SoilRecord> PatternFolder::Find(std::u16string_view table,
                                              std::u16string_view soil_name, SearchRange range) {
  return TableOf(table).Index().Find(soil_name, range);
}

const InsertPoint& PatternFolder::InsertPointOfUserTable() {
  if (!user_->insert) user_->insert = FindInsertPoint(user_->read.path(), user_->bytes());
  return *user_->insert;
}

TakenCodes& PatternFolder::Taken() {
  if (!taken_) {
    taken_.emplace();
    MarkTakenCodes(user_->bytes(), *taken_);
    MarkTakenCodes(soil_->bytes(), *taken_);
  }
  return *taken_;
}

void PatternFolder::CheckUserCodesLeft(const std::vector<std::u16string>& new_names) {
  if (new_names.empty()) return;
  // Each new record goes in at the insertion point, so its code is the next one's previous.
  int previous = InsertPointOfUserTable().previous;
  TakenCodes taken = Taken();
  for (const std::u16string& name : new_names) {
    previous = NextUserCode(previous, taken);
    if (previous > 3999) throw text::Failure(CodesUsedUpMessage(user_->read.path(), name));
    taken.set(static_cast<std::size_t>(previous));
  }
}

SoilRecord PatternFolder::AddUserSoilRecord(std::u16string_view soil_name,
                                            std::u16string_view text) {
  // The code is decided before anything changes, so that a refusal leaves the tables alone.
  const InsertPoint point = InsertPointOfUserTable();
  const int code = NextUserCode(point.previous, Taken());
  if (code > 3999) throw text::Failure(CodesUsedUpMessage(user_->read.path(), soil_name));
  const SoilRecord record = NewUserSoilRecord(code, soil_name, text);
  const std::string line = text::EncodeCp932(SoilRecordLine(record));

  std::size_t record_at = 0;  // where the record's line starts in the new bytes
  if (!user_->changed) user_->Change(user_->read.Bytes());
  InsertRecordLine(user_->learned, point, line, record_at);
  Taken().set(static_cast<std::size_t>(code));
  if (user_->index && !user_->index->AddInserted(line, point.line)) user_->index.reset();
  // The next record goes after this one, into a table that now ends every line in CR LF.
  if (line.find_first_of("\r\n") == std::string::npos) {
    user_->insert = InsertPoint{point.line + 1, record_at + line.size() + 2, code, true};
  } else {
    user_->insert.reset();
  }
  return record;
}

void PatternFolder::AppendSoilRecord(const SoilRecord& record) {
  const std::string line = text::EncodeCp932(SoilRecordLine(record));
  // The line starts on a fresh line when the table does not end with a line end.
  const std::string added = AppendedLine(soil_->bytes(), line);
  if (soil_->changed) {
    soil_->learned.append(added);
  } else {
    soil_->Change(soil_->bytes() + added);
  }
  MarkTakenCodes(line, Taken());
  if (soil_->index && !soil_->index->AddAppended(line)) soil_->index.reset();
}

void PatternFolder::Commit() {
  if (!soil_->changed && !user_->changed) return;
  // Nothing is written unless both tables are still what the run read: a program that takes
  // no lock (an older one, an editor, a client of a share without locks) may have written.
  for (const Table* table : {user_.get(), soil_.get()}) {
    if (!table->read.StillAsRead()) {
      throw text::Failure(table->read.path() + u"\n" + kTablesChangedMessage);
    }
  }
  // The user table first: stopped between the two, the next run finds a user record the soil
  // table lacks and adopts it with its code.
  if (user_->changed) ReplaceTable(user_->read.path(), folder_ + kUserSoilWorkFile, user_->learned);
  if (soil_->changed) {
    ReplaceTable(soil_->read.path(), folder_ + kSoilWorkFile, soil_->learned);
    TouchMarker();
  }
  // What is on disk now is what the run learned: a second commit has nothing to write.
  for (Table* table : {user_.get(), soil_.get()}) {
    if (!table->changed) continue;
    table->read.Wrote(std::move(table->learned));
    table->changed = false;
    table->learned.clear();
  }
}

}  // namespace m2v::coding
