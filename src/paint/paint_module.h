#pragma once

// The entry points of the paint module: the Qt painter built as a library of its own
// (mirta2vesk-paint.so) that mirta2vesk-cli loads only when it draws a PDF or a PNG, so that
// its other commands do not pay for loading the toolkit's libraries at every start.

#include <string>
#include <vector>

#include "convert/log_sheet.h"

namespace m2v::paint {

inline constexpr char kModuleFileName[] = "mirta2vesk-paint.so";

// Made by the module's open: the application object Qt's fonts need, without a display.
struct PaintSession;

// Names and types of the functions the module exports (unmangled names, C++ types: the
// module is built with the program that loads it).
inline constexpr char kOpenSymbol[] = "m2v_paint_open";
inline constexpr char kCloseSymbol[] = "m2v_paint_close";
inline constexpr char kPdfSymbol[] = "m2v_paint_pdf";
inline constexpr char kPngSymbol[] = "m2v_paint_png";
using OpenFunction = PaintSession* (*)(int* argc, char** argv);
using CloseFunction = void (*)(PaintSession* session);
using PdfFunction = std::string (*)(PaintSession* session,
                                    const std::vector<convert::SheetPage>& pages);
using PngFunction = std::string (*)(PaintSession* session, const convert::SheetPage& page);

}  // namespace m2v::paint
