/*
 * Runs the top-level RunCli entry with an argument list, a scripted input stream and an
 * interactive flag, on a fresh copy of the full_run survey and pattern folder. Without a command
 * word the arguments are a conversion from a survey to a destination folder; "check", "batch" and
 * "setting" are chosen by the first word. The tests pin the exit statuses kExitConverted,
 * kExitRefused, kExitUsage and kExitFailed, the exact refusal text on the error stream, and the
 * files written. They also cover how the pattern folder comes from --patdat or from PatdatV5.ini
 * in the sys folder.
 */
#include "cli/cli.h"

#include <filesystem>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/version.h"
#include "platform/platform.h"
#include "support/pattern_folder.h"
#include "test_paths.h"

namespace m2v::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class CliTest : public ::testing::Test, public test::PatternFolderFixture {
 protected:
  // To the commands, the survey is D:\IN\source.ddf and the tables are D:\PATDAT.
  CliTest() {
    const fs::path data = fs::path(M2V_TEST_DATA_DIR) / "runs" / "full_run";
    fs::create_directories(Host("IN"));
    fs::copy_file(data / "source.ddf", Host("IN/source.ddf"));
    fs::copy(data / "patdat", Host("PATDAT"));
  }

  // input stands for what the terminal would type; both output streams are emptied so each call's
  // output stands alone.
  int Cli(std::vector<std::string> args, bool interactive = false, const std::string& input = "") {
    std::istringstream in(input);
    out_.str("");
    err_.str("");
    return RunCli(args, in, out_, err_, interactive);
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(CliTest, ConvertsAndListsTheFilesWritten) {
  // With --yes the missing destination folder is made without asking, and each file written is
  // listed on standard output by its drive-form path.
  EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "--yes", "D:\\IN\\source.ddf", "D:\\OUT\\HOLE1"}),
            kExitConverted);
  EXPECT_THAT(err_.str(), HasSubstr("変換が正常に終了しました。"));
  EXPECT_THAT(out_.str(), HasSubstr("D:\\OUT\\HOLE1\\X6.TXT\n"));
  EXPECT_TRUE(fs::exists(Host("OUT/HOLE1/CNT.TXT")));
}

TEST_F(CliTest, TakesHostPathsWhereDrivePathsAreExpected) {
  const std::string root = (dir_.path() / "d").string();
  EXPECT_EQ(Cli({"--patdat", root + "/PATDAT/", "--yes", root + "/IN/source.ddf", root + "/OUT"}),
            kExitConverted)
      << err_.str();
  EXPECT_TRUE(fs::exists(Host("OUT/X1.TXT")));
}

TEST_F(CliTest, AnswersTheCreateQuestionFromTheTerminalOrRefusesWithoutOne) {
  // Without --yes and without a terminal, the create-folder question is printed and counts as a
  // refusal. --no and an answer of "n" refuse as well, and none of them makes the folder.
  EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "D:\\IN\\source.ddf", "D:\\OUT"}), kExitRefused);
  EXPECT_THAT(err_.str(), HasSubstr("フォルダがありません。新規作成しますか？"));
  EXPECT_FALSE(fs::exists(Host("OUT")));
  EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "--no", "D:\\IN\\source.ddf", "D:\\OUT"}), kExitRefused);
  EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "D:\\IN\\source.ddf", "D:\\OUT"}, true, "n\n"),
            kExitRefused);
  EXPECT_FALSE(fs::exists(Host("OUT")));
  EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "D:\\IN\\source.ddf", "D:\\OUT"}, true, "y\n"),
            kExitConverted);
}

