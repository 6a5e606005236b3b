/*
 * Shows a survey's borehole log in a plain Win32 window. The window object builds one sheet page
 * from the log with default options and draws it at a zoom, with its own scroll offsets. Open
 * registers the window class once and creates the window, passing the object as creation data.
 * WindowProc ties the object to the window and deletes it on WM_NCDESTROY, so the window owns it.
 * Handle sends button, scroll, wheel, size, paint and DPI messages to SetZoom, Scroll, Paint,
 * Layout and Save. SetZoom sets the scroll ranges that Scroll and Paint rely on.
 */
#include "app/log_window_win32.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cmath>

#include "convert/svg_writer.h"
#include "paint/sheet_painter_gdi.h"
#include "platform/platform.h"

namespace m2v::app {
namespace {

// Control IDs of the three buttons: 201, 202, 203, as WM_COMMAND reports them.
enum : int { kSave = 201, kZoomOut, kZoomIn };
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 6;

// Widens each UTF-16 unit to a wchar_t, which matches one to one on Windows.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

Win32LogWindow::Win32LogWindow(convert::BoreholeLog log) : log_(std::move(log)) {
  // The page is built once here, with default options. Zoom and scrolling only change how it is
  // drawn.
  page_ = convert::BuildLogSheet(log_, {}).front();
}

HWND Win32LogWindow::Open(HINSTANCE instance, HWND owner, convert::BoreholeLog log) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // Registers the class only the first time, so later logs reuse it.
  if (!GetClassInfoExW(instance, kLogWindowClass, &window_class)) {
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Win32LogWindow::WindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
    window_class.lpszClassName = kLogWindowClass;
    RegisterClassExW(&window_class);
  }
  auto* self = new Win32LogWindow(std::move(log));
  const std::wstring title = L"柱状図 - " + Wide(self->log_.file_name);
  HWND hwnd =
      CreateWindowExW(0, kLogWindowClass, title.c_str(),
                      WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN,
                      CW_USEDEFAULT, CW_USEDEFAULT, 1000, 760, owner, nullptr, instance, self);
  if (hwnd == nullptr) {
    delete self;
    return nullptr;
  }
  for (const auto& [id, caption] :
       {std::pair{kSave, L"保存"}, std::pair{kZoomOut, L"縮小"}, std::pair{kZoomIn, L"拡大"}}) {
    // The buttons start with zero size. Layout gives them their place and font.
    CreateWindowExW(0, WC_BUTTONW, caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, hwnd,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  }
  self->Layout();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  return hwnd;
}

double Win32LogWindow::PixelsPerMm() const { return zoom_ * GetDpiForWindow(hwnd_) / 25.4; }

int Win32LogWindow::BarHeight() const {
  // The button strip is 26 + 2 × 6 = 38 pixels at 96 dpi, and MulDiv(38, 144, 96) = 57 at 144 dpi.
  return MulDiv(kButtonHeight + 2 * kMargin, static_cast<int>(GetDpiForWindow(hwnd_)), 96);
}

void Win32LogWindow::Layout() {
  const UINT dpi = GetDpiForWindow(hwnd_);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
  if (font_ != nullptr) DeleteObject(font_);
  // The message font for the window's current DPI. The earlier font is deleted first, since Layout
  // runs again on each DPI change.
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  const int scaled_margin = MulDiv(kMargin, static_cast<int>(dpi), 96);
  int x = scaled_margin;
  for (const int id : {kSave, kZoomOut, kZoomIn}) {
    HWND button = GetDlgItem(hwnd_, id);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetWindowPos(button, nullptr, x, scaled_margin, MulDiv(kButtonWidth, static_cast<int>(dpi), 96),
                 MulDiv(kButtonHeight, static_cast<int>(dpi), 96), SWP_NOZORDER | SWP_NOACTIVATE);
    // After 保存 the gap is three margins, after the others one. At 96 dpi the buttons sit at x = 6,
    // 96 and 174.
    x += MulDiv(kButtonWidth + (id == kSave ? 3 * kMargin : kMargin), static_cast<int>(dpi), 96);
  }
  // Resets the scroll ranges, because the strip's height and the pixels per millimetre both follow
  // the DPI.
  SetZoom(zoom_);
}

void Win32LogWindow::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.25, 8.0);
  RECT client;
  GetClientRect(hwnd_, &client);
  // The view excludes the button strip at the top, which Paint keeps for the buttons.
  const int view_w = client.right, view_h = client.bottom - BarHeight();
  const int sheet_w = static_cast<int>(std::ceil(page_.width * PixelsPerMm()));
  const int sheet_h = static_cast<int>(std::ceil(page_.height * PixelsPerMm()));
  // Offsets are clamped so that a smaller sheet or a larger window never leaves blank space past
  // the sheet's end. When the whole sheet fits, the offset is 0.
  x_ = std::clamp(x_, 0, std::max(0, sheet_w - view_w));
  y_ = std::clamp(y_, 0, std::max(0, sheet_h - view_h));
  // A range of 0 to sheet_w − 1 with a page of view_w lets the bar reach sheet_w − view_w, the
  // same limit as the clamp above.
  SCROLLINFO info{sizeof info, SIF_ALL, 0, sheet_w - 1, static_cast<UINT>(std::max(view_w, 1)),
                  x_,          0};
  SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
  info = {sizeof info, SIF_ALL, 0, sheet_h - 1, static_cast<UINT>(std::max(view_h, 1)), y_, 0};
  SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32LogWindow::Scroll(int bar, int code, int amount) {
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd_, bar, &info);
  int at = info.nPos;
  // One line step is 40 pixels at 96 dpi, scaled with the DPI.
  const int line = MulDiv(40, static_cast<int>(GetDpiForWindow(hwnd_)), 96);
  switch (code) {
    case SB_LINEUP:
      at -= line;
      break;
    case SB_LINEDOWN:
      at += line;
      break;
    case SB_PAGEUP:
      at -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      at += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      at = info.nTrackPos;
      break;
    // The wheel path is not a scroll bar code. Handle passes −1 with a pixel amount.
    case -1:  // the wheel
      at += amount;
      break;
    default:
      break;
  }
  // The largest position is nMax − nPage + 1. A 2000-pixel sheet in a 700-pixel view gives 1999 −
  // 700 + 1 = 1300.
  at = std::clamp(at, 0, std::max(0, info.nMax - static_cast<int>(info.nPage) + 1));
  (bar == SB_HORZ ? x_ : y_) = at;
  info.fMask = SIF_POS;
  info.nPos = at;
  SetScrollInfo(hwnd_, bar, &info, TRUE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32LogWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  const int top = BarHeight();
  // Painted off screen first, so that scrolling does not flicker.
  HDC memory = CreateCompatibleDC(dc);
  // At least one row high, so a window no taller than the strip still gets a bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, std::max(1L, client.bottom - top));
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT area{0, 0, client.right, client.bottom - top};
  FillRect(memory, &area, GetSysColorBrush(COLOR_APPWORKSPACE));
  const double k = PixelsPerMm();
  RECT sheet{-x_, -y_, static_cast<LONG>(page_.width * k) - x_,
             static_cast<LONG>(page_.height * k) - y_};
  FillRect(memory, &sheet, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  paint::PaintSheetGdi(memory, page_, k, -x_, -y_);
  // The sheet is drawn below the strip, and the strip is then filled over its own area only.
  BitBlt(dc, 0, top, client.right, client.bottom - top, memory, 0, 0, SRCCOPY);
  RECT bar{0, 0, client.right, top};
  FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(hwnd_, &ps);
}

bool Win32LogWindow::SaveTo(const std::u16string& file) const {
  // The text after the last dot, with ASCII letters lowercased: "LOG.PNG" gives "png".
  std::u16string suffix = file.substr(file.find_last_of(u'.') + 1);
  for (char16_t& c : suffix) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
  }
  std::string bytes;
  if (suffix == u"svg") {
    bytes = convert::SheetSvg(page_);
  } else if (suffix == u"png") {
    bytes = paint::SheetPngGdi(page_);
  }
  // An empty result means the extension named neither SVG nor PNG, and nothing is written.
  if (bytes.empty()) return false;
  return platform::WriteReplacing(file, file + u".m2vtmp", bytes, /*durable=*/false);
}

void Win32LogWindow::Save() {
  std::wstring name = Wide(log_.file_name);
  // The suggested name swaps the last extension for ".png". Without a dot, substr keeps the whole
  // name.
  name = name.substr(0, name.find_last_of(L'.')) + L".png";
  // The dialog writes its answer into this buffer, so it needs room for a long path.
  name.resize(MAX_PATH * 4);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFilter = L"PNG (*.png)\0*.png\0SVG (*.svg)\0*.svg\0";
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrDefExt = L"png";
  // OFN_NOCHANGEDIR keeps the process's current directory as it was before the dialog.
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&dialog)) return;
  // c_str cuts the buffer at the dialog's terminating zero.
  const std::wstring chosen = name.c_str();
  if (!SaveTo(std::u16string(chosen.begin(), chosen.end()))) {
    const std::wstring text = chosen + L"\n保存できません。";
    MessageBoxW(hwnd_, text.c_str(), L"柱状図", MB_OK | MB_ICONEXCLAMATION);
  }
}

