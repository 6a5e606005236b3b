#pragma once

// The pattern folder as one run holds it: its lock, its tables read once (KISHITU.TXT,
// XKISHITU.TXT, L1.TXT, L4.TXT, L23.txt), the soil tables' indexes, what the run learns, and
// the one commit that writes it. Nothing of the run reaches these files any other way, so a
// function's arguments say what it reads and what it may change.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coding/soil_tables.h"
#include "platform/platform.h"

namespace m2v::coding {

inline constexpr char16_t kRegionTable[] = u"L1.TXT";
inline constexpr char16_t kTermTable[] = u"L4.TXT";
inline constexpr char16_t kPlaceTable[] = u"L23.txt";

// One file of the pattern folder as it was when the folder was opened. A file that could not
// be read keeps why, and says so where it is used, as reading it there would have.
class PatternFile {
 public:
  enum class Missing { kEmpty, kFails };
  // With kEmpty a missing file reads as no bytes; with kFails it fails as opening it fails.
  static PatternFile Read(std::u16string path, Missing missing);

  const std::u16string& path() const { return path_; }
  // Something stands under the name (a file, or what a check reports as none).
  bool exists() const { return exists_; }
  // Throws text::Failure when the file could not be read.
  const std::string& Bytes() const;
  const std::optional<std::u16string>& failure() const { return failure_; }
  // True when the file under the path is still this one: its stamp and every byte as they
  // were read (no file then: none now, or the empty one a run makes where there is none).
  bool StillAsRead() const;
  // This process has just written `bytes` to the file, holding the folder's lock.
  void Wrote(std::string bytes);

 private:
  std::u16string path_;
  bool exists_ = false;
  bool regular_ = false;
  std::optional<platform::FileStamp> stamp_;  // taken before the read
  std::string bytes_;
  std::optional<std::u16string> failure_;
};

class PatternFolder {
 public:
  // Reads the folder's files (`folder` ends with "\"). `lock` is the folder's lock when the
  // caller took it; a folder held without one must learn nothing.
  explicit PatternFolder(std::u16string folder,
                         std::unique_ptr<platform::FolderLock> lock = nullptr);
  PatternFolder(PatternFolder&&) noexcept;
  PatternFolder& operator=(PatternFolder&&) noexcept;
  ~PatternFolder();

  const std::u16string& folder() const { return folder_; }
  // Nullptr when the folder is held without a lock.
  const platform::FolderLock* lock() const { return lock_.get(); }
  const PatternFile& region_table() const { return l1_; }
  const PatternFile& term_table() const { return l4_; }
  const PatternFile& place_table() const { return l23_; }

  // A soil table (kSoilTable or kUserSoilTable) as it was read.
  const PatternFile& AsRead(std::u16string_view table) const;
  // Its bytes as the run sees them now, what it learned included. Throws as AsRead's Bytes.
  const std::string& Bytes(std::u16string_view table) const;
  // The first record of the cut name in the table, from the first range that has one.
  // Throws text::Failure when the table cannot be read.
  std::optional<SoilRecord> Find(std::u16string_view table, std::u16string_view soil_name);
  std::optional<SoilRecord> Find(std::u16string_view table, std::u16string_view soil_name,
                                 SearchRange range);

  // Throws text::Failure with the message AddUserSoilRecord would give when the user codes
  // run out before each of `new_names` (in the order the run meets them) has its own.
  void CheckUserCodesLeft(const std::vector<std::u16string>& new_names);
  // Gives out the next user code and puts the new record into the user table before its first
  // line of value 4000 or more; lines copied through keep their bytes. Throws text::Failure,
  // with nothing learned, when the user codes are used up.
  SoilRecord AddUserSoilRecord(std::u16string_view soil_name, std::u16string_view text);
  // Adds the record to the soil table as one line at its end.
  void AppendSoilRecord(const SoilRecord& record);

  // Writes what the run learned: each changed table whole through its work file, durably,
  // the user table first, then the pattern-added marker. Before writing anything, checks that
  // each table is still the bytes the run read, and otherwise throws kTablesChangedMessage.
  // On a failure the tables on disk are each as they were or whole as learned, and the user
  // table never lacks a record of the soil table.
  void Commit();

 private:
  struct Table;
  Table& TableOf(std::u16string_view table);
  const Table& TableOf(std::u16string_view table) const;
  const InsertPoint& InsertPointOfUserTable();
  TakenCodes& Taken();

  std::u16string folder_;
  std::unique_ptr<platform::FolderLock> lock_;
  PatternFile l1_;
  PatternFile l4_;
  PatternFile l23_;
  std::unique_ptr<Table> soil_;
  std::unique_ptr<Table> user_;
  std::optional<TakenCodes> taken_;  // codes both tables hold, once first needed
};

}  // namespace m2v::coding