TEST_F(CliTest, ExitStatusSaysWhatHappened) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // {"a"} lacks a destination and is a usage error; {"a", "b"} gets past usage and is refused for
  // want of a setting; "D:\A B" is refused as an invalid path.
  const Case cases[] = {
      {{}, kExitUsage, "使い方"},
      {{"--patdat"}, kExitUsage, "--patdat"},
      {{"--bogus", "a", "b"}, kExitUsage, "--bogus"},
      {{"--yes", "--no", "a", "b"}, kExitUsage, "--yes"},
      {{"a"}, kExitUsage, "使い方"},
      {{"--patdat", "D:\\NONE", "D:\\IN\\source.ddf", "D:\\OUT"},
       kExitRefused,
       "パターンフォルダ D:\\NONE がありません。"},
      {{"a", "b"}, kExitRefused, " PATDAT の設定がありません."},  // no settings file
      {{"--patdat", "D:\\PATDAT", "D:\\IN\\none.ddf", "D:\\OUT"},
       kExitRefused,
       "変換元ファイルが選択されていません。"},
      {{"--patdat", "D:\\PATDAT", "D:\\IN\\source.ddf", "D:\\A B"},
       kExitRefused,
       "指定されたパスは正しくありません。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cli(c.args), c.status);
    EXPECT_THAT(err_.str(), HasSubstr(c.message));
  }
  // With a table taken out of the pattern folder the run fails, kExitFailed, instead of being
  // refused, and the message names the table.
  fs::remove(Table("L1.TXT"));
  EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "--yes", "D:\\IN\\source.ddf", "D:\\OUT"}), kExitFailed);
  EXPECT_THAT(err_.str(), HasSubstr("L1.TXT"));
}

// Refusals that keep a user's file: a destination where the run would write over the survey
// (the survey saved as x1.txt, found as X1.TXT), and one that is a file, named before the
// create-folder question is asked.
TEST_F(CliTest, RefusesADestinationThatWouldDestroyTheSurveyOrIsAFile) {
  fs::copy_file(Host("IN/source.ddf"), Host("IN/x1.txt"));
  const std::string survey = test::ReadBytes(Host("IN/x1.txt"));
  test::WriteBytes(Host("NOTES"), "n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--yes", "D:\\IN\\x1.txt", "D:\\IN"},
       "D:\\IN\\X1.TXT\n変換で書き出すこのファイルは変換元ファイルそのものです。"},
      {{"--yes", "D:\\IN\\x1.txt", "D:\\in\\"},
       "D:\\in\\X1.TXT\n変換で書き出すこのファイルは変換元ファイルそのものです。"},
      {{"--yes", "D:\\IN\\source.ddf", "D:\\NOTES"},
       "D:\\NOTES\nこのパスはファイルで、フォルダではありません。"},
      {{"D:\\IN\\source.ddf", "D:\\NOTES\\A"},
       "D:\\NOTES\nこのパスはファイルで、フォルダではありません。"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--patdat", "D:\\PATDAT"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Interactive with "y" ready, so no refusal can come from a declined question. The question
    // must not be asked at all, nothing reaches standard output, and both user files keep their
    // bytes.
    EXPECT_EQ(Cli(args, true, "y\n"), kExitRefused) << c.message;
    EXPECT_THAT(err_.str(), HasSubstr(c.message));
    EXPECT_THAT(err_.str(), ::testing::Not(HasSubstr("新規作成しますか")));
    EXPECT_EQ(out_.str(), "");
  }
  EXPECT_EQ(test::ReadBytes(Host("IN/x1.txt")), survey);
  EXPECT_EQ(test::ReadBytes(Host("NOTES")), "n");
}

#ifndef _WIN32
// A survey on a Windows disk mounted here keeps its CP932 name bytes, which are no UTF-8:
// the shell hands them over as they are, host path or drive form.
TEST_F(CliTest, ConvertsASurveyWhoseNameIsCp932Bytes) {
  const std::string name =
      "\x8d"
      "E\x82P.ddf";  // 孔１.ddf
  // The source is moved to the CP932-named file, so only that name can succeed.
  fs::copy_file(Host("IN/source.ddf"), Host("IN") / name);
  fs::remove(Host("IN/source.ddf"));
  const std::string host = (dir_.path() / "d" / "IN" / name).string();
  for (const std::string& source : {host, "D:\\IN\\" + name}) {
    EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "--yes", source, "D:\\OUT"}), kExitConverted)
        << err_.str();
    EXPECT_TRUE(fs::exists(Host("OUT/X1.TXT")));
    fs::remove_all(Host("OUT"));
  }
}
#endif

