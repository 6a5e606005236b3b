/*
 * Tests for the batch command, which converts several surveys in one run. The fixture copies a
 * pattern folder from the test data and writes three survey files; each test then names them by D:
 * paths and checks the same files through Host paths. Each call to RunBatch writes one progress
 * block per survey, then a blank line, then a summary. The tests check that output, the exit
 * status, and which output folders exist. The surveys in a run share one set of tables, so a soil
 * name learned by one survey is known to the surveys after it.
 */
#include "cli/batch_command.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli.h"
#include "support/pattern_folder.h"
#include "test_paths.h"
#include "text/utf.h"

namespace m2v::cli {
namespace {

namespace fs = std::filesystem;
using test::SjisLines;
using ::testing::HasSubstr;

// Two layers, one of them a name the tables lack, and one penetration test.
const std::vector<std::string_view> kSurveyA = {"$A 2", "1.00", "泥炭", "", "", "", "",
                                                "2.00", "粘土", "",     "", "", "", "$C 1",
                                                "1.00", "10",   "",     "", "", ""};
// "$A" announces two records and holds one.
const std::vector<std::string_view> kMalformed = {"$A 2", "1.00", "粘土", "", "", "", ""};
// The name survey A teaches the tables.
const std::vector<std::string_view> kSurveyC = {"$A 1", "1.00", "泥炭", "", "", "", ""};

// Expected refusal for kMalformed. "$A 2" needs two records of six lines each, which is 12 lines,
// but only six lines follow the header.
constexpr char kPastEnd[] =
    "変換元ファイルの $A セクション（1 行目）は 2 件（12 行）を予告していますが、"
    "ファイルがその前に終わっています。";

// Each test starts from a fresh copy of the tables and of the files A, B and C, so codes learned
// in one test never reach another.
class BatchCommandTest : public ::testing::Test, public test::PatternFolderFixture {
 protected:
  BatchCommandTest() {
    // Copying the pattern folder to PATDAT lets the runs learn new names and change the tables
    // without touching the shared test data.
    fs::copy(fs::path(M2V_TEST_DATA_DIR) / "runs" / "full_run" / "patdat", Host("PATDAT"));
    test::WriteBytes(Host("IN/A.ddf"), SjisLines(kSurveyA));
    test::WriteBytes(Host("IN/B.ddf"), SjisLines(kMalformed));
    test::WriteBytes(Host("IN/C.ddf"), SjisLines(kSurveyC));
  }