LRESULT CALLBACK Win32LogWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<Win32LogWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32LogWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages sent before WM_NCCREATE have no object yet and get the default handling.
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (self->font_ != nullptr) DeleteObject(self->font_);
    // The window owns the object. Once the window is gone, nothing may use this pointer.
    delete self;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->Handle(message, wparam, lparam);
}

LRESULT Win32LogWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        if (LOWORD(wparam) == kSave) Save();
        if (LOWORD(wparam) == kZoomIn) SetZoom(zoom_ * 1.25);
        if (LOWORD(wparam) == kZoomOut) SetZoom(zoom_ / 1.25);
      }
      return 0;
    case WM_SIZE:
      SetZoom(zoom_);
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wparam), 0);
      return 0;
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wparam);
      if (GET_KEYSTATE_WPARAM(wparam) & MK_CONTROL) {
        SetZoom(delta > 0 ? zoom_ * 1.25 : zoom_ / 1.25);
      } else {
        // WHEEL_DELTA is 120, so one notch up (delta 120) scrolls up 120 pixels, and a notch down
        // scrolls down as much.
        Scroll(SB_VERT, -1, -MulDiv(delta, 120, WHEEL_DELTA));
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so skipping the erase avoids flicker.
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DPICHANGED: {
      Layout();
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      // Moving to the suggested rectangle sends WM_SIZE, which calls SetZoom again for the new
      // size.
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace m2v::app