// "--" ends the options: a survey whose name begins with "-" is named after it.
TEST_F(CliTest, EveryCommandTakesANameBeginningWithADashAfterTheEndOfOptions) {
  fs::copy_file(Host("IN/source.ddf"), Host("IN/-x.ddf"));
  // Makes the relative name -x.ddf resolve inside D:\IN.
  ASSERT_TRUE(platform::SetCurrentFolder(u"D:\\IN"));
  const std::string size = std::to_string(fs::file_size(Host("IN/-x.ddf")));

  // Without "--" the name is read as an option.
  EXPECT_EQ(Cli({"check", "--patdat", "D:\\PATDAT", "-x.ddf"}), kExitUsage);
  EXPECT_THAT(err_.str(), HasSubstr("不明なオプション: -x.ddf\n"));
  EXPECT_EQ(Cli({"check", "--patdat", "D:\\PATDAT", "--", "-x.ddf"}), kExitConverted) << err_.str();
  // The report names the survey as typed, relative to the current folder.
  EXPECT_TRUE(out_.str().starts_with("-x.ddf: " + size + " バイト"));

  EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "--yes", "--", "-x.ddf", "D:\\OUT\\H"}), kExitConverted)
      << err_.str();
  EXPECT_TRUE(fs::exists(Host("OUT/H/X1.TXT")));
  EXPECT_EQ(Cli({"batch", "--into", "D:\\B", "--patdat", "D:\\PATDAT", "--", "-x.ddf"}),
            kExitConverted)
      << err_.str();
  // batch writes each survey into a folder named after it without its extension, here B\-x.
  EXPECT_TRUE(fs::exists(Host("B/-x/X1.TXT")));
  // Before "--" became the end, it was taken as the source and "-x.ddf" as the destination.
  EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "--", "-x.ddf"}), kExitUsage);
  EXPECT_THAT(err_.str(), HasSubstr("使い方"));
}

TEST_F(CliTest, AMissingPatternFolderIsNamedAsTypedUnlessTheSettingGaveIt) {
  const std::string host = (dir_.path() / "d" / "NOPE").string();
  const std::string no_setting = " PATDAT の設定がありません.\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The setting names D:\NOPE\, which does not exist. With --patdat given, the error repeats that
  // value as typed: trailing backslash, host path, a path through a file, or an escape byte shown
  // as the text \x1B. An empty --patdat, or none, falls back to the setting and gives the settings
  // message instead.
  const Case cases[] = {
      {{"--patdat", "D:\\NOPE\\", "--yes", "D:\\IN\\source.ddf", "D:\\OUT"},
       "パターンフォルダ D:\\NOPE\\ がありません。\n"},
      {{"check", "--patdat", host, "D:\\IN\\source.ddf"},
       "パターンフォルダ " + host + " がありません。\n"},
      {{"check", "--tables", "--patdat", "D:\\PATDAT\\L1.TXT\\x"},
       "パターンフォルダ D:\\PATDAT\\L1.TXT\\x がありません。\n"},
      {{"batch", "--into", "D:\\OUT", "--patdat", "D:\\NO\x1B[2J", "D:\\IN\\source.ddf"},
       "パターンフォルダ D:\\NO\\x1B[2J がありません。\n"},
      {{"--patdat", "", "--yes", "D:\\IN\\source.ddf", "D:\\OUT"}, no_setting},
      // The setting names a folder that is not there: the window's words, which point at it.
      {{"--yes", "D:\\IN\\source.ddf", "D:\\OUT"}, no_setting},
      {{"check", "D:\\IN\\source.ddf"}, no_setting},
      {{"batch", "--into", "D:\\OUT", "D:\\IN\\source.ddf"}, no_setting},
  };
  test::WriteBytes(dir_.path() / "sys" / "PatdatV5.ini", "x\r\nD:\\NOPE\\\r\n");
  for (const Case& c : cases) {
    EXPECT_EQ(Cli(c.args), kExitRefused) << c.err;
    // The whole error stream must equal the expected message, and standard output stays empty.
    EXPECT_EQ(err_.str(), c.err);
    EXPECT_EQ(out_.str(), "");
  }
  EXPECT_FALSE(fs::exists(Host("OUT")));
}

