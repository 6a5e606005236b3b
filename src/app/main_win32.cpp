// windows.h comes with the window's header, and must come before commctrl.h.
#include "app/form1_win32.h"

#include <commctrl.h>

#include "paint/sheet_painter_gdi.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const m2v::paint::GdiPlusSession gdi;  // the log view paints with GDI+
  m2v::app::Win32Form1 form(instance);
  if (!form.Form_Load()) return m2v::app::kExitNoPatternFolder;
  return form.Run();
}
