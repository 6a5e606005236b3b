#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include "text/utf.h"
#else
#include <unistd.h>
#endif

#ifdef M2V_HAS_GDI_PAINT
#include "paint/sheet_painter_gdi.h"
#endif

#ifdef M2V_HAS_PAINT
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "paint/sheet_painter.h"
#endif

namespace {

#ifdef _WIN32
// argv holds the arguments in the ANSI code page, which cannot carry a Japanese path on
// most machines; the wide command line holds them whole.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    const std::wstring arg = wide[i];
    args.push_back(m2v::text::Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
  }
  LocalFree(wide);
  return args;
}

// _isatty also says yes for the NUL device.
bool InputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// The messages are UTF-8: a console shows them right only in that code page. The console
// outlives the program, so its code page is given back.
class Utf8Console {
 public:
  Utf8Console() : previous_(GetConsoleOutputCP()) { SetConsoleOutputCP(CP_UTF8); }
  ~Utf8Console() { SetConsoleOutputCP(previous_); }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  UINT previous_;
};
#else
bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }
#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  const Utf8Console console;
  const std::vector<std::string> args = Arguments();
#else
  const std::vector<std::string> args(argv + 1, argv + argc);
#endif
  m2v::cli::SheetEncoders encoders;
#ifdef M2V_HAS_GDI_PAINT
  // PNG through GDI+; PDF is the Linux edition's.
  std::unique_ptr<m2v::paint::GdiPlusSession> gdi;
  encoders.png = [&](const m2v::convert::SheetPage& page) {
    if (!gdi) gdi = std::make_unique<m2v::paint::GdiPlusSession>();
    return m2v::paint::SheetPngGdi(page);
  };
#endif
#ifdef M2V_HAS_PAINT
  // Qt's fonts need an application object; made only when a PDF or PNG is drawn, and
  // without a display.
  std::unique_ptr<QGuiApplication> application;
  auto with_fonts = [&] {
    if (application) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application = std::make_unique<QGuiApplication>(argc, argv);
  };
  encoders.pdf = [&](const std::vector<m2v::convert::SheetPage>& pages) {
    with_fonts();
    return m2v::paint::SheetPdf(pages);
  };
  encoders.png = [&](const m2v::convert::SheetPage& page) {
    with_fonts();
    return m2v::paint::SheetPng(page);
  };
#endif
  return m2v::cli::RunCli(args, std::cin, std::cout, std::cerr, InputIsTerminal(), encoders);
}
