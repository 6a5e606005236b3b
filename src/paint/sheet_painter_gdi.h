#pragma once

// The log sheet painted with GDI+, shape by shape: the Windows window's view and the
// Windows PNG.

#include <windows.h>

#include <string>

#include "convert/log_sheet.h"

namespace m2v::paint {

// GDI+ for the life of the object; painting needs one.
class GdiPlusSession {
 public:
  GdiPlusSession();
  ~GdiPlusSession();
  GdiPlusSession(const GdiPlusSession&) = delete;
  GdiPlusSession& operator=(const GdiPlusSession&) = delete;

 private:
  ULONG_PTR token_ = 0;
};

// Paints the page into the device context with its top left corner at (x, y) pixels,
// `px_per_mm` pixels to the millimetre.
void PaintSheetGdi(HDC dc, const convert::SheetPage& page, double px_per_mm, double x, double y);

// A PNG of the page at `dpi` (less for a sheet taller than 32,000 pixels), on white; empty
// when GDI+ cannot make it.
std::string SheetPngGdi(const convert::SheetPage& page, double dpi = 200);

}  // namespace m2v::paint
