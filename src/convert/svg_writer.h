#pragma once

// A page of the borehole log as an SVG document (UTF-8), in millimetres. Plain text with no
// library behind it, so that both editions write the same bytes.

#include <string>

#include "convert/log_sheet.h"

namespace m2v::convert {

// The fonts the texts ask for, first the Japanese ones that Linux and Windows carry.
inline constexpr char kSvgFontFamily[] =
    "IPAGothic, 'IPA Gothic', 'Noto Sans CJK JP', 'MS Gothic', 'Yu Gothic', Meiryo, sans-serif";

std::string SheetSvg(const SheetPage& page);

}  // namespace m2v::convert
