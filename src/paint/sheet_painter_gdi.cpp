/*
 * Paints a log sheet page's shapes with GDI+, either into a window's device context or into a
 * bitmap that is then encoded as PNG. Painter is a visitor that std::visit applies to each shape
 * in page order. It maps millimetres to device units through a scale k and an offset (x, y), uses
 * one font family for all text and caches fonts by size and weight. Paint turns on antialiasing
 * and runs the visitor. SheetPngGdi caps the resolution, paints on white and copies the encoded
 * bytes out of a memory stream.
 */
#include "paint/sheet_painter_gdi.h"

// GDI+'s headers use min and max, which the build keeps out of windows.h.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>

#include <gdiplus.h>

#include <cmath>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace m2v::paint {
namespace {

using convert::CircleShape;
using convert::LineShape;
using convert::PatternShape;
using convert::PolylineShape;
using convert::RectShape;
using convert::Rgb;
using convert::TextShape;

// The Japanese fonts the SVG names, the first one Windows has.
const wchar_t* const kFontFamilies[] = {L"MS Gothic", L"IPAGothic", L"Yu Gothic", L"Meiryo",
                                        L"MS UI Gothic"};

Gdiplus::Color ToColor(Rgb c) { return Gdiplus::Color(255, c.r, c.g, c.b); }

// Copies each UTF-16 code unit into a wchar_t, which is 16 bits on Windows, so surrogate pairs
// pass through unchanged.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

class Painter {
 public:
  // Keeps the first family in the list whose construction reports Ok. When none does, it clones
  // the generic sans-serif family so that family_ owns its own copy.
  Painter(Gdiplus::Graphics& g, double k, double x, double y) : g_(g), k_(k), x_(x), y_(y) {
    for (const wchar_t* name : kFontFamilies) {
      family_ = std::make_unique<Gdiplus::FontFamily>(name);
      if (family_->GetLastStatus() == Gdiplus::Ok) return;
    }
    family_.reset(Gdiplus::FontFamily::GenericSansSerif()->Clone());
  }

  // Page millimetres to device units: with k 7.874 (200 dpi) and origin (0, 0), a point at (10,
  // 20) mm lands at (78.74, 157.48).
  Gdiplus::PointF At(convert::Point p) const {
    return {static_cast<Gdiplus::REAL>(x_ + p.x * k_), static_cast<Gdiplus::REAL>(y_ + p.y * k_)};
  }
  Gdiplus::REAL Px(double mm) const { return static_cast<Gdiplus::REAL>(mm * k_); }
  Gdiplus::RectF Rect(double x, double y, double w, double h) const {
    const Gdiplus::PointF at = At({x, y});
    return {at.X, at.Y, Px(w), Px(h)};
  }
  // The width is held to at least one device unit so that thin lines stay visible: 0.1 mm at k
  // 7.874 gives 0.79, which is drawn as 1.
  Gdiplus::Pen Pen(double width, Rgb colour) const {
    return Gdiplus::Pen(ToColor(colour), std::max<Gdiplus::REAL>(Px(width), 1));
  }

