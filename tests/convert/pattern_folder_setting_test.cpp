/*
 * Tests the setting that names the pattern folder, kept in PatdatV5.ini files. Reading takes the
 * first comma-separated field of line two, trimmed, unquoted and decoded from CP932. A missing or
 * one-line file gives an empty setting, and an empty file is removed on reading. Given a list of
 * files, the first one holding anything decides. Writing puts "PATDAT" then the folder with its
 * final backslash into the first file that can be written, and returns that file's name.
 */
#include "convert/pattern_folder_setting.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "text/failure.h"

namespace m2v::convert {
namespace {

namespace fs = std::filesystem;

class PatternFolderSettingTest : public ::testing::Test {
 protected:
  // The single-file calls look for PatdatV5.ini in the DriveTable's system folder.
  PatternFolderSettingTest() : drives_(dir_ / "sys") { drives_.MapDrive('D', dir_ / "d"); }
  fs::path Ini() const { return dir_ / "sys" / "PatdatV5.ini"; }
  test::TempDir dir_;
  test::DriveTable drives_;
};

TEST_F(PatternFolderSettingTest, ReadsTheFirstFieldOfLineTwo) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"D:\\OTHER\\\r\nD:\\PATDAT\\\r\n", u"D:\\PATDAT\\"},
      {"x\r\n   D:\\PAT DAT\\   \r\nignored\r\n", u"D:\\PAT DAT\\"},
      {"x\r\n\"D:\\A,B\\\",rest\r\n", u"D:\\A,B\\"},
      {"x\r\nD:\\PATDAT\\,rest", u"D:\\PATDAT\\"},
      {"x\nD:\\LF\\\n", u"D:\\LF\\"},
      {"x\r\n", u""},  // one line: no setting
      {"x\r\n\r\n", u""},
  };
  for (const auto& [bytes, folder] : cases) {
    test::WriteBytes(Ini(), bytes);
    // The call must not remove a file that holds something.
    EXPECT_EQ(ReadPatternFolder(), folder);
    EXPECT_TRUE(fs::exists(Ini()));
  }
  test::WriteBytes(Ini(), test::Sjis("x\r\nD:\\現場データ\\\r\n"));
  EXPECT_EQ(ReadPatternFolder(), u"D:\\現場データ\\");
}

// A missing file is not created, while an empty one is deleted by the read.
TEST_F(PatternFolderSettingTest, MissingFileStaysMissingAndAnEmptyOneIsRemoved) {
  EXPECT_EQ(ReadPatternFolder(), u"");
  EXPECT_FALSE(fs::exists(Ini()));
  test::WriteBytes(Ini(), "");
  EXPECT_EQ(ReadPatternFolder(), u"");
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(PatternFolderSettingTest, StartUpCheckDropsTheLastCharacter) {
  fs::create_directories(dir_ / "d" / "PATDAT");
  EXPECT_TRUE(PatternFolderExists(u"D:\\PATDAT\\"));
  EXPECT_TRUE(PatternFolderExists(u"D:\\patdat\\"));
  // The check drops the setting's last character, so "D:\PATDAT" looks for "D:\PATDA". The second
  // case shows folder names match regardless of letter case.
  EXPECT_FALSE(PatternFolderExists(u"D:\\PATDAT"));  // without "\" the name loses its "T"
  EXPECT_FALSE(PatternFolderExists(u"D:\\NONE\\"));
  EXPECT_FALSE(PatternFolderExists(u""));
}

TEST_F(PatternFolderSettingTest, ASettingWithoutItsFinalBackslashNamesTheSameFolder) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"D:\\PATDAT", u"D:\\PATDAT\\"},
      {u"D:\\PATDAT\\", u"D:\\PATDAT\\"},
      {u"", u""},
  };
  // Appends the backslash only when it is missing; an empty setting stays empty.
  for (const auto& [setting, folder] : cases) EXPECT_EQ(PatternFolderFrom(setting), folder);
  fs::create_directories(dir_ / "d" / "PATDAT");
  EXPECT_TRUE(PatternFolderExists(PatternFolderFrom(u"D:\\PATDAT")));
}

