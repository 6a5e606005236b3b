#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <string_view>

#include "cli/console_stream_buf.h"
#include "text/utf.h"
#else
#include <unistd.h>
#endif

#ifdef M2V_HAS_GDI_PAINT
#include "paint/sheet_painter_gdi.h"
#endif

#ifdef M2V_PAINT_MODULE_FOLDER
#include "cli/paint_loader.h"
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

// A console is handed UTF-16, which it shows whatever its code page; a pipe or a file gets
// the messages' own UTF-8 bytes. The stream is given its own buffer back before this one
// goes.
class ConsoleOutput {
 public:
  ConsoleOutput(std::ostream& stream, DWORD handle_id)
      : stream_(stream),
        handle_(GetStdHandle(handle_id)),
        buf_([this](std::u16string_view text) { return Write(text); }),
        previous_(IsConsole(handle_) ? stream.rdbuf(&buf_) : nullptr) {}
  ~ConsoleOutput() {
    if (previous_ == nullptr) return;
    stream_.flush();
    stream_.rdbuf(previous_);
  }
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

 private:
  static bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
  }
  bool Write(std::u16string_view text) {
    while (!text.empty()) {
      DWORD written = 0;
      const auto count = static_cast<DWORD>(std::min<std::size_t>(text.size(), 8192));
      if (!WriteConsoleW(handle_, text.data(), count, &written, nullptr) || written == 0) {
        return false;
      }
      text.remove_prefix(written);
    }
    return true;
  }

  std::ostream& stream_;
  HANDLE handle_;
  m2v::cli::ConsoleStreamBuf buf_;
  std::streambuf* previous_;
};
#else
bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }
#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  const ConsoleOutput console_out(std::cout, STD_OUTPUT_HANDLE);
  const ConsoleOutput console_err(std::cerr, STD_ERROR_HANDLE);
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
#ifdef M2V_PAINT_MODULE_FOLDER
  m2v::cli::PaintLoader paint(argc, argv, M2V_PAINT_MODULE_FOLDER);
  encoders = paint.Encoders();
#endif
  return m2v::cli::RunCli(args, std::cin, std::cout, std::cerr, InputIsTerminal(), encoders);
}