// A settings file that is a folder, or a pipe that would never answer, is named and never
// opened; the setting then reads as missing.
TEST_F(CliTest, ASettingsFileThatIsNoFileIsNamedWithoutWaiting) {
  const fs::path settings = dir_.path() / "sys" / "PatdatV5.ini";
  // The same path is first a folder, then a FIFO; fs::remove deletes the empty folder between
  // passes, and Windows skips the FIFO pass.
  for (const bool fifo : {false, true}) {
    if (fifo) {
#ifdef _WIN32
      continue;
#else
      // Opening a FIFO for reading blocks until something writes to it, so this pass ends only
      // because the command looks at the file type without opening it.
      ASSERT_EQ(mkfifo(settings.c_str(), 0666), 0);
#endif
    } else {
      fs::create_directories(settings);
    }
    EXPECT_EQ(Cli({"--yes", "D:\\IN\\source.ddf", "D:\\OUT"}), kExitRefused);
    EXPECT_THAT(err_.str(), HasSubstr("PatdatV5.ini: 通常のファイルではありません\n"
                                      " PATDAT の設定がありません.\n"));
    fs::remove(settings);
  }
  EXPECT_FALSE(fs::exists(Host("OUT")));
}

TEST_F(CliTest, ReadsThePatternFolderFromTheSettingsFile) {
  test::WriteBytes(dir_.path() / "sys" / "PatdatV5.ini", "x\r\nD:\\PATDAT\\\r\n");
  EXPECT_EQ(Cli({"--yes", "D:\\IN\\source.ddf", "D:\\OUT"}), kExitConverted) << err_.str();
}

TEST_F(CliTest, SettingShowsWhereTheSettingIsReadAndWritesItAsTheWindowDoes) {
  const fs::path ini = dir_.path() / "sys" / "PatdatV5.ini";
  // With no folder, setting prints the settings file's path and the missing-setting line on
  // standard output, is refused, and creates nothing.
  EXPECT_EQ(Cli({"setting"}), kExitRefused);
  EXPECT_THAT(out_.str(), HasSubstr("PatdatV5.ini\n PATDAT の設定がありません.\n"));
  EXPECT_FALSE(fs::exists(ini));

  // A folder that does not exist is refused without writing the file; two folders are a usage
  // error.
  EXPECT_EQ(Cli({"setting", "D:\\NOPE"}), kExitRefused);
  EXPECT_EQ(err_.str(), "エラー: フォルダ「D:\\NOPE」がありません。\n");
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_EQ(Cli({"setting", "D:\\PATDAT", "D:\\IN"}), kExitUsage);

  EXPECT_EQ(Cli({"setting", "D:\\PATDAT"}), kExitConverted) << err_.str();
  // The written file has PATDAT on its first line and the folder, with a final backslash added, on
  // the second, each ending in CR LF.
  EXPECT_EQ(test::ReadBytes(ini), "PATDAT\r\nD:\\PATDAT\\\r\n");
  EXPECT_EQ(Cli({"setting"}), kExitConverted);
  EXPECT_THAT(out_.str(), HasSubstr("読んだ設定ファイル: "));
  EXPECT_THAT(out_.str(), HasSubstr("パターンフォルダ: D:\\PATDAT\\\n"));
  EXPECT_EQ(Cli({"--yes", "D:\\IN\\source.ddf", "D:\\OUT"}), kExitConverted) << err_.str();
}

// The window opens on a setting without its final "\" (its test says so); the CLI runs on it.
TEST_F(CliTest, ASettingWithoutItsFinalBackslashIsTakenByEveryCommand) {
  test::WriteBytes(dir_.path() / "sys" / "PatdatV5.ini", "x\r\nD:\\PATDAT\r\n");
  EXPECT_EQ(Cli({"setting"}), kExitConverted);
  // Read back, the value gains its final backslash.
  EXPECT_THAT(out_.str(), HasSubstr("パターンフォルダ: D:\\PATDAT\\\n"));
  EXPECT_EQ(Cli({"check", "--tables", "D:\\IN\\source.ddf"}), kExitConverted) << err_.str();
  EXPECT_EQ(Cli({"--yes", "D:\\IN\\source.ddf", "D:\\OUT"}), kExitConverted) << err_.str();
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  // Both exit with kExitConverted, the status every successful run here returns.
  EXPECT_EQ(Cli({"--help"}), kExitConverted);
  EXPECT_THAT(out_.str(), HasSubstr("mirta2vesk-cli [--patdat DIR]"));
  EXPECT_EQ(Cli({"--version"}), kExitConverted);
  EXPECT_THAT(out_.str(), HasSubstr(M2V_VERSION));
}

}  // namespace
}  // namespace m2v::cli
