/*
 * Builds the single Win32 window from a fixed table of controls, scales every twip value by the
 * window's DPI, and turns Windows messages into calls on FormLogic, which drives the window back
 * through the FormView methods near the end. The constructor registers the class, creates the
 * window, then creates and lays out the controls; WindowProc stores the object pointer during
 * WM_NCCREATE so that later messages reach Handle. Run pumps messages until WM_DESTROY posts the
 * quit. The folder lists are owner-drawn from dir1_rows_ and dir2_rows_, copies of the rows
 * ShowFolders last received, so list positions and row indices must stay in step. The file list is
 * subclassed so that its right-click menu and a repeated click on the same file also reach the
 * form.
 */
#include "app/form1_win32.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>

#include "app/log_window_win32.h"

namespace m2v::app {
namespace {

// The one background colour: the window class brush, and the colour Handle returns for labels,
// frames and button corners.
constexpr COLORREF kGrey = RGB(192, 192, 192);
// The client area as designed, in twips.
constexpr int kClientWidth = 9090;
constexpr int kClientHeight = 6495;
// Twips are 1/1440 inch, so Scale turns them into pixels through the window's DPI.
constexpr int kTwipsPerInch = 1440;
constexpr int kIndentTwips = 120;  // one level of a folder list
// A drop-down list is as tall as its open list; the closed part is the designed height.
constexpr int kDropDownRows = 8;

// Frames are button-class group boxes and take no tab stop.
constexpr DWORD kFrameStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX;
// Owner-drawn with a fixed row height so DrawFolderRow can paint the glyph and indent;
// LBS_HASSTRINGS keeps each row's text in the list too, and LBS_NOINTEGRALHEIGHT lets the list
// keep its designed height exactly.
constexpr DWORD kFolderListStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP |
                                   WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                                   LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
// CBS_DROPDOWNLIST allows choosing only from the list, with no typing, and there is no CBS_SORT,
// so items stay in the order they are added.
constexpr DWORD kDriveListStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// Unlike the folder lists, the file list is drawn by the system.
constexpr DWORD kFileListStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL |
                                 WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP;
constexpr DWORD kTextStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX;

// Every control in tab order, at its place in the window's client area (a frame's
// controls at the frame's place plus their own), in twips.
struct ControlPlace {
  // Also the control's dialog identifier, by which Control finds it again.
  int id;
  // The window class name handed to CreateWindowExW.
  const wchar_t* kind;
  DWORD style;
  const wchar_t* caption;
  // Place and size relative to the client area, in twips; for a drop-down list the height is that
  // of the closed part.
  int left, top, width, height;
};
// The order matters: CreateControls creates in this order, which becomes the tab order. Frame
// offsets are already summed, e.g. Dir1 at 240 + 2640 = 2880 twips from the left, 192 pixels at 96
// DPI.
constexpr std::array<ControlPlace, 15> kControls = {{
    {kFrame1, WC_BUTTONW, kFrameStyle, L"変換元ファイル名選択", 240, 1680, 5175, 2895},
    {kDir1, WC_LISTBOXW, kFolderListStyle, L"", 240 + 2640, 1680 + 420, 2415, 1530},
    {kDrive1, WC_COMBOBOXW, kDriveListStyle, L"", 240 + 2640, 1680 + 2220, 2415, 390},
    {kFile1, WC_LISTBOXW, kFileListStyle, L"", 240 + 120, 1680 + 420, 2415, 2190},
    {kFrame2, WC_BUTTONW, kFrameStyle, L"変換先フォルダ名選択", 5580, 1680, 3135, 2895},
    {kDir2, WC_LISTBOXW, kFolderListStyle, L"", 5580 + 180, 1680 + 420, 2595, 1530},
    {kDrive2, WC_COMBOBOXW, kDriveListStyle, L"", 5580 + 180, 1680 + 2220, 2595, 390},
    {kCommand1, WC_BUTTONW, kButtonStyle, L"実  行", 2520, 5580, 1935, 555},
    {kCommand2, WC_BUTTONW, kButtonStyle, L"終  了", 5160, 5580, 2055, 555},
    {kText1, WC_EDITW, kTextStyle, L"", 2400, 300, 6255, 405},
    {kLabel1, WC_STATICW, kLabelStyle, L"変換元ファイル名：", 240, 360, 2235, 315},
    {kLabel2, WC_STATICW, kLabelStyle, L"変換先フォルダ名：", 240, 960, 2235, 315},
    {kText2, WC_EDITW, kTextStyle, L"", 2400, 900, 6255, 405},
    {kFrame3, WC_BUTTONW, kFrameStyle, L"メッセージ", 240, 4740, 8475, 675},
    {kLabel3, WC_STATICW, kLabelStyle, L"", 240 + 180, 4740 + 240, 8175, 315},
}};

// Copies the UTF-16 units into a buffer owned by the caller and returns its C string; the pointer
// stays valid only until the buffer is next changed, so a loop reusing one buffer must use each
// pointer before the next call.
const wchar_t* Wide(std::u16string_view text, std::wstring& buffer) {
  buffer.assign(text.begin(), text.end());
  return buffer.c_str();
}

// Reads the length first, then the text into a buffer one unit longer for the terminator; the
// result is cut to the count GetWindowTextW actually copied, which is 0 for a window without text.
std::u16string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return {text.begin(), text.end()};
}

// Converts through a local buffer that lives until SetWindowTextW returns.
void SetText(HWND hwnd, std::u16string_view text) {
  std::wstring buffer;
  SetWindowTextW(hwnd, Wide(text, buffer));
}

// Reads item index from a list box, or from a combo box when combo is set; for an index with no
// item the length message returns an error below zero and the result is empty.
std::u16string ListText(HWND list, LRESULT index, bool combo) {
  const UINT length_message = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT text_message = combo ? CB_GETLBTEXT : LB_GETTEXT;
  const LRESULT length = SendMessageW(list, length_message, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, text_message, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  // Drops the terminator slot so the string ends where the text does.
  text.resize(static_cast<std::size_t>(length));
  return {text.begin(), text.end()};
}

// Maps the form's icon choice to message-box flags; kNone adds no icon flag and gives 0.
UINT BoxIconFlags(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kInformation:
      return MB_ICONINFORMATION;
    case BoxIcon::kExclamation:
      return MB_ICONEXCLAMATION;
    case BoxIcon::kQuestion:
      return MB_ICONQUESTION;
    case BoxIcon::kCritical:
      return MB_ICONERROR;
    case BoxIcon::kNone:
      break;
  }
  return 0;
}

}  // namespace