  // The fill is painted before the outline so the outline sits on top. A stroke of 0 or less draws
  // no outline, and outlines are black.
  void operator()(const RectShape& r) {
    const Gdiplus::RectF rect = Rect(r.x, r.y, r.w, r.h);
    if (r.fill) {
      Gdiplus::SolidBrush brush(ToColor(*r.fill));
      g_.FillRectangle(&brush, rect);
    }
    if (r.stroke > 0) {
      Gdiplus::Pen pen = Pen(r.stroke, convert::kBlack);
      g_.DrawRectangle(&pen, rect);
    }
  }
  void operator()(const LineShape& l) {
    Gdiplus::Pen pen = Pen(l.width, l.colour);
    g_.DrawLine(&pen, At(l.a), At(l.b));
  }
  void operator()(const PolylineShape& l) {
    std::vector<Gdiplus::PointF> points;
    for (const convert::Point& p : l.points) points.push_back(At(p));
    Gdiplus::Pen pen = Pen(l.width, l.colour);
    g_.DrawLines(&pen, points.data(), static_cast<INT>(points.size()));
  }
  void operator()(const CircleShape& c) {
    const Gdiplus::RectF rect =
        Rect(c.centre.x - c.radius, c.centre.y - c.radius, 2 * c.radius, 2 * c.radius);
    if (c.fill) {
      Gdiplus::SolidBrush brush(ToColor(*c.fill));
      g_.FillEllipse(&brush, rect);
    }
    if (c.stroke > 0) {
      Gdiplus::Pen pen = Pen(c.stroke, convert::kBlack);
      g_.DrawEllipse(&pen, rect);
    }
  }
  // Paints the optional background, then each stroke as a segment from its first point to its
  // second with one black pen, then its circles through the circle overload.
  void operator()(const PatternShape& s) {
    if (s.fill) {
      Gdiplus::SolidBrush brush(ToColor(*s.fill));
      g_.FillRectangle(&brush, Rect(s.x, s.y, s.w, s.h));
    }
    Gdiplus::Pen pen = Pen(s.width, convert::kBlack);
    for (const auto& stroke : s.strokes) g_.DrawLine(&pen, At(stroke[0]), At(stroke[1]));
    for (const CircleShape& c : s.circles) (*this)(c);
  }
  void operator()(const TextShape& t) {
    if (t.text.empty()) return;
    Gdiplus::Font& font = FontOf(t.size, t.bold);
    const std::wstring text = Wide(t.text);
    // The baseline: the font's ascent below the top of the line GDI+ draws from.
    const double em = t.size * k_;
    const double ascent =
        em * family_->GetCellAscent(font.GetStyle()) / family_->GetEmHeight(font.GetStyle());
    // GenericTypographic drops GDI+'s default padding, so the anchor point is exactly the text's
    // start, middle or end. NoWrap keeps the string on one line.
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap);
    format.SetAlignment(t.anchor == convert::TextAnchor::kStart    ? Gdiplus::StringAlignmentNear
                        : t.anchor == convert::TextAnchor::kMiddle ? Gdiplus::StringAlignmentCenter
                                                                   : Gdiplus::StringAlignmentFar);
    Gdiplus::PointF at = At(t.at);
    at.Y -= static_cast<Gdiplus::REAL>(ascent);
    g_.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, at, &format, &black_);
  }

 private:
  // Fonts are keyed by size in hundredths of a millimetre and by boldness: 3.5 mm bold gives (350,
  // true), and 3.496 and 3.504 share that font. The map owns each font for the painter's life, so
  // the returned reference stays valid.
  Gdiplus::Font& FontOf(double size, bool bold) {
    const auto key = std::make_pair(static_cast<long>(std::lround(size * 100)), bold);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
      it = fonts_
               .emplace(key, std::make_unique<Gdiplus::Font>(
                                 family_.get(), static_cast<Gdiplus::REAL>(size * k_),
                                 bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular,
                                 Gdiplus::UnitPixel))
               .first;
    }
    return *it->second;
  }

  Gdiplus::Graphics& g_;
  double k_, x_, y_;
  std::unique_ptr<Gdiplus::FontFamily> family_;
  std::map<std::pair<long, bool>, std::unique_ptr<Gdiplus::Font>> fonts_;
  Gdiplus::SolidBrush black_{Gdiplus::Color(255, 0, 0, 0)};
};

// Shapes are painted in page order, so a later shape covers an earlier one.
void Paint(Gdiplus::Graphics& g, const convert::SheetPage& page, double k, double x, double y) {
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  Painter painter(g, k, x, y);
  for (const convert::Shape& shape : page.shapes) std::visit(painter, shape);
}

// Asks GDI+ for the count and total size of the installed encoders and fetches them all into one
// buffer. It yields the CLSID of the first encoder whose MIME type is image/png, or false when a
// call fails or none matches.
bool PngEncoder(CLSID& clsid) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring(codecs[i].MimeType) == L"image/png") {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

GdiPlusSession::GdiPlusSession() {
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

// Shuts GDI+ down only when startup left a nonzero token.
GdiPlusSession::~GdiPlusSession() {
  if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
}

void PaintSheetGdi(HDC dc, const convert::SheetPage& page, double px_per_mm, double x, double y) {
  Gdiplus::Graphics g(dc);
  Paint(g, page, px_per_mm, x, y);
}

std::string SheetPngGdi(const convert::SheetPage& page, double dpi) {
  // The longer side is held to 32,000 pixels. A 297 mm page at 200 dpi needs 2339 pixels and keeps
  // its dpi, while a 5000 mm sheet caps the dpi at 32000 * 25.4 / 5000 = 162.56.
  constexpr double kMaxPixels = 32000;
  dpi = std::min(dpi, kMaxPixels * 25.4 / std::max(page.height, page.width));
  const double k = dpi / 25.4;
  // Sizes are rounded up so that a final partial pixel of the page still fits.
  Gdiplus::Bitmap bitmap(static_cast<INT>(std::ceil(page.width * k)),
                         static_cast<INT>(std::ceil(page.height * k)), PixelFormat24bppRGB);
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return {};
  bitmap.SetResolution(static_cast<Gdiplus::REAL>(dpi), static_cast<Gdiplus::REAL>(dpi));
  {
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    Paint(g, page, k, 0, 0);
  }
  CLSID png;
  if (!PngEncoder(png)) return {};
  IStream* stream = nullptr;
  // With TRUE, the stream allocates its own memory and frees it when released.
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) return {};
  std::string bytes;
  if (bitmap.Save(stream, &png, nullptr) == Gdiplus::Ok) {
    // Save leaves the stream positioned at its end. Stat gives the size, Seek returns to the start
    // and Read copies the bytes, which are trimmed to the count actually read. When Save fails,
    // the string stays empty.
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
  }
  stream->Release();
  return bytes;
}

}  // namespace m2v::paint
