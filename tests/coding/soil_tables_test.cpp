/*
 * Tests how PatternFolder reads and writes the soil tables KISHITU.TXT and XKISHITU.TXT in a
 * temporary pattern folder. A PatternFolder holds the tables it has read. AddUserSoilRecord gives
 * a new record the next user code and inserts it into the user table, AppendSoilRecord adds a
 * record to the soil table, and Find looks a name up. Only Commit writes to disk, and it refuses
 * once the files no longer hold the bytes that were read. Other tests cover how the next code is
 * chosen, lines copied byte for byte, letter case in file names, search ranges and the PATADD.txt
 * marker.
 */
#include "coding/soil_tables.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "coding/pattern_folder.h"
#include "platform/platform.h"
#include "support/pattern_folder.h"
#include "support/scoped_env.h"
#include "text/failure.h"

namespace m2v::coding {
namespace {

using test::Sjis;
using test::SjisLines;

class SoilTablesTest : public ::testing::Test, public test::PatternFolderFixture {
 protected:
  // One run's learning of one record, committed.
  SoilRecord AddUserRecord(std::u16string_view name, std::u16string_view text) {
    // Each helper opens its own folder and commits at once, so its change is on disk when it
    // returns.
    PatternFolder tables(patdat);
    SoilRecord record = tables.AddUserSoilRecord(name, text);
    tables.Commit();
    return record;
  }
  void AppendRecord(const SoilRecord& record) {
    // Appends to the soil table through a fresh folder, committing straight away like
    // AddUserRecord.
    PatternFolder tables(patdat);
    tables.AppendSoilRecord(record);
    tables.Commit();
  }
};

TEST_F(SoilTablesTest, NewUserCodeFollowsTheLastLineBelow4000BeforeTheInsertionPoint) {
  struct Case {
    std::vector<std::string_view> table;
    const char* code;
    // Index in the table's line list where the new line is expected, counted before the insertion.
    std::size_t insert_at;  // line index of the new record
  };
  // In the first case the last code below 4000 before the 9000 line is 2005, so the new record
  // gets 2006 at index 2. A last code below 2000, such as 1999, still gives 2000. A line that is
  // not a number counts as 0, as the xyz case gives 2201 after 2200.
  const Case cases[] = {
      {{"2000,a,,,,", "2005,b,,,,", "9000,c,,,,"}, "2006", 2},
      {{}, "2000", 0},
      {{"4000,a,,,,", "2500,b,,,,"}, "2000", 0},  // lines after the first 4000 are not read
      {{"1000,a,,,,", "1999,b,,,,"}, "2000", 2},
      {{"2100,a,,,,", "", "5000,b,,,,"}, "2000", 2},  // a blank line counts as 0
      {{"2100,a,,,,", "xyz", "2200,b,,,,"}, "2201", 3},
      {{"3998,a,,,,"}, "3999", 1},
      {{"21,a,,,,"}, "2000", 1},  // only the first four characters are the code
  };
  // Each case rewrites the user table, so no case sees the previous one's record.
  for (const Case& c : cases) {
    WriteTable("XKISHITU.TXT", c.table);
    const SoilRecord record = AddUserRecord(u"新しい土", u"t");
    EXPECT_EQ(record[0], test::Utf16(c.code));
    std::vector<std::string_view> expected = c.table;
    // The new line carries the text in both the third and fourth fields, then four spaces and
    // 0000.
    const std::string line = std::string(c.code) + ",新しい土,t,t,    ,0000";
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.insert_at), line);
    EXPECT_EQ(TableBytes("XKISHITU.TXT"), SjisLines(expected)) << c.code;
    // The commit must leave no XKISHITU.TMP behind.
    EXPECT_FALSE(std::filesystem::exists(Table("XKISHITU.TMP")));
  }
}

// 3999 is the last user code, so no code is free: the add throws, and neither the table nor a
// temporary file is changed.
TEST_F(SoilTablesTest, UsedUpUserCodesStopWithBothTablesUntouched) {
  WriteTable("XKISHITU.TXT", {"2000,a,,,,", "3999,z,,,,", "9000,end,,,,"});
  const std::string before = TableBytes("XKISHITU.TXT");
  EXPECT_THROW(AddUserRecord(u"新しい土", u""), text::Failure);
  EXPECT_EQ(TableBytes("XKISHITU.TXT"), before);
  EXPECT_FALSE(std::filesystem::exists(Table("XKISHITU.TMP")));
}

