// The borehole log of the stress survey (10,000 layers, 10,000 tests): read and drawn, then
// written as SVG, and as PDF through Qt. The goal for the whole PDF is under a second.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <filesystem>
#include <string>

#include "convert/borehole_log.h"
#include "convert/log_sheet.h"
#include "convert/svg_writer.h"
#include "paint/sheet_painter.h"
#include "survey_maker.h"

namespace fs = std::filesystem;

namespace m2v::bench {
namespace {

// Drive-form paths: main links D: to the scratch folder root/d, where the stress survey and its
// pattern folder are made.
constexpr char16_t kSurvey[] = u"D:\\stress\\survey.ddf";
constexpr char16_t kPatdat[] = u"D:\\stress\\PATDAT\\";

// Reads and parses the survey on every call, so each iteration below times the reading as well as
// the drawing. Throws when the reading gives no log.
convert::BoreholeLog StressLog() {
  convert::LogReading reading = convert::ReadBoreholeLogFile(kSurvey, kPatdat);
  if (!reading.log) throw std::runtime_error("the stress survey has no log");
  return *reading.log;
}

void BM_LogSheet(benchmark::State& state) {
  std::size_t shapes = 0;
  for (auto _ : state) {
    // An empty brace list takes the default sheet options; only the first page's shapes are
    // counted.
    const std::vector<convert::SheetPage> pages = convert::BuildLogSheet(StressLog(), {});
    shapes = pages.front().shapes.size();
  }
  state.SetLabel("read and drawn, " + std::to_string(shapes) + " shapes");
}
BENCHMARK(BM_LogSheet)->Unit(benchmark::kMillisecond);

void BM_LogSvg(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = convert::SheetSvg(convert::BuildLogSheet(StressLog(), {}).front()).size();
  }
  // Integer division, so 1,500 bytes show as "1 KiB".
  state.SetLabel(std::to_string(bytes / 1024) + " KiB");
}
BENCHMARK(BM_LogSvg)->Unit(benchmark::kMillisecond);

void BM_LogPdf(benchmark::State& state) {
  std::size_t bytes = 0, pages = 0;
  for (auto _ : state) {
    const std::vector<convert::SheetPage> sheet =
        convert::BuildLogSheet(StressLog(), {100, false, true, 420});
    pages = sheet.size();
    // pages and bytes keep the last iteration's values for the label.
    bytes = paint::SheetPdf(sheet).size();
  }
  state.SetLabel(std::to_string(pages) + " pages, " + std::to_string(bytes / 1024) + " KiB");
}
BENCHMARK(BM_LogPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace m2v::bench

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "m2vlogbench_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  fs::create_directories(root / "sys" / "dosdevices");
  fs::create_directories(root / "d");
  // MIRTA2VESK_SYSDIR must point at sys, whose dosdevices/d: links to root/d, before any
  // drive-form path is read.
  fs::create_directory_symlink(root / "d", root / "sys" / "dosdevices" / "d:");
  setenv("MIRTA2VESK_SYSDIR", (root / "sys").c_str(), 1);
  // Made once before any benchmark runs, because StressLog reads it on every iteration.
  m2v::bench::MakeSurvey(m2v::bench::StressShape(), root / "d" / "stress" / "survey.ddf",
                         root / "d" / "stress" / "PATDAT");
  // The offscreen platform lets Qt paint the PDF without a display; a value that is already set is
  // kept.
  if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);

  int status = 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    status = 1;
  } else {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::error_code ec;
  // The error_code form does not throw, so a failed clean-up leaves the exit status unchanged.
  fs::remove_all(root, ec);
  return status;
}