// FormLogic's constructor only keeps the view reference, so handing over *this before the window
// exists is enough.
Win32Form1::Win32Form1(HINSTANCE instance) : instance_(instance), form_(*this) {
  // The brush is owned here and deleted in the destructor, after the window that uses it.
  grey_ = CreateSolidBrush(kGrey);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &Win32Form1::WindowProc;
  window_class.hInstance = instance_;
  // Icon resource 1 of this module, used for the small icon as well.
  window_class.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  window_class.hIconSm = window_class.hIcon;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = grey_;
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);

  // A fixed-size window: a caption, a system menu and minimising, no resizing.
  // No WS_CLIPCHILDREN: the frames paint no inside of their own, the window's grey shows.
  constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // The wide copy of kCaption, kept alive across the CreateWindowExW call.
  std::wstring caption;
  // Zero width and height: Layout sets the real size once the DPI is known. The last argument,
  // this, comes back in WM_NCCREATE for WindowProc to store. WS_EX_ACCEPTFILES makes dropped files
  // arrive as WM_DROPFILES, and WS_EX_CONTROLPARENT lets the dialog manager walk through the child
  // controls.
  hwnd_ = CreateWindowExW(WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, kWindowClass,
                          Wide(kCaption, caption), style, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                          nullptr, nullptr, instance_, this);
  // Every twip value is scaled by this DPI until WM_DPICHANGED replaces it.
  dpi_ = GetDpiForWindow(hwnd_);
  // The controls must exist before Layout, which finds each by its id.
  CreateControls();
  Layout();
}