TEST_F(SoilTablesTest, CopiedLinesKeepTheirBytes) {
  // 0xED40 reads as U+7E8A, which CP932 writes as 0xFA5C: a decode and encode would change
  // it. A lone LF line end becomes CR LF, the line itself stays.
  const std::string odd = std::string("2001,") + "\xED\x40" + ",,,,\n2002,x,,,,\r\n";
  // The first line ends with a bare LF, and the table ends in a 9000 line that marks the insertion
  // point.
  test::WriteBytes(Table("XKISHITU.TXT"), odd + "9000,end\r\n");
  AddUserRecord(u"土", u"");
  // 0xED40 stays as it was and the LF becomes CR LF; the new 2003 record goes just before the 9000
  // line.
  EXPECT_EQ(TableBytes("XKISHITU.TXT"), std::string("2001,") + "\xED\x40" +
                                            ",,,,\r\n2002,x,,,,\r\n" +
                                            Sjis("2003,土,,,    ,0000\r\n") + "9000,end\r\n");
}

TEST_F(SoilTablesTest, TablesAreFoundWhateverTheLetterCaseOfTheirNames) {
  WriteTable("kishitu.txt", {"5012,粘土,,,,"});
  WriteTable("xkishitu.TXT", {"2000,a,,,,"});
  // The lower-case soil table is found and searched.
  EXPECT_TRUE(PatternFolder(patdat).Find(kSoilTable, u"粘土"));
  AddUserRecord(u"b", u"");
  EXPECT_EQ(TableBytes("xkishitu.TXT"), SjisLines({"2000,a,,,,", "2001,b,,,    ,0000"}));
  // The soil table's lower-case name is kept and written, not a second file in upper case.
  AppendRecord({u"2001", u"b", u"", u"", u"    ", u"0000"});
  EXPECT_EQ(TableBytes("kishitu.txt"), SjisLines({"5012,粘土,,,,", "2001,b,,,    ,0000"}));
  // Exactly two entries show that no copy under another letter case, and no temporary file, was
  // left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Table("")),
                          std::filesystem::directory_iterator()),
            2);
}

// Each range limits the search to codes in that range, so the same name 砂 gives 2010 in one range
// and the 310 record in another.
TEST_F(SoilTablesTest, FindSoilRecordSearchesOneRange) {
  WriteTable("KISHITU.TXT", {"2010,砂,,,,", "5010,砂,,,,", "310,砂（細）,x,,,"});
  PatternFolder tables(patdat);
  EXPECT_EQ((*tables.Find(kSoilTable, u"砂", SearchRange::k1000To3999))[0], u"2010");
  // The third line's name 砂（細） is found under 砂, and the record comes back with 砂 in its name
  // field.
  const std::optional<SoilRecord> third = tables.Find(kSoilTable, u"砂", SearchRange::k1To999);
  ASSERT_TRUE(third);
  EXPECT_EQ((*third)[1], u"砂");
  // No 礫 exists at all, so the search in 5000–5499 finds nothing.
  EXPECT_FALSE(tables.Find(kSoilTable, u"礫", SearchRange::k5000To5499));
}

TEST_F(SoilTablesTest, PrepareSoilTableCreatesAnEmptyTableAndKeepsAnExistingOne) {
  std::filesystem::create_directories(Table(""));
  PrepareSoilTable(patdat);
  EXPECT_EQ(TableBytes("KISHITU.TXT"), "");
  // A table that already exists is left alone, even without a final line end.
  test::WriteBytes(Table("KISHITU.TXT"), "5012,a,,,,");  // no final line end
  PrepareSoilTable(patdat);
  EXPECT_EQ(TableBytes("KISHITU.TXT"), "5012,a,,,,");
}

// A user who never ran the program has no system directory yet; the marker makes it. Where
// no folder can hold the marker the append is reported, not passed over.
TEST(SoilTableMarker, MakesItsFolderAndReportsWhereNoneCanHoldIt) {
  test::TempDir tmp;
  // Points the system directory at a folder that does not exist yet.
  const test::ScopedEnv sysdir("MIRTA2VESK_SYSDIR", (tmp / "home" / "cfg").string().c_str());
  std::filesystem::create_directories(tmp / "PATDAT");
  const std::optional<std::u16string> patdat = platform::ToDrivePath(tmp / "PATDAT");
  ASSERT_TRUE(patdat.has_value());
  const SoilRecord record = {u"2000", u"粘土", u"", u"", u"    ", u"0000"};

  auto append = [&] {
    PatternFolder tables(*patdat + u"\\");
    tables.AppendSoilRecord(record);
    tables.Commit();
  };
  // The first commit creates home/cfg and writes PATADD.txt there.
  append();
  EXPECT_TRUE(std::filesystem::exists(tmp / "home" / "cfg" / "PATADD.txt"));

  // A plain file named file stands where a folder is needed, so no cfg can be created under it.
  test::WriteBytes(tmp / "home" / "file", "");
  const test::ScopedEnv blocked("MIRTA2VESK_SYSDIR",
                                (tmp / "home" / "file" / "cfg").string().c_str());
  try {
    append();
    ADD_FAILURE() << "no failure";
  } catch (const text::Failure& failure) {
    // The failure message names PATADD.txt and says that the file cannot be created.
    EXPECT_NE(failure.message().find(u"PATADD.txt\nファイルを作成できません。"),
              std::u16string::npos);
  }
  // The soil table holds both records: the second commit wrote its record even though it threw.
  EXPECT_EQ(test::ReadBytes(tmp / "PATDAT" / "KISHITU.TXT"),
            SjisLines({"2000,粘土,,,    ,0000", "2000,粘土,,,    ,0000"}));
}

