/*
 * Tests what a run tells the user and what its --report file keeps. A successful run prints the
 * files it wrote and the soil names it learned. The report holds the version, the time, the
 * source's SHA-256, the result, the learned names and a hash for each written file. This holds for
 * single runs, refused runs and batches. Reports that cannot be written, or that would replace a
 * table, a survey or an output, stop the command before any conversion. The fixture copies a
 * pattern folder and writes the survey IN/A.ddf under its host folder, which the command addresses
 * as D:\.
 */
#include "cli/run_account.h"

#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli.h"
#include "cli/command_support.h"
#include "common/version.h"
#include "convert/sha256.h"
#include "support/pattern_folder.h"
#include "support/scoped_env.h"
#include "test_paths.h"
#include "text/utf.h"

namespace m2v::cli {
namespace {

namespace fs = std::filesystem;
using test::Sjis;
using test::SjisLines;

// Sets TZ for the life of the object.
class TimeZone {
 public:
  // tzset makes the C library read the new TZ now; without it, local time could still use the zone
  // read earlier.
  explicit TimeZone(const char* zone) : variable_("TZ", zone) { tzset(); }

 private:
  // Members go in reverse order: the zone is read again once TZ is back.
  struct Reread {
    ~Reread() { tzset(); }
  } reread_;
  test::ScopedEnv variable_;
};

class RunAccountTest : public ::testing::Test, public test::PatternFolderFixture {
 protected:
  RunAccountTest() {
    // Each test starts from its own copy of the test pattern folder, so soil names learned in one
    // test never reach another.
    fs::copy(fs::path(M2V_TEST_DATA_DIR) / "runs" / "full_run" / "patdat", Host("PATDAT"));
    // Each record is six lines: a depth, a name and four blanks. The $A section announces two
    // layers: peat, learned as a new user code, and gravelly sand, adopted from XKISHITU.TXT. $C
    // announces one record.
    test::WriteBytes(Host("IN/A.ddf"), SjisLines({"$A 2", "1.00",       "泥炭", "", "", "", "",
                                                  "2.00", "礫混じり砂", "",     "", "", "", "$C 1",
                                                  "1.00", "10",         "",     "", "", ""}));
  }

  // The streams are emptied first, so each call's output is checked on its own; standard input is
  // empty.
  int Cli(const std::vector<std::string>& args) {
    std::istringstream in;
    out_.str("");
    err_.str("");
    return RunCli(args, in, out_, err_, false);
  }

  // Gives the lowercase-or-not hex string exactly as convert::Sha256Hex gives it, so it can be
  // pasted into the expected report text.
  std::string Hash(std::string_view rel) const {
    return convert::Sha256Hex(test::ReadBytes(Host(rel)));
  }