// hwnd_ is null once WM_DESTROY has run, so a window already closed is not destroyed twice; the
// window goes first, then the font and brush its controls used.
Win32Form1::~Win32Form1() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  if (font_ != nullptr) DeleteObject(font_);
  DeleteObject(grey_);
}

// The exit status is the wParam of WM_QUIT, 0 when WM_DESTROY posted it.
int Win32Form1::Run() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The dialog manager gives the tab key its walk through the controls.
    if (IsDialogMessageW(hwnd_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

// Twips to pixels at the window's DPI, rounded by MulDiv: 9090 twips give 606 pixels at 96 DPI and
// 909 at 144 DPI.
int Win32Form1::Scale(int twips) const {
  return MulDiv(twips, static_cast<int>(dpi_), kTwipsPerInch);
}

// Each control is created at zero size; Layout places them.
void Win32Form1::CreateControls() {
  // Created in tab order, which the dialog manager takes from the order in which they lie
  // on top of each other.
  for (const ControlPlace& place : kControls) {
    // For a child window the HMENU argument carries the control identifier.
    CreateWindowExW(0, place.kind, place.caption, place.style, 0, 0, 0, 0, hwnd_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)), instance_, nullptr);
  }
  // The labels go under the text fields whose left edges they overlap, and the frames
  // under everything, as containers do. Neither takes the tab key.
  for (const int below : {kLabel1, kLabel2, kLabel3, kFrame1, kFrame2, kFrame3}) {
    SetWindowPos(Control(below), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The reference data, this, reaches FileListProc as self; the file list is the only subclassed
  // control.
  SetWindowSubclass(Control(kFile1), &Win32Form1::FileListProc, 0,
                    reinterpret_cast<DWORD_PTR>(this));
}

// Runs at creation and on each DPI change: a message font for the current DPI, every control
// placed and sized, the folder row height reset, and the window sized so its client area is the
// designed 9090 by 6495 twips.
void Win32Form1::Layout() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // The message font as it would be at this window's DPI rather than the primary monitor's.
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  for (const ControlPlace& place : kControls) {
    HWND control = Control(place.id);
    // FALSE skips a redraw per control; the whole window is invalidated at the end.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const bool combo = place.id == kDrive1 || place.id == kDrive2;
    // A drop-down's window height includes its open list, so the designed height is multiplied:
    // 390 twips are 26 pixels at 96 DPI, and the window becomes 208 pixels tall.
    const int height = Scale(place.height) * (combo ? kDropDownRows : 1);
    SetWindowPos(control, nullptr, Scale(place.left), Scale(place.top), Scale(place.width), height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (combo) {
      // The closed list keeps its designed height, whatever the font.
      SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scale(place.height) - 6);
    }
  }
  for (const int list : {kDir1, kDir2}) {
    // The font's height negated from lfHeight, plus 45 twips of space, as the height of every
    // folder row.
    SendMessageW(Control(list), LB_SETITEMHEIGHT, 0, -metrics.lfMessageFont.lfHeight + Scale(45));
  }
  // The old font is deleted only after every control holds the new one, so none is left with a
  // deleted font.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;

  // The designed client rectangle; AdjustWindowRectExForDpi adds the caption and borders for this
  // DPI, with FALSE for no menu.
  RECT frame{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
  AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), dpi_);
  // The position is kept; CentreOnScreen and WM_DPICHANGED place the window.
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The whole window, background included, repaints with the new sizes.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Messages before WM_NCCREATE find no object and go to DefWindowProcW. The pointer is cleared at
// WM_NCDESTROY, the last message, which Handle still receives, so nothing later reaches the
// object.
LRESULT CALLBACK Win32Form1::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Form1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    // Set here because CreateWindowExW has not yet returned while creation messages already reach
    // Handle.
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Form1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return self->Handle(hwnd, message, wparam, lparam);
}