// The first start writes what every later start reads, in the order the files are looked in.
class SettingFilesTest : public PatternFolderSettingTest {
 protected:
  // The system's file, then the user's own.
  const std::vector<std::u16string> files_{u"D:\\SYS\\PatdatV5.ini",
                                           u"D:\\USER\\mirta2vesk\\PatdatV5.ini"};
  fs::path System() const { return dir_ / "d" / "SYS" / "PatdatV5.ini"; }
  fs::path User() const { return dir_ / "d" / "USER" / "mirta2vesk" / "PatdatV5.ini"; }
};

TEST_F(SettingFilesTest, WrittenAsItIsReadCp932CrLfWithTheFinalBackslash) {
  fs::create_directories(dir_ / "d" / "SYS");
  const std::pair<std::u16string, std::string> cases[] = {
      {u"D:\\PATDAT", "PATDAT\r\nD:\\PATDAT\\\r\n"},
      {u"D:\\現場 データ\\", test::Sjis("PATDAT\r\nD:\\現場 データ\\\r\n")},
      {u"D:\\A,B", "PATDAT\r\n\"D:\\A,B\\\"\r\n"},
  };
  for (const auto& [folder, bytes] : cases) {
    // The system file can be written, so it is chosen and the user's file is never made.
    EXPECT_EQ(WritePatternFolder(folder, files_), files_[0]);
    EXPECT_EQ(test::ReadBytes(System()), bytes);
    EXPECT_EQ(ReadPatternFolder(files_), PatternFolderFrom(folder));
  }
  EXPECT_FALSE(fs::exists(User()));
}

TEST_F(SettingFilesTest, TheFirstFileHoldingAnythingDecides) {
  test::WriteBytes(User(), "PATDAT\r\nD:\\MINE\\\r\n");
  EXPECT_EQ(ReadPatternFolder(files_), u"D:\\MINE\\");
  EXPECT_EQ(PeekPatternFolderSetting(files_).file, files_[1]);

  // An empty system file is skipped: Peek leaves it in place, and the full read removes it.
  test::WriteBytes(System(), "");  // an empty one is passed over, and removed by a run
  EXPECT_EQ(PeekPatternFolderSetting(files_).folder, u"D:\\MINE\\");
  EXPECT_TRUE(fs::exists(System()));
  EXPECT_EQ(ReadPatternFolder(files_), u"D:\\MINE\\");
  EXPECT_FALSE(fs::exists(System()));

  // Once the system file holds a setting it outranks the user's.
  test::WriteBytes(System(), "PATDAT\r\nD:\\SHARED\\\r\n");
  EXPECT_EQ(ReadPatternFolder(files_), u"D:\\SHARED\\");
  EXPECT_EQ(PeekPatternFolderSetting(files_).file, files_[0]);
}

TEST_F(SettingFilesTest, WhereTheSystemFolderCannotBeWrittenTheUsersOwnIsMade) {
  // A plain file stands where the system folder would be, so writing falls through to the user's
  // file.
  test::WriteBytes(dir_ / "d" / "SYS", "a file where the folder should be");
  EXPECT_EQ(WritePatternFolder(u"D:\\PATDAT", files_), files_[1]);
  EXPECT_EQ(test::ReadBytes(User()), "PATDAT\r\nD:\\PATDAT\\\r\n");
  EXPECT_EQ(ReadPatternFolder(files_), u"D:\\PATDAT\\");

  // Nowhere to write: the failure names the level of the last place tried that stood in the way.
  fs::remove_all(dir_ / "d" / "USER");
  // Both places are now blocked. The failure message starts with the blocking path "D:\USER"
  // followed by a line break.
  test::WriteBytes(dir_ / "d" / "USER", "");
  try {
    WritePatternFolder(u"D:\\PATDAT", files_);
    FAIL() << "written nowhere, yet no failure";
  } catch (const text::Failure& failure) {
    EXPECT_EQ(failure.message().substr(0, 8), u"D:\\USER\n");
  }
}

}  // namespace
}  // namespace m2v::convert
