/*
 * Tests the log command, reached through RunCli with "log" put first, which draws a survey's
 * borehole sheet to a file chosen by its extension. SVG is written directly, while PDF and PNG go
 * to the SheetEncoders passed in. Expected SVG bytes are rebuilt by reading the survey with
 * ReadBoreholeLogFile and rendering the first page of BuildLogSheet. The tests also check that the
 * soil tables stay unchanged and that usage mistakes and refused surveys leave no output file.
 */
#include "cli/log_command.h"

#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli.h"
#include "convert/borehole_log.h"
#include "convert/svg_writer.h"
#include "support/pattern_folder.h"
#include "test_paths.h"

namespace m2v::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class LogCommandTest : public ::testing::Test, public test::PatternFolderFixture {
 protected:
  // Uses the sample HOLE1.ddf and sample PATDAT instead of the full_run data.
  LogCommandTest() {
    fs::create_directories(Host("IN"));
    fs::copy_file(fs::path(M2V_SAMPLES_DIR) / "HOLE1.ddf", Host("IN/HOLE1.ddf"));
    fs::copy(fs::path(M2V_SAMPLES_DIR) / "PATDAT", Host("PATDAT"));
  }

  // An empty SheetEncoders is the default, which leaves only SVG available.
  int Log(std::vector<std::string> args, const SheetEncoders& encoders = {}) {
    args.insert(args.begin(), "log");
    std::istringstream in;
    out_.str("");
    err_.str("");
    return RunCli(args, in, out_, err_, false, encoders);
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(LogCommandTest, WritesTheSheetAsSvgAndLeavesTheTablesAlone) {
  const std::string soil = TableBytes("KISHITU.TXT"), user = TableBytes("XKISHITU.TXT");
  ASSERT_EQ(Log({"--patdat", "D:\\PATDAT", "D:\\IN\\HOLE1.ddf", "D:\\HOLE1.svg"}), kExitConverted)
      << err_.str();
  const convert::LogReading reading = convert::ReadBoreholeLogFile(At(u"IN\\HOLE1.ddf"), patdat);
  ASSERT_TRUE(reading.log);
  // Only the first page of the sheet goes into the SVG, and default options match a run without
  // --scale or --mono.
  EXPECT_EQ(test::ReadBytes(Host("HOLE1.svg")),
            convert::SheetSvg(convert::BuildLogSheet(*reading.log, {}).front()));
  EXPECT_EQ(TableBytes("KISHITU.TXT"), soil);
  EXPECT_EQ(TableBytes("XKISHITU.TXT"), user);
  EXPECT_FALSE(fs::exists(Marker()));

  ASSERT_EQ(Log({"--patdat", "D:\\PATDAT", "--scale", "200", "--mono", "D:\\IN\\HOLE1.ddf",
                 "D:\\MONO.SVG"}),
            kExitConverted);
  // --scale 200 and --mono match the options {200, true}.
  EXPECT_EQ(test::ReadBytes(Host("MONO.SVG")),
            convert::SheetSvg(convert::BuildLogSheet(*reading.log, {200, true}).front()));
}

TEST_F(LogCommandTest, HandsPdfAndPngToTheEncodersWithPagesForPdf) {
  SheetEncoders encoders;
  std::size_t pdf_pages = 0;
  // The PDF encoder receives every page and the PNG encoder a single page; the bytes each returns
  // become the file.
  encoders.pdf = [&](const std::vector<convert::SheetPage>& pages) {
    pdf_pages = pages.size();
    return std::string("%PDF");
  };
  encoders.png = [](const convert::SheetPage&) { return std::string("PNG"); };
  ASSERT_EQ(Log({"--patdat", "D:\\PATDAT", "D:\\IN\\HOLE1.ddf", "D:\\H.pdf"}, encoders),
            kExitConverted);
  EXPECT_EQ(test::ReadBytes(Host("H.pdf")), "%PDF");
  EXPECT_EQ(pdf_pages, 2u) << "31.45 m at 1:100 fill more than one A3 page";
  // The extension matches regardless of case.
  ASSERT_EQ(Log({"--patdat", "D:\\PATDAT", "D:\\IN\\HOLE1.ddf", "D:\\H.Png"}, encoders),
            kExitConverted);
  EXPECT_EQ(test::ReadBytes(Host("H.Png")), "PNG");
}

TEST_F(LogCommandTest, UsageErrorsWriteNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--patdat", "D:\\PATDAT", "D:\\IN\\HOLE1.ddf"},
      {"--patdat", "D:\\PATDAT", "D:\\IN\\HOLE1.ddf", "D:\\OUT.txt"},
      {"--patdat", "D:\\PATDAT", "D:\\IN\\HOLE1.ddf", "D:\\OUT"},
      {"--patdat", "D:\\PATDAT", "--scale", "0", "D:\\IN\\HOLE1.ddf", "D:\\OUT.svg"},
      {"--patdat", "D:\\PATDAT", "--scale", "1:100", "D:\\IN\\HOLE1.ddf", "D:\\OUT.svg"},
      {"--patdat", "D:\\PATDAT", "--scale", "5001", "D:\\IN\\HOLE1.ddf", "D:\\OUT.svg"},
      {"--patdat", "D:\\PATDAT", "--colour", "D:\\IN\\HOLE1.ddf", "D:\\OUT.svg"},
      // No encoder: this edition writes SVG alone.
      {"--patdat", "D:\\PATDAT", "D:\\IN\\HOLE1.ddf", "D:\\OUT.pdf"},
      {"--patdat", "D:\\PATDAT", "D:\\IN\\HOLE1.ddf", "D:\\OUT.png"},
  };
  // Each case is a usage error with a message. The cases are no destination, an unknown extension
  // or none, a scale of 0, "1:100" or 5001, an unknown option, and PDF or PNG with no encoder.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Log(cases[i]), kExitUsage) << i;
    EXPECT_FALSE(err_.str().empty()) << i;
  }
  for (const char* name : {"OUT.txt", "OUT", "OUT.svg", "OUT.pdf", "OUT.png"}) {
    EXPECT_FALSE(fs::exists(Host(name))) << name;
  }
}

TEST_F(LogCommandTest, RefusesASurveyTheChecksRefuse) {
  // "$A 2" announces two records but only two body lines follow, which the checks report as an
  // error.
  test::WriteBytes(Host("IN/BAD.ddf"), "$A 2\r\n1.00\r\n\x81\r\n");
  EXPECT_EQ(Log({"--patdat", "D:\\PATDAT", "D:\\IN\\BAD.ddf", "D:\\BAD.svg"}), kExitRefused);
  EXPECT_THAT(err_.str(), HasSubstr("エラー"));
  // A missing survey is refused with its own message, and neither refusal leaves an output file.
  EXPECT_EQ(Log({"--patdat", "D:\\PATDAT", "D:\\IN\\NONE.ddf", "D:\\NONE.svg"}), kExitRefused);
  EXPECT_THAT(err_.str(), HasSubstr("変換元ファイルがありません。"));
  EXPECT_FALSE(fs::exists(Host("BAD.svg")));
  EXPECT_FALSE(fs::exists(Host("NONE.svg")));
}

}  // namespace
}  // namespace m2v::cli