// Handles the context menu and a click on an already-selected file; every other message takes the
// list's default path.
LRESULT CALLBACK Win32Form1::FileListProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR, DWORD_PTR self) {
  if (message == WM_CONTEXTMENU) {
    // The menu is for the file under the pointer (or the selected one, from the keyboard),
    // which becomes the source first.
    auto* form = reinterpret_cast<Win32Form1*>(self);
    // Screen coordinates, sign-extended through short so that points on a monitor left of or above
    // the primary one stay negative; -1, -1 means the menu came from the keyboard.
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    LRESULT index = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
    if (at.x != -1 || at.y != -1) {
      POINT client = at;
      ScreenToClient(hwnd, &client);
      const LRESULT hit = SendMessageW(hwnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
      // LB_ITEMFROMPOINT puts the index in the low word and 1 in the high word when the point lies
      // outside every item; that case becomes LB_ERR and no menu opens.
      index = HIWORD(hit) == 0 ? static_cast<LRESULT>(LOWORD(hit)) : LB_ERR;
    } else {
      RECT item{};
      SendMessageW(hwnd, LB_GETITEMRECT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item));
      // From the keyboard the menu opens at the bottom-left corner of the selected item, turned
      // into screen coordinates.
      at = {item.left, item.bottom};
      ClientToScreen(hwnd, &at);
    }
    if (index == LB_ERR) return 0;
    // Setting the selection by message sends no LBN_SELCHANGE, so the form is told directly, and
    // ShowLog later reads the path this sets.
    SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    form->form_.File1_Click(ListText(hwnd, index, false));
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"柱状図を表示");
    // TPM_RETURNCMD returns the chosen item's id instead of posting WM_COMMAND, so the id cannot
    // reach OnCommand as a control; a dismissed menu gives 0.
    const BOOL chosen =
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, form->hwnd_, nullptr);
    DestroyMenu(menu);
    if (chosen == 1) form->form_.ShowLog();
    return 0;
  }
  if (message != WM_LBUTTONDOWN) return DefSubclassProc(hwnd, message, wparam, lparam);
  // A click on the file already selected changes no selection but is still a click.
  const LRESULT before = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
  // The default handling moves the selection first; comparing the item under the pointer with the
  // selection before and after picks out a click on the file already selected, which sends no
  // LBN_SELCHANGE, while a new selection is handled in OnCommand.
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  const LRESULT hit = SendMessageW(hwnd, LB_ITEMFROMPOINT, 0, lparam);
  if (before != LB_ERR && HIWORD(hit) == 0 && LOWORD(hit) == before &&
      SendMessageW(hwnd, LB_GETCURSEL, 0, 0) == before) {
    auto* form = reinterpret_cast<Win32Form1*>(self);
    form->form_.File1_Click(ListText(hwnd, before, false));
  }
  return result;
}