// A run holds the tables it read; it commits only over the bytes it read.
class HeldSoilTablesTest : public SoilTablesTest {
 public:
  // Returns the code of the record found under name, or none, so a test can compare codes as text.
  static std::u16string CodeOf(PatternFolder& tables, std::u16string_view name,
                               std::u16string_view table = kSoilTable) {
    const std::optional<SoilRecord> record = tables.Find(table, name);
    return record ? (*record)[0] : u"none";
  }
  // Another program writes the table (same size, same modification time) once the file
  // system's clock has moved on from the last write, as any later edit would.
  void RewriteKeepingSizeAndTime(std::string_view name,
                                 const std::vector<std::string_view>& lines) {
    // The sleep moves the clock past the last write; afterwards the old size and time are
    // restored, so only the content differs.
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(Table(name));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::string before = TableBytes(name);
    WriteTable(name, lines);
    // Tests must pass lines whose bytes are as long as the old ones, or this change would alter
    // the size.
    ASSERT_EQ(TableBytes(name).size(), before.size());
    std::filesystem::last_write_time(Table(name), modified);
  }
};

TEST_F(HeldSoilTablesTest, ACommitOverATableAnotherProgramChangedWritesNothing) {
  // Four changes by another program: a rewrite of the same size and time, a line appended, the
  // user table deleted, and the user table rewritten.
  const std::function<void(HeldSoilTablesTest&)> changes[] = {
      [](HeldSoilTablesTest& t) {
        t.RewriteKeepingSizeAndTime("KISHITU.TXT", {"5013,粘土,,,,", "0310,礫,,,,"});
      },
      [](HeldSoilTablesTest& t) {
        test::WriteBytes(t.Table("KISHITU.TXT"), t.TableBytes("KISHITU.TXT") + Sjis("2002,b\r\n"));
      },
      [](HeldSoilTablesTest& t) { std::filesystem::remove(t.Table("XKISHITU.TXT")); },
      [](HeldSoilTablesTest& t) {
        t.WriteTable("XKISHITU.TXT", {"2000,a,,,,", "2001,z,,,,"});
      },
  };
  for (const auto& change : changes) {
    WriteTable("KISHITU.TXT", {"5012,粘土,,,,", "0310,砂,,,,"});
    WriteTable("XKISHITU.TXT", {"2000,a,,,,"});
    PatternFolder tables(patdat);
    EXPECT_EQ(CodeOf(tables, u"粘土"), u"5012");
    const SoilRecord record = tables.AddUserSoilRecord(u"新しい土", u"");
    tables.AppendSoilRecord(record);
    // The added record is found before any commit, under the code it was just given.
    EXPECT_EQ(CodeOf(tables, u"新しい土"), u"2001");
    // The change comes after the folder has read both tables and learned its record.
    change(*this);
    const std::string soil = TableBytes("KISHITU.TXT");
    const bool user_there = std::filesystem::exists(Table("XKISHITU.TXT"));
    try {
      tables.Commit();
      ADD_FAILURE() << "committed over another program's change";
    } catch (const text::Failure& failure) {
      // Every change makes the commit throw the tables-changed message.
      EXPECT_NE(failure.message().find(kTablesChangedMessage), std::u16string::npos);
    }
    // Neither table is written: the soil bytes match those after the change, and the user table is
    // there only if the change left it.
    EXPECT_EQ(TableBytes("KISHITU.TXT"), soil);
    EXPECT_EQ(std::filesystem::exists(Table("XKISHITU.TXT")), user_there);
  }
}