  int Batch(const std::vector<std::string>& args) {
    // Both streams are emptied before each run, so a test that calls Batch twice checks only the
    // second run's output.
    out_.str("");
    err_.str("");
    // No encoders are passed here, so a run with --log writes SVG.
    return RunBatch(args, out_, err_);
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

// A converts and gives the unknown name the new code 2006. B is refused, and the run still goes on
// to C. With nothing failed and one refusal, the exit status is kExitRefused.
TEST_F(BatchCommandTest, ConvertsEachSurveyInOrderAndGoesOnAfterARefusal) {
  EXPECT_EQ(Batch({"--into", "D:\\OUT", "--patdat", "D:\\PATDAT", "D:\\IN\\A.ddf", "D:\\IN\\B.ddf",
                   "D:\\IN\\C.ddf"}),
            kExitRefused)
      << err_.str();
  // A has a $C section and so gets X5.TXT; C has only an $A section and gets just X1.TXT and
  // X3.TXT.
  EXPECT_EQ(out_.str(), std::string("[1/3] 変換完了: D:\\IN\\A.ddf -> D:\\OUT\\A\\\n"
                                    "D:\\OUT\\A\\X1.TXT\n"
                                    "D:\\OUT\\A\\X3.TXT\n"
                                    "D:\\OUT\\A\\X5.TXT\n"
                                    "土質名を学習: 2006 泥炭（新しいユーザーコード）\n"
                                    "[2/3] 中止: D:\\IN\\B.ddf -> D:\\OUT\\B\\: ") +
                            kPastEnd +
                            "\n"
                            "[3/3] 変換完了: D:\\IN\\C.ddf -> D:\\OUT\\C\\\n"
                            "D:\\OUT\\C\\X1.TXT\n"
                            "D:\\OUT\\C\\X3.TXT\n"
                            "\n"
                            "変換完了 2 件、中止 1 件、失敗 0 件\n"
                            "  変換完了: D:\\IN\\A.ddf -> D:\\OUT\\A\\\n"
                            "  中止: D:\\IN\\B.ddf -> D:\\OUT\\B\\: " +
                            kPastEnd +
                            "\n"
                            "  変換完了: D:\\IN\\C.ddf -> D:\\OUT\\C\\\n");
  // C found the code A gave out: the surveys share the tables, one after another.
  EXPECT_EQ(test::ReadBytes(Host("OUT/C/X1.TXT")), test::Sjis("  1,   1.00,2006,泥炭\r\n"));
  EXPECT_TRUE(fs::exists(Host("OUT/A/X5.TXT")));
  // A refused survey leaves no output folder behind.
  EXPECT_FALSE(fs::exists(Host("OUT/B")));
}

// The check's findings are advice only. The run still ends with kExitConverted, and the counts are
// shown after the survey's files and again in its summary line.
TEST_F(BatchCommandTest, SaysWhatCheckFindsInNamesAndFiguresAndTheRunNamesTheVariant) {
  // 「粘土層」 may be 「粘土」; the second layer is not deeper; the increments add up to 26 cm.
  test::WriteBytes(Host("IN/V.ddf"), SjisLines({"$A 2", "1.00",  "粘土層", "",   "",     "", "",
                                                "0.50", "粘土",  "",       "",   "",     "", "$C 1",
                                                "0.30", "50/25", "20",     "20", "10/6", ""}));
  EXPECT_EQ(Batch({"--into", "D:\\OUT", "--patdat", "D:\\PATDAT", "D:\\IN\\V.ddf"}), kExitConverted)
      << err_.str();
  // The same counts text appears twice, in the progress block and in the summary line.
  const std::string counts = "similar-soil-name 1 件、depth-order 1 件、penetration-sum 1 件";
  EXPECT_EQ(out_.str(),
            "[1/1] 変換完了: D:\\IN\\V.ddf -> D:\\OUT\\V\\\n"
            "D:\\OUT\\V\\X1.TXT\n"
            "D:\\OUT\\V\\X3.TXT\n"
            "D:\\OUT\\V\\X5.TXT\n"
            "土質名を学習: 2006 粘土層（新しいユーザーコード）\n"
            "  土質名「粘土層」は既知の「粘土」（KISHITU.TXT 8 行、コード 5012）の表記違いかも"
            "しれません。新しいユーザーコード 2006 が付きました。\n"
            "点検: " +
                counts +
                "\n"
                "\n"
                "変換完了 1 件、中止 0 件、失敗 0 件\n"
                "  変換完了: D:\\IN\\V.ddf -> D:\\OUT\\V\\（点検: " +
                counts + "）\n");
  // Advice only: the new spelling has its own code.
  EXPECT_EQ(test::ReadBytes(Host("OUT/V/X1.TXT")),
            test::Sjis("  1,   1.00,2006,粘土層\r\n  2,   0.50,5012,粘土\r\n"));
}

// One survey converts, five are refused and one fails, and the status is kExitFailed: a failure
// outranks refusals.
TEST_F(BatchCommandTest, RefusesFolderNamesTheDestinationCheckRefusesAndSaysWhy) {
  test::WriteBytes(Host("IN/MY HOLE.ddf"), SjisLines(kSurveyC));
  test::WriteBytes(Host("IN/HOLE.1234.ddf"), SjisLines(kSurveyC));
  test::WriteBytes(Host("IN/sub/a.ddf"), SjisLines(kSurveyC));
  test::WriteBytes(Host("IN/..ddf"), SjisLines(kSurveyC));  // would write into D:\OUT itself
  fs::remove(Table("L1.TXT"));
  // The header "$Z 33" is followed by exactly 33 lines, so the file is well formed, and its
  // failure comes only from the missing L1.TXT.
  std::vector<std::string_view> header(34, "h");
  header[0] = "$Z 33";
  test::WriteBytes(Host("IN/Z.ddf"), SjisLines(header));  // needs L1.TXT: fails
  EXPECT_EQ(Batch({"--patdat", "D:\\PATDAT", "--into", "D:\\OUT", "D:\\IN\\A.ddf",
                   "D:\\IN\\MY HOLE.ddf", "D:\\IN\\HOLE.1234.ddf", "D:\\IN\\sub\\a.ddf",
                   "D:\\IN\\none.ddf", "D:\\IN\\Z.ddf", "D:\\IN\\..ddf"}),
            kExitFailed);
  const std::string out = out_.str();
  // The summary is everything after the first blank line, which ends the progress blocks.
  const std::string summary = out.substr(out.find("\n\n") + 2);
  EXPECT_THAT(summary, HasSubstr("変換完了 1 件、中止 5 件、失敗 1 件\n"));
  EXPECT_THAT(summary, HasSubstr("中止: D:\\IN\\..ddf -> D:\\OUT\\.\\: フォルダ名「.」は"
                                 "変換先フォルダの名前にできません"));
  // The "." survey was refused before anything was written into D:\OUT itself.
  EXPECT_FALSE(fs::exists(Host("OUT/CNT.TXT")));
  EXPECT_THAT(summary, HasSubstr("中止: D:\\IN\\MY HOLE.ddf -> D:\\OUT\\MY HOLE\\: フォルダ名「MY "
                                 "HOLE」は変換先フォルダの名前にできません"));
  EXPECT_THAT(summary, HasSubstr("中止: D:\\IN\\HOLE.1234.ddf -> D:\\OUT\\HOLE.1234\\: "
                                 "フォルダ名「HOLE.1234」は変換先フォルダの名前にできません"));
  // sub\a.ddf is refused because A.ddf already went to folder A; the check takes "a" and "A" as
  // the same folder.
  EXPECT_THAT(summary, HasSubstr("中止: D:\\IN\\sub\\a.ddf -> D:\\OUT\\a\\: フォルダ名「a」"
                                 "の調査がこのバッチで先に変換されています。"));
  EXPECT_THAT(summary, HasSubstr("中止: D:\\IN\\none.ddf -> D:\\OUT\\none\\: "
                                 "変換元ファイルが選択されていません。"));
  EXPECT_THAT(summary, HasSubstr("失敗: D:\\IN\\Z.ddf -> D:\\OUT\\Z\\: D:\\PATDAT\\L1.TXT "));
  EXPECT_FALSE(fs::exists(Host("OUT/MY HOLE")));
  EXPECT_FALSE(fs::exists(Host("OUT/HOLE.1234")));
  // Z passed the name checks, so its folder was made before the table read failed.
  EXPECT_TRUE(fs::is_directory(Host("OUT/Z")));  // it failed after the checks
}

// The destination check trims blanks, so "A .ddf" goes where "A.ddf" went: it must be
// refused, not replace the first one's output, and every line must name the folder the run
// really writes. A full-width blank is no blank to the check: "A　" is a folder of its own.
TEST_F(BatchCommandTest, SurveysGoingToOneFolderAfterTheCheckAreNotMixed) {
  // After trimming, "A .ddf" maps to folder A, which A.ddf has already taken.
  test::WriteBytes(Host("IN2/A .ddf"), SjisLines(kSurveyC));
  // These bytes are the UTF-8 form of the full-width blank, which the check keeps.
  test::WriteBytes(Host("IN3/A\xE3\x80\x80.ddf"), SjisLines(kSurveyC));
  test::WriteBytes(Host("IN4/a.ddf"), SjisLines(kSurveyC));
  // "D .ddf" is not refused: no earlier survey took D, and every line names the trimmed folder D
  // that is really written.
  test::WriteBytes(Host("IN/D .ddf"), SjisLines(kSurveyC));
  EXPECT_EQ(
      Batch({"--into", "D:\\OUT", "--patdat", "D:\\PATDAT", "D:\\IN\\A.ddf", "D:\\IN2\\A .ddf",
             "D:\\IN3\\A\xE3\x80\x80.ddf", "D:\\IN4\\a.ddf", "D:\\IN\\D .ddf"}),
      kExitRefused);
  const std::string out = out_.str();
  const std::string summary = out.substr(out.find("\n\n") + 2);
  constexpr char kTaken[] = "フォルダ名「A」の調査がこのバッチで先に変換されています。\n";
  EXPECT_EQ(summary, std::string("変換完了 3 件、中止 2 件、失敗 0 件\n"
                                 "  変換完了: D:\\IN\\A.ddf -> D:\\OUT\\A\\\n"
                                 "  中止: D:\\IN2\\A .ddf -> D:\\OUT\\A\\: ") +
                         kTaken +
                         "  変換完了: D:\\IN3\\A\xE3\x80\x80.ddf -> D:\\OUT\\A\xE3\x80\x80\\\n" +
                         "  中止: D:\\IN4\\a.ddf -> D:\\OUT\\a\\: フォルダ名「a」の調査がこの"
                         "バッチで先に変換されています。\n"
                         "  変換完了: D:\\IN\\D .ddf -> D:\\OUT\\D\\\n");
  // A's output is A's: two layers, where the others have one.
  const std::string x1 = test::ReadBytes(Host("OUT/A/X1.TXT"));
  // Two newlines mean two layers, so X1.TXT still holds A's own survey and not one of the later
  // one-layer ones.
  EXPECT_EQ(std::count(x1.begin(), x1.end(), '\n'), 2) << x1;
  // Only three folders exist: A, A with the full-width blank, and D.
  EXPECT_EQ(std::distance(fs::directory_iterator(Host("OUT")), fs::directory_iterator()), 3);
  EXPECT_TRUE(fs::exists(Host("OUT/D/X1.TXT")));

  // A survey kept where its own folder's X1.TXT goes is refused as a single run refuses it.
  test::WriteBytes(Host("OUT/X1/x1.txt"), SjisLines(kSurveyC));
  EXPECT_EQ(Batch({"--into", "D:\\OUT", "--patdat", "D:\\PATDAT", "D:\\OUT\\X1\\x1.txt"}),
            kExitRefused);
  EXPECT_THAT(out_.str(), HasSubstr("中止: D:\\OUT\\X1\\x1.txt -> D:\\OUT\\x1\\: "
                                    "D:\\OUT\\x1\\X1.TXT 変換で書き出すこのファイルは変換元"));
  // The refusal leaves the source byte for byte as it was.
  EXPECT_EQ(test::ReadBytes(Host("OUT/X1/x1.txt")), SjisLines(kSurveyC));
}

// Usage errors and a bad destination root or pattern folder stop the whole run before any survey
// is converted.
TEST_F(BatchCommandTest, UsageAndADestinationRootTheCheckRefuses) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {{"--patdat", "D:\\PATDAT", "D:\\IN\\A.ddf"}, kExitUsage, "--into"},
      {{"--into", "D:\\OUT", "--patdat", "D:\\PATDAT"}, kExitUsage, "--into"},
      {{"--into"}, kExitUsage, "--into には値を指定してください。"},
      {{"--yes", "--into", "D:\\OUT", "D:\\IN\\A.ddf"}, kExitUsage, "不明なオプション: --yes"},
      {{"--into", "D:\\A B", "--patdat", "D:\\PATDAT", "D:\\IN\\A.ddf"},
       kExitRefused,
       "[D:\\A B] 指定されたパスは正しくありません。"},
      {{"--into", "OUT", "--patdat", "D:\\PATDAT", "D:\\IN\\A.ddf"},
       kExitRefused,
       "規定値のドライブ名が正しくありません。"},
      {{"--into", "D:\\OUT", "--patdat", "D:\\NONE", "D:\\IN\\A.ddf"},
       kExitRefused,
       "パターンフォルダ D:\\NONE がありません。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Batch(c.args), c.status) << c.err;
    EXPECT_THAT(err_.str(), HasSubstr(c.err));
  }
  // None of the refused runs made the destination folder.
  EXPECT_FALSE(fs::exists(Host("OUT")));

  std::istringstream in;
  // The "batch" word of the command line reaches the same command with the same result.
  EXPECT_EQ(RunCli({"batch", "--into", "D:\\OUT", "--patdat", "D:\\PATDAT", "D:\\IN\\A.ddf"}, in,
                   out_, err_, false),
            kExitConverted);
  EXPECT_TRUE(fs::exists(Host("OUT/A/X1.TXT")));
}

}  // namespace
}  // namespace m2v::cli

namespace m2v::cli {
namespace {

// With --log, each converted survey also gets a drawn log beside its text outputs, and the list of
// files written includes it.
TEST_F(BatchCommandTest, LogDrawsEachConvertedSurveyBesideItsOutputsWithTheCodesItGot) {
  SheetEncoders encoders;
  std::vector<std::size_t> pages;
  // This PDF encoder records the page count of each sheet and returns the texts of the first page,
  // one per line. The written file can then be searched for a soil name followed by its code.
  encoders.pdf = [&](const std::vector<convert::SheetPage>& sheet) {
    pages.push_back(sheet.size());
    std::string texts;
    for (const convert::Shape& shape : sheet.front().shapes) {
      if (const auto* t = std::get_if<convert::TextShape>(&shape))
        texts += text::Utf16ToUtf8(t->text) + "\n";
    }
    return texts;
  };
  out_.str("");
  err_.str("");
  EXPECT_EQ(RunBatch({"--into", "D:\\OUT", "--patdat", "D:\\PATDAT", "--log", "D:\\IN\\A.ddf",
                      "D:\\IN\\B.ddf"},
                     out_, err_, encoders),
            kExitRefused);
  // The log is listed after X5.TXT and after the learned-name line.
  EXPECT_THAT(out_.str(),
              HasSubstr("D:\\OUT\\A\\X5.TXT\n土質名を学習: 2006 泥炭（新しいユーザーコード）\n"
                        "D:\\OUT\\A\\柱状図.pdf\n"));
  EXPECT_THAT(test::ReadBytes(Host("OUT/A/柱状図.pdf")), HasSubstr("泥炭\n2006\n"));
  // Only one sheet was drawn, with one page, because B was refused.
  EXPECT_EQ(pages, std::vector<std::size_t>{1});
  EXPECT_FALSE(fs::exists(Host("OUT/B/柱状図.pdf")));

  // Without a PDF writer the log is SVG.
  EXPECT_EQ(Batch({"--into", "D:\\SVG", "--patdat", "D:\\PATDAT", "--log", "D:\\IN\\C.ddf"}),
            kExitConverted);
  EXPECT_THAT(test::ReadBytes(Host("SVG/C/柱状図.svg")), HasSubstr(">2006</text>"));
}

}  // namespace
}  // namespace m2v::cli