LRESULT Win32Form1::Handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // The low word is the control id, the high word the notification code.
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels, frames and the corners of buttons paint the window's grey.
      auto* dc = reinterpret_cast<HDC>(wparam);
      SetBkColor(dc, kGrey);
      return reinterpret_cast<LRESULT>(grey_);
    }
    case WM_DRAWITEM:
      // Only the two folder lists are owner-drawn, so each WM_DRAWITEM here is for kDir1 or kDir2.
      DrawFolderRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_MOUSEMOVE:
      // Labels and group boxes let mouse moves through to the window, so IsBackground keeps only
      // moves over the bare background.
      if (IsBackground({static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))})) {
        form_.Picture1_MouseMove();
      }
      return 0;
    case WM_SETCURSOR:
      // Returning TRUE keeps the wait cursor while busy, over the controls too, since they ask the
      // window first.
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
        return TRUE;
      }
      // Not busy: DefWindowProcW sets the class arrow.
      break;
    case WM_DROPFILES: {
      auto* drop = reinterpret_cast<HDROP>(wparam);
      std::vector<std::u16string> files;
      // 0xFFFFFFFF as the index asks for the number of files; each later call asks first for a
      // name's length, without terminator.
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring file(length + 1, L'\0');
        DragQueryFileW(drop, i, file.data(), length + 1);
        file.resize(length);
        files.emplace_back(file.begin(), file.end());
      }
      // The drop handle is freed before the form acts, since every name is already copied.
      DragFinish(drop);
      form_.Drop(files);
      return 0;
    }
    case WM_DPICHANGED: {
      // The new DPI comes in the high word; Layout resizes everything, then the window moves to
      // the suggested position but keeps the size Layout gave it.
      dpi_ = HIWORD(wparam);
      Layout();
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Cleared so that the destructor, Close, ShowBox and PickFolder treat the window as gone.
      hwnd_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Win32Form1::OnCommand(int id, int code) {
  switch (id) {
    case kDrive1:
    case kDrive2: {
      const Side side = id == kDrive1 ? Side::kSource : Side::kDestination;
      // The drive table is read again each time the list opens, so drives that came or went since
      // are shown.
      if (code == CBN_DROPDOWN) form_.RereadDrives(side);
      if (code == CBN_SELCHANGE) {
        HWND list = Control(id);
        // CB_GETCURSEL may give CB_ERR; ListText then returns an empty name, which ChooseDrive
        // ignores.
        form_.ChooseDrive(side, ListText(list, SendMessageW(list, CB_GETCURSEL, 0, 0), true));
      }
      break;
    }
    case kDir1:
    case kDir2:
      if (code == LBN_DBLCLK) OpenSelectedFolder(id == kDir1 ? Side::kSource : Side::kDestination);
      break;
    case kFile1:
      // A mouse or keyboard selection puts the file's full path into Text1.
      if (code == LBN_SELCHANGE) {
        HWND list = Control(kFile1);
        const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (selected != LB_ERR) form_.File1_Click(ListText(list, selected, false));
      }
      // By the double-click the first click has already put this file into Text1, which ShowLog
      // reads.
      if (code == LBN_DBLCLK && SendMessageW(Control(kFile1), LB_GETCURSEL, 0, 0) != LB_ERR) {
        form_.ShowLog();
      }
      break;
    case kCommand1:
      if (code == BN_CLICKED) form_.Command1_Click();
      break;
    case kCommand2:
      if (code == BN_CLICKED) form_.Command2_Click();
      break;
    // IsDialogMessageW sends IDOK for Return, as none of the buttons is a default push button.
    case IDOK: {
      // Return in a folder list opens the folder, as a double-click does.
      const HWND focus = GetFocus();
      if (focus == Control(kDir1)) OpenSelectedFolder(Side::kSource);
      if (focus == Control(kDir2)) OpenSelectedFolder(Side::kDestination);
      break;
    }
    default:
      break;
  }
}

void Win32Form1::OpenSelectedFolder(Side side) {
  const std::vector<FolderRow>& rows = side == Side::kSource ? dir1_rows_ : dir2_rows_;
  const LRESULT selected =
      SendMessageW(Control(side == Side::kSource ? kDir1 : kDir2), LB_GETCURSEL, 0, 0);
  // LB_ERR, which is below zero, or an index past the stored rows does nothing.
  if (selected < 0 || static_cast<std::size_t>(selected) >= rows.size()) return;
  // The rows are replaced while the folder opens: keep the path.
  const std::u16string path = rows[static_cast<std::size_t>(selected)].path;
  form_.OpenFolder(side, path);
}

void Win32Form1::DrawFolderRow(const DRAWITEMSTRUCT& item) {
  const std::vector<FolderRow>& rows = item.CtlID == kDir1 ? dir1_rows_ : dir2_rows_;
  // itemID -1 comes for an empty list; nothing is painted then.
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= rows.size()) return;
  const FolderRow& row = rows[item.itemID];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));

  // A small folder, open ones lighter, each level a step further right.
  RECT glyph = item.rcItem;
  // The glyph starts 45 twips in plus 120 per level: at 96 DPI a row of depth 2 starts at 3 + 2 *
  // 8 = 19 pixels.
  glyph.left += Scale(45) + row.depth * Scale(kIndentTwips);
  // 150 twips, 10 pixels at 96 DPI; the glyph is a quarter wider than tall, 12 by 10, and centred
  // in the row height.
  const int size = Scale(150);
  glyph.top += (item.rcItem.bottom - item.rcItem.top - size) / 2;
  glyph.right = glyph.left + size + size / 4;
  glyph.bottom = glyph.top + size;
  // A fresh brush each draw, lighter for rows on the path to the current folder.
  HBRUSH fill = CreateSolidBrush(row.open ? RGB(255, 232, 140) : RGB(230, 190, 60));
  HGDIOBJ old_brush = SelectObject(item.hDC, fill);
  HGDIOBJ old_pen = SelectObject(item.hDC, GetStockObject(BLACK_PEN));
  Rectangle(item.hDC, glyph.left, glyph.top, glyph.right, glyph.bottom);
  // The old pen and brush go back into the DC before the brush is deleted, as a brush still
  // selected must not be deleted.
  SelectObject(item.hDC, old_pen);
  SelectObject(item.hDC, old_brush);
  DeleteObject(fill);

  RECT text = item.rcItem;
  // The name starts 60 twips right of the glyph; DT_END_ELLIPSIS shortens a name that does not
  // fit.
  text.left = glyph.right + Scale(60);
  std::wstring buffer;
  DrawTextW(item.hDC, Wide(row.text, buffer), -1, &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

// ChildWindowFromPointEx returns the window itself when no visible child holds the point; frames
// and labels are children, so they count as controls.
bool Win32Form1::IsBackground(POINT client) const {
  // Moves over a control, labels and frames included, are not over the background.
  return ChildWindowFromPointEx(hwnd_, client, CWP_SKIPINVISIBLE) == hwnd_;
}

// Centres on the primary screen: a window 640 pixels wide on a 1920-pixel screen goes to x = 640.
void Win32Form1::CentreOnScreen() {
  RECT window;
  GetWindowRect(hwnd_, &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Text1 is the source field.
std::u16string Win32Form1::SourceText() { return WindowText(Control(kText1)); }

void Win32Form1::SetSourceText(std::u16string_view text) { SetText(Control(kText1), text); }

// Text2 is the destination field.
std::u16string Win32Form1::DestinationText() { return WindowText(Control(kText2)); }

void Win32Form1::SetDestinationText(std::u16string_view text) { SetText(Control(kText2), text); }

void Win32Form1::SelectDestinationText() {
  SetFocus(Control(kText2));
  // 0 to -1 selects the whole text.
  SendMessageW(Control(kText2), EM_SETSEL, 0, -1);
}

// The list is refilled in the given order and the current index selected; CB_SETCURSEL sends no
// CBN_SELCHANGE, so this does not call back into ChooseDrive.
void Win32Form1::ShowDrives(Side side, const std::vector<std::u16string>& drives,
                            std::size_t current) {
  HWND list = Control(side == Side::kSource ? kDrive1 : kDrive2);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  std::wstring buffer;
  for (const std::u16string& drive : drives) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(drive, buffer)));
  }
  SendMessageW(list, CB_SETCURSEL, current, 0);
}

