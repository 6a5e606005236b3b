#pragma once

// The log sheet painted with QPainter, shape by shape, and the PDF and PNG files made so.

#include <string>
#include <vector>

#include "convert/log_sheet.h"

class QPainter;

namespace m2v::paint {

// Paints the page with its top left corner at the painter's origin, `px_per_mm` device
// units to the millimetre. Needs a QGuiApplication (fonts).
void PaintSheet(QPainter& painter, const convert::SheetPage& page, double px_per_mm);

// A PDF of the pages, one page of the file each, its fonts embedded.
std::string SheetPdf(const std::vector<convert::SheetPage>& pages);

// A PNG of the page at `dpi` (less for a sheet taller than 32,000 pixels), on white.
std::string SheetPng(const convert::SheetPage& page, double dpi = 200);

}  // namespace m2v::paint
