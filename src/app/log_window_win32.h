#pragma once

// The log view of the Windows window: the survey's borehole log painted with GDI+ in a
// window of its own, scrollable (bars, wheel) and zoomable (buttons, Ctrl and the wheel),
// with 「保存」 to SVG or PNG. The window owns itself and goes when it is closed.

#include <windows.h>

#include <string>

#include "convert/borehole_log.h"
#include "convert/log_sheet.h"

namespace m2v::app {

inline constexpr wchar_t kLogWindowClass[] = L"Mirta2veskLog";

class Win32LogWindow {
 public:
  // Opens the window for the log, owned by `owner`. Returns its handle.
  static HWND Open(HINSTANCE instance, HWND owner, convert::BoreholeLog log);

  // Writes the log by the file's extension (.svg, .png); false when it cannot.
  bool SaveTo(const std::u16string& file) const;

 private:
  Win32LogWindow(convert::BoreholeLog log);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Layout();
  void SetZoom(double zoom);
  void Scroll(int bar, int code, int amount);
  void Paint();
  void Save();
  double PixelsPerMm() const;
  int BarHeight() const;

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  convert::BoreholeLog log_;
  convert::SheetPage page_;
  double zoom_ = 1;
  int x_ = 0, y_ = 0;  // scrolled, pixels
};

}  // namespace m2v::app