void Win32Form1::ShowFolders(Side side, const std::vector<FolderRow>& rows, std::size_t current) {
  (side == Side::kSource ? dir1_rows_ : dir2_rows_) = rows;
  HWND list = Control(side == Side::kSource ? kDir1 : kDir2);
  // Redraw is off while the list refills, then on again with a single repaint.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  std::wstring buffer;
  for (const FolderRow& row : rows) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(row.text, buffer)));
  }
  SendMessageW(list, LB_SETCURSEL, current, 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The list is refilled with no selection.
void Win32Form1::ShowFiles(const std::vector<std::u16string>& names) {
  HWND list = Control(kFile1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  std::wstring buffer;
  for (const std::u16string& name : names) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name, buffer)));
  }
}

// Label3 is the message line inside Frame3.
void Win32Form1::SetMessageLine(std::u16string_view text) { SetText(Control(kLabel3), text); }

// Runs every queued message of the thread the same way Run does, so the window repaints and takes
// input during long work.
void Win32Form1::ProcessPendingEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The loop of Run() must still see it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    // After WM_DESTROY hwnd_ is null and the dialog manager is skipped.
    if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool Win32Form1::ShowBox(const BoxContent& box) {
  std::wstring text;
  std::wstring title;
  Wide(box.text, text);
  // A box without a title of its own bears the window's caption, as the window does.
  Wide(box.title.empty() ? std::u16string_view(kCaption) : box.title, title);
  // Before the window is shown a box stands alone.
  HWND owner = hwnd_ != nullptr && IsWindowVisible(hwnd_) ? hwnd_ : nullptr;
  const UINT flags = (box.yes_no ? MB_YESNO : MB_OK) | BoxIconFlags(box.icon);
  // MessageBoxW runs its own modal loop until the box is answered.
  int answer = MessageBoxW(owner, text.c_str(), title.c_str(), flags);
  // Windows lets only Yes or No end a Yes/No box; Wine also ends it on Esc. Ask again.
  while (box.yes_no && answer != IDYES && answer != IDNO) {
    answer = MessageBoxW(owner, text.c_str(), title.c_str(), flags);
  }
  // An OK box therefore returns false.
  return answer == IDYES;
}