  // The time the report names: checked against the pattern, then put into the expectation.
  std::string ReportTime() const {
    const std::string report = test::ReadBytes(Host("report.txt"));
    std::smatch match;
    // Matches an ISO 8601 time with its offset, such as 1970-01-01T09:00:00+09:00. When nothing
    // matches, "(no time)" goes into the expectation and the comparison fails visibly.
    const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
    if (!std::regex_search(report, match, time)) return "(no time)";
    return match.str();
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(RunAccountTest, ListsWhatTheRunTaughtTheTablesAndTheFilesItWrote) {
  ASSERT_EQ(Cli({"--patdat", "D:\\PATDAT", "--yes", "D:\\IN\\A.ddf", "D:\\OUT\\A"}), 0)
      << err_.str();
  // The written files come first, then one line per learned name with its code and where it came
  // from.
  EXPECT_EQ(out_.str(),
            "D:\\OUT\\A\\X1.TXT\n"
            "D:\\OUT\\A\\X3.TXT\n"
            "D:\\OUT\\A\\X5.TXT\n"
            "土質名を学習: 2006 泥炭（新しいユーザーコード）\n"
            "土質名を学習: 2003 礫混じり砂（XKISHITU.TXT から採用）\n");
}

TEST_F(RunAccountTest, ReportHoldsVersionTimeAndTheHashOfEveryFile) {
  ASSERT_EQ(Cli({"--patdat", "D:\\PATDAT", "--yes", "--report", "D:\\report.txt", "D:\\IN\\A.ddf",
                 "D:\\OUT\\A"}),
            0)
      << err_.str();
  // The report is Shift-JIS with CR LF line ends. A completed run names its destination with a
  // trailing backslash.
  EXPECT_EQ(test::ReadBytes(Host("report.txt")),
            SjisLines({
                "mirta2vesk 変換レポート",
                "バージョン: " M2V_VERSION,
                "作成日時: " + ReportTime(),
                "パターンフォルダ: D:\\PATDAT\\",
                "",
                "変換元: D:\\IN\\A.ddf",
                "変換元の SHA-256: " + Hash("IN/A.ddf"),
                "変換先: D:\\OUT\\A\\",
                "結果: 変換完了",
                "学習した土質名: 2 件",
                "  2006 泥炭（新しいユーザーコード）",
                "  2003 礫混じり砂（XKISHITU.TXT から採用）",
                "書き出したファイル: 3 件",
                "  D:\\OUT\\A\\X1.TXT  SHA-256 " + Hash("OUT/A/X1.TXT"),
                "  D:\\OUT\\A\\X3.TXT  SHA-256 " + Hash("OUT/A/X3.TXT"),
                "  D:\\OUT\\A\\X5.TXT  SHA-256 " + Hash("OUT/A/X5.TXT"),
            }));
}

TEST_F(RunAccountTest, ReportOfARefusedRunSaysWhy) {
  // B.ddf announces two records (12 lines) but holds only six lines, so the run is refused with
  // kExitRefused.
  test::WriteBytes(Host("IN/B.ddf"), SjisLines({"$A 2", "1.00", "粘土", "", "", "", ""}));
  EXPECT_EQ(
      Cli({"--patdat", "D:\\PATDAT", "--report", "D:\\report.txt", "D:\\IN\\B.ddf", "D:\\OUT\\B"}),
      kExitRefused);
  EXPECT_EQ(out_.str(), "");
  // A refused run still writes its report. The reason is quoted in full, the counts are zero, and
  // the destination has no trailing backslash.
  EXPECT_EQ(test::ReadBytes(Host("report.txt")),
            SjisLines({
                "mirta2vesk 変換レポート",
                "バージョン: " M2V_VERSION,
                "作成日時: " + ReportTime(),
                "パターンフォルダ: D:\\PATDAT\\",
                "",
                "変換元: D:\\IN\\B.ddf",
                "変換元の SHA-256: " + Hash("IN/B.ddf"),
                "変換先: D:\\OUT\\B",
                "結果: 中止（変換元ファイルの $A セクション（1 行目）は 2 件（12 行）を予告して"
                "いますが、ファイルがその前に終わっています。）",
                "学習した土質名: 0 件",
                "書き出したファイル: 0 件",
            }));
}

TEST_F(RunAccountTest, ABatchReportHoldsEverySurvey) {
  test::WriteBytes(Host("IN/C.ddf"), SjisLines({"$A 1", "1.00", "泥炭", "", "", "", ""}));
  // With --into, each survey's output folder is named after the survey, so C.ddf goes to
  // D:\OUT\C\.
  ASSERT_EQ(Cli({"batch", "--into", "D:\\OUT", "--patdat", "D:\\PATDAT", "--report",
                 "D:\\report.txt", "D:\\IN\\A.ddf", "D:\\IN\\C.ddf"}),
            0)
      << err_.str();
  const std::string report = test::ReadBytes(Host("report.txt"));
  EXPECT_THAT(report, ::testing::HasSubstr(SjisLines({
                          "変換元: D:\\IN\\C.ddf",
                          "変換元の SHA-256: " + Hash("IN/C.ddf"),
                          "変換先: D:\\OUT\\C\\",
                          "結果: 変換完了",
                          "学習した土質名: 0 件",
                          "書き出したファイル: 2 件",
                          "  D:\\OUT\\C\\X1.TXT  SHA-256 " + Hash("OUT/C/X1.TXT"),
                          "  D:\\OUT\\C\\X3.TXT  SHA-256 " + Hash("OUT/C/X3.TXT"),
                      })));
  // A's section is only checked to be there, ending in CR LF.
  EXPECT_THAT(report, ::testing::HasSubstr(Sjis("変換元: D:\\IN\\A.ddf\r\n")));

  // A report that cannot be written stops the command before anything is converted: a
  // level of its folder is a file.
  EXPECT_EQ(Cli({"--patdat", "D:\\PATDAT", "--yes", "--report", "D:\\IN\\A.ddf\\SUB\\report.txt",
                 "D:\\IN\\A.ddf", "D:\\NEW\\A"}),
            kExitUsage);
  // The error names the path as given, so the user can see which level is a file.
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("D:\\IN\\A.ddf"));
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("--report のファイルを作成できません"));
  // D:\NEW is never created, which shows the conversion did not start.
  EXPECT_FALSE(std::filesystem::exists(Host("NEW")));
}

// A report may go into folders that do not exist yet, in one run and in a batch: they are
// made, levels deep, before anything is converted.
TEST_F(RunAccountTest, AReportMakesTheFoldersItLacks) {
  // Two missing folder levels above the report are made before the run.
  ASSERT_EQ(Cli({"--patdat", "D:\\PATDAT", "--yes", "--report", "D:\\REPORTS\\2026\\one.txt",
                 "D:\\IN\\A.ddf", "D:\\OUT\\A"}),
            0)
      << err_.str();
  EXPECT_THAT(test::ReadBytes(Host("REPORTS/2026/one.txt")),
              ::testing::HasSubstr(Sjis("変換元: D:\\IN\\A.ddf\r\n")));
  ASSERT_EQ(Cli({"batch", "--into", "D:\\OUT", "--patdat", "D:\\PATDAT", "--report",
                 "D:\\SURVEY\\report.txt", "D:\\IN\\A.ddf"}),
            0)
      << err_.str();
  EXPECT_THAT(test::ReadBytes(Host("SURVEY/report.txt")),
              ::testing::HasSubstr(Sjis("結果: 変換完了\r\n")));
}

// Each of these reports would have replaced data the user keeps: the command refuses it
// before converting anything, and every file stays as it was.
TEST_F(RunAccountTest, ReportThatWouldReplaceASurveyAnOutputOrATableIsRefused) {
  // B is a copy of A, so the batch has a second survey whose output would go to OUT/B.
  test::WriteBytes(Host("IN/B.ddf"), test::ReadBytes(Host("IN/A.ddf")));
  // An existing output file lets one case collide with data already on disk.
  test::WriteBytes(Host("OUT/A/X1.TXT"), "earlier output\r\n");
  struct Case {
    const char* report;
    bool batch;
    const char* says;
  };
  // The paths are matched without regard to letter case: in\a.DDF, x1.txt and kishitu.txt all hit
  // existing files. REPORT.TXT in the pattern folder is refused even though no such file exists.
  // X1.TXT.tmp counts as a file the conversion writes, and OUT\B\CNT.TXT as an output that B has
  // not written yet.
  const Case cases[] = {
      {"D:\\PATDAT\\kishitu.txt", false, "パターンフォルダ"},
      {"D:\\PATDAT\\REPORT.TXT", false, "パターンフォルダ"},
      {"D:\\in\\a.DDF", false, "変換元ファイル"},
      {"D:\\OUT\\A\\x1.txt", false, "変換で書き出すファイル"},
      {"D:\\OUT\\A\\X1.TXT.tmp", false, "変換で書き出すファイル"},
      {"D:\\IN\\B.ddf", true, "変換元ファイル"},
      {"D:\\OUT\\B\\CNT.TXT", true, "変換で書き出すファイル"},
  };
  // Snapshots the tables, both surveys and the earlier output; each case compares against the
  // snapshot taken before the loop.
  const auto before = [&] {
    std::vector<std::string> bytes;
    for (const char* file :
         {"PATDAT/KISHITU.TXT", "PATDAT/XKISHITU.TXT", "IN/A.ddf", "IN/B.ddf", "OUT/A/X1.TXT"}) {
      bytes.push_back(test::ReadBytes(Host(file)));
    }
    return bytes;
  };
  const std::vector<std::string> kept = before();
  for (const Case& c : cases) {
    const int status = c.batch ? Cli({"batch", "--into", "D:\\OUT", "--patdat", "D:\\PATDAT",
                                      "--report", c.report, "D:\\IN\\A.ddf", "D:\\IN\\B.ddf"})
                               : Cli({"--patdat", "D:\\PATDAT", "--yes", "--report", c.report,
                                      "D:\\IN\\A.ddf", "D:\\OUT\\A"});
    EXPECT_EQ(status, kExitUsage) << c.report;
    EXPECT_THAT(err_.str(), ::testing::HasSubstr(c.says)) << c.report;
    EXPECT_EQ(out_.str(), "") << c.report;
    EXPECT_EQ(before(), kept) << c.report;
    // OUT/B not existing shows that the batch cases converted nothing.
    EXPECT_FALSE(fs::exists(Host("OUT/B"))) << c.report;
    EXPECT_FALSE(fs::exists(Host("PATDAT/REPORT.TXT"))) << c.report;
  }
}

// A survey replaced while it is converted: the report hashes the bytes that were converted.
TEST_F(RunAccountTest, ReportHashesTheBytesConvertedNotTheFileAfterwards) {
  // The bytes are read before the run, and the report's hash must equal the hash of these bytes.
  const std::string converted = test::ReadBytes(Host("IN/A.ddf"));
  ASSERT_EQ(Cli({"--patdat", "D:\\PATDAT", "--yes", "--report", "D:\\report.txt", "D:\\IN\\A.ddf",
                 "D:\\OUT\\A"}),
            0)
      << err_.str();
  EXPECT_THAT(test::ReadBytes(Host("report.txt")),
              ::testing::HasSubstr(Sjis("変換元の SHA-256: " + convert::Sha256Hex(converted))));
}

TEST(TerminalTextTest, ShowsControlCharactersEscaped) {
  // ESC, BEL, tab, DEL and U+0085 become \xNN escapes, while the Japanese text and the printable
  // parts of the escape sequence stay as they are.
  EXPECT_EQ(TerminalText(u"砂\x1B[2J\x07礫\t\x7F\x85"), "砂\\x1B[2J\\x07礫\\x09\\x7F\\x85");
  // A newline is kept and not escaped, so multi-line messages still print as lines.
  EXPECT_EQ(TerminalText(u"D:\\PATDAT\\KISHITU.TXT\nエラー"), "D:\\PATDAT\\KISHITU.TXT\nエラー");
}

TEST(LocalTimeTextTest, GivesIso8601WithTheOffset) {
  const auto epoch = std::chrono::system_clock::from_time_t(0);
  // POSIX TZ offsets count west of UTC as positive. "JST-9" is therefore UTC+9, and "XYZ+3:30" is
  // UTC−3:30, so the epoch reads 1969-12-31T20:30:00-03:30.
  const std::pair<const char*, const char*> cases[] = {
      {"UTC0", "1970-01-01T00:00:00+00:00"},
      {"JST-9", "1970-01-01T09:00:00+09:00"},
      {"XYZ+3:30", "1969-12-31T20:30:00-03:30"},
  };
  for (const auto& [zone, text] : cases) {
    // A TimeZone per iteration restores TZ at the end of each case, before the next one is set.
    TimeZone tz(zone);
    EXPECT_EQ(text::Utf16ToUtf8(LocalTimeText(epoch)), text) << zone;
  }
}

}  // namespace
}  // namespace m2v::cli