TEST_F(HeldSoilTablesTest, WhatARunLearnedIsFoundAtOnceAndWrittenOnlyByItsCommit) {
  WriteTable("KISHITU.TXT", {"5012,粘土,,,,"});
  WriteTable("XKISHITU.TXT", {"2000,a,,,,", "9000,end,,,,"});
  const std::string soil = TableBytes("KISHITU.TXT");
  const std::string user = TableBytes("XKISHITU.TXT");
  {
    PatternFolder tables(patdat);
    tables.AppendSoilRecord(tables.AddUserSoilRecord(u"b", u""));
    // The learned record is found in both tables before anything is written.
    EXPECT_EQ(CodeOf(tables, u"b"), u"2001");
    EXPECT_EQ(CodeOf(tables, u"b", kUserSoilTable), u"2001");
    EXPECT_EQ(TableBytes("KISHITU.TXT"), soil);
    EXPECT_EQ(TableBytes("XKISHITU.TXT"), user);
  }  // dropped without a commit
  EXPECT_EQ(TableBytes("KISHITU.TXT"), soil);
  EXPECT_EQ(TableBytes("XKISHITU.TXT"), user);
  PatternFolder tables(patdat);
  tables.AppendSoilRecord(tables.AddUserSoilRecord(u"b", u""));
  tables.Commit();
  // The second commit finds nothing new to write, so the tables keep the first commit's bytes.
  tables.Commit();  // nothing more to write
  EXPECT_EQ(TableBytes("XKISHITU.TXT"),
            SjisLines({"2000,a,,,,", "2001,b,,,    ,0000", "9000,end,,,,"}));
  // The soil table gets the record appended at its end, while the user table gets it before the
  // 9000 line.
  EXPECT_EQ(TableBytes("KISHITU.TXT"), SjisLines({"5012,粘土,,,,", "2001,b,,,    ,0000"}));
}

TEST_F(HeldSoilTablesTest, TheUserTableAsAnotherProgramLeftItGetsTheNextCode) {
  WriteTable("XKISHITU.TXT", {"2000,a,,,,", "9000,end,,,,"});
  // The first run's record, committed, gives 2001.
  EXPECT_EQ(AddUserRecord(u"b", u"")[0], u"2001");
  // Another program then adds 2500 after 2001.
  WriteTable("XKISHITU.TXT", {"2000,a,,,,", "2001,b,,,    ,0000", "2500,x,,,,", "9000,end,,,,"});
  PatternFolder tables(patdat);
  // The new folder reads the file as it stands now, whose last code below 4000 is 2500, so the
  // next code is 2501.
  EXPECT_EQ(tables.AddUserSoilRecord(u"c", u"")[0], u"2501");
  EXPECT_EQ(CodeOf(tables, u"x", kUserSoilTable), u"2500");
  EXPECT_EQ(CodeOf(tables, u"c", kUserSoilTable), u"2501");
  tables.Commit();
  EXPECT_EQ(TableBytes("XKISHITU.TXT"), SjisLines({"2000,a,,,,", "2001,b,,,    ,0000", "2500,x,,,,",
                                                   "2501,c,,,    ,0000", "9000,end,,,,"}));
}

TEST_F(HeldSoilTablesTest, RecordsInsertedByTheRunAreFoundInFileOrder) {
  // Lines after the first of 4000 or more keep their place whatever their value, so a record
  // the run inserts can come before an older one of its name: the first in the file wins.
  // ("礫（粗）" is searched for under "礫".) LF line ends, which the first rewrite turns into
  // CR LF, and a trailing blank line.
  test::WriteBytes(Table("XKISHITU.TXT"),
                   Sjis("1400,a,,,,\n4000,x,,,,\n1500,砂,,,,\n2100,礫,,,,\n  \n"));
  PatternFolder tables(patdat);
  EXPECT_EQ(CodeOf(tables, u"礫", kUserSoilTable), u"2100");
  // Before the 4000 line only 1400 stands, a code below 2000, so the new code is 2000 and goes
  // right after 1400, ahead of 4000.
  EXPECT_EQ(tables.AddUserSoilRecord(u"礫（粗）", u"")[0], u"2000");
  // 礫 now finds the new 2000 record, which comes before the older 2100 in the file.
  EXPECT_EQ(CodeOf(tables, u"礫", kUserSoilTable), u"2000");
  EXPECT_EQ(CodeOf(tables, u"砂", kUserSoilTable), u"1500");
  // The count continues from the 2000 just inserted, giving 2001 on the next line.
  EXPECT_EQ(tables.AddUserSoilRecord(u"砂（細）", u"")[0], u"2001");
  EXPECT_EQ(CodeOf(tables, u"砂", kUserSoilTable), u"2001");
  EXPECT_EQ(CodeOf(tables, u"礫", kUserSoilTable), u"2000");
  // One commit writes both records; each LF becomes CR LF, and the trailing blank line is kept.
  tables.Commit();
  EXPECT_EQ(TableBytes("XKISHITU.TXT"),
            Sjis("1400,a,,,,\r\n2000,礫（粗）,,,    ,0000\r\n2001,砂（細）,,,    ,0000\r\n"
                 "4000,x,,,,\r\n1500,砂,,,,\r\n2100,礫,,,,\r\n  \r\n"));
}

}  // namespace
}  // namespace m2v::coding