std::optional<std::u16string> Win32Form1::PickFolder(std::u16string_view title) {
  std::wstring wide_title;
  Wide(title, wide_title);
  // The picker's new-style dialog and its edit box need COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  BROWSEINFOW info{};
  info.hwndOwner = hwnd_ != nullptr && IsWindowVisible(hwnd_) ? hwnd_ : nullptr;
  info.lpszTitle = wide_title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  std::optional<std::u16string> folder;
  // A null result means the dialog was cancelled.
  if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info); chosen != nullptr) {
    std::wstring path(MAX_PATH, L'\0');
    // Fails for a choice with no file-system path, which then gives no folder.
    if (SHGetPathFromIDListW(chosen, path.data())) {
      path.resize(wcslen(path.c_str()));
      folder.emplace(path.begin(), path.end());
    }
    // The shell allocates the ID list; it is freed here whether or not a path came out of it.
    CoTaskMemFree(chosen);
  }
  // Only a successful CoInitializeEx, S_OK or S_FALSE, is balanced; a thread already in another
  // COM mode gets a failure and no CoUninitialize.
  if (SUCCEEDED(com)) CoUninitialize();
  return folder;
}

void Win32Form1::SetBusy(bool busy) {
  // busy_ makes WM_SETCURSOR keep the wait cursor; SetCursor changes it at once, without waiting
  // for the mouse to move.
  busy_ = busy;
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(busy ? 32514 : 32512)));  // IDC_WAIT, IDC_ARROW
}

void Win32Form1::ShowLog(const convert::BoreholeLog& log) {
  // The log window is opened with this window as its owner.
  Win32LogWindow::Open(instance_, hwnd_, log);
}

void Win32Form1::Close() {
  // Destroying the window leads to WM_DESTROY and the quit that ends Run.
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

}  // namespace m2v::app
