// The sample's log drawn as SVG, PDF and PNG and rendered by the tools people view them with:
// the PDF by pdftoppm, the SVG by rsvg-convert. Each rendering must show the same sheet as
// Qt's PNG: the same size, and the same ink column by column where the pages hold the same.

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "convert/borehole_log.h"
#include "convert/log_sheet.h"
#include "convert/svg_writer.h"
#include "paint/sheet_painter.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "test_paths.h"

namespace m2v::paint {
namespace {

namespace fs = std::filesystem;
constexpr double kDpi = 100;

bool HasTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The mean darkness (0 white, 1 black) of a band of columns (mm) of the image, above
// `bottom` mm.
double Ink(const QImage& image, double left, double right, double bottom) {
  const double k = kDpi / 25.4;
  double dark = 0;
  long all = 0;
  const int y_end = std::min(image.height(), static_cast<int>(bottom * k));
  for (int y = 0; y < y_end; ++y) {
    for (int x = static_cast<int>(left * k); x < static_cast<int>(right * k); ++x) {
      ++all;
      dark += (255 - qGray(image.pixel(x, y))) / 255.0;
    }
  }
  return all == 0 ? 0 : dark / static_cast<double>(all);
}

class SheetRenderTest : public ::testing::Test {
 protected:
  SheetRenderTest() {
    const convert::LogReading reading =
        convert::ReadBoreholeLogFile(std::u16string(u"" M2V_SAMPLES_DIR) + u"/HOLE1.ddf",
                                     std::u16string(u"" M2V_SAMPLES_DIR) + u"/PATDAT/");
    EXPECT_TRUE(reading.log);
    if (reading.log) log_ = *reading.log;
  }
  test::TempDir dir_;
  convert::BoreholeLog log_;
};

TEST_F(SheetRenderTest, PdfSvgAndPngShowTheSameSheet) {
  if (!HasTool("pdftoppm") || !HasTool("rsvg-convert") || !HasTool("pdffonts")) {
    GTEST_SKIP() << "poppler-utils and librsvg2-bin are not installed (scripts/setup)";
  }
  const convert::SheetPage sheet = convert::BuildLogSheet(log_, {}).front();
  const std::vector<convert::SheetPage> pages = convert::BuildLogSheet(log_, {100, false, true});
  ASSERT_EQ(pages.size(), 2u);
  test::WriteBytes(dir_ / "log.svg", convert::SheetSvg(sheet));
  test::WriteBytes(dir_ / "log.pdf", SheetPdf(pages));
  test::WriteBytes(dir_ / "log.png", SheetPng(sheet, kDpi));
  const std::string d = std::to_string(static_cast<int>(kDpi));
  ASSERT_EQ(std::system(("pdftoppm -r " + d + " -png " + (dir_ / "log.pdf").string() + " " +
                         (dir_ / "pdf").string())
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("rsvg-convert -d " + d + " -p " + d + " -b white -o " +
                         (dir_ / "svg.png").string() + " " + (dir_ / "log.svg").string())
                            .c_str()),
            0);
  const QImage qt(QString::fromStdString((dir_ / "log.png").string()));
  const QImage svg(QString::fromStdString((dir_ / "svg.png").string()));
  const QImage pdf1(QString::fromStdString((dir_ / "pdf-1.png").string()));
  const QImage pdf2(QString::fromStdString((dir_ / "pdf-2.png").string()));
  ASSERT_FALSE(qt.isNull() || svg.isNull() || pdf1.isNull() || pdf2.isNull());
  EXPECT_NEAR(svg.width(), qt.width(), 1);
  EXPECT_NEAR(svg.height(), qt.height(), 1);
  const double k = kDpi / 25.4;
  EXPECT_NEAR(pdf1.width(), pages[0].width * k, 1.5);
  EXPECT_NEAR(pdf1.height(), pages[0].height * k, 1.5);

  // Column by column, from the top to the first page's last depth, the ink agrees (the
  // page stands in the middle of an A3 sheet's width: each by its own columns).
  EXPECT_NEAR(pages[0].width, 297, 1e-9);
  const double bottom = sheet.DepthY(pages[0].last_depth);
  ASSERT_EQ(sheet.columns.size(), pages[0].columns.size());
  for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
    const convert::SheetColumn& column = sheet.columns[c];
    const convert::SheetColumn& on_page = pages[0].columns[c];
    SCOPED_TRACE(c);
    EXPECT_EQ(on_page.name, column.name);
    const double ink_qt = Ink(qt, column.left, column.right, bottom);
    EXPECT_GT(ink_qt, 0.005) << "the column is drawn";
    // Qt draws hair lines and small text a whole pixel wide where librsvg shades them.
    EXPECT_NEAR(Ink(svg, column.left, column.right, bottom), ink_qt, 0.5 * ink_qt);
    EXPECT_NEAR(Ink(pdf1, on_page.left, on_page.right, bottom), ink_qt, 0.15 * ink_qt);
  }
  EXPECT_GT(Ink(pdf2, 10, pages[1].width - 10, pages[1].DepthY(pages[1].last_depth)), 0.005);

  // The Japanese font travels inside the PDF.
  const std::string fonts = Output("pdffonts " + (dir_ / "log.pdf").string());
  EXPECT_NE(fonts.find("IPAGothic"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("yes"), std::string::npos) << fonts;
}

}  // namespace
}  // namespace m2v::paint

int main(int argc, char** argv) {
  // No display: test discovery runs this too.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
