/*
 * Writes a SheetPage as SVG text by hand. SheetSvg sizes the root in millimetres with a matching
 * viewBox, so one user unit is one millimetre. It then writes a white background and a group that
 * carries the font family and the black fill. Inside that group, Writer, run through std::visit,
 * appends one element per shape through the small helpers. All numbers go through Number and all
 * texts through Escaped.
 */
#include "convert/svg_writer.h"

#include <charconv>
#include <cmath>

#include "text/utf.h"

namespace m2v::convert {
namespace {

// Hundredths of a millimetre are finer than any printer; fixed notation never depends on
// the locale.
void Number(std::string& out, double value) {
  // Without this, a value such as -0.001 would print as "-0".
  if (std::fabs(value) < 0.005) value = 0;
  char buffer[48];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  char* end = result.ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  out.append(buffer, end);
}

void Attr(std::string& out, const char* name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  Number(out, value);
  out += '"';
}

// Two lowercase hex digits per channel: (255, 128, 0) gives "#ff8000".
void Colour(std::string& out, Rgb c) {
  static const char kHex[] = "0123456789abcdef";
  out += '#';
  for (const std::uint8_t v : {c.r, c.g, c.b}) {
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
}

// The text is escaped after conversion to UTF-8. Bytes of multi-byte sequences are 0x80 or above
// and pass through, because the unsigned cast keeps them from counting as control bytes. Every
// byte below 0x20, tab and line ends included, becomes a space.
void Escaped(std::string& out, std::u16string_view text) {
  for (const char c : text::Utf16ToUtf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // XML 1.0 has no place for control characters other than tab and line ends.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += ' ';
        } else {
          out += c;
        }
    }
  }
}

void Stroke(std::string& out, double width, Rgb colour) {
  out += " stroke=\"";
  Colour(out, colour);
  out += '"';
  Attr(out, "stroke-width", width);
}

void Line(std::string& out, Point a, Point b) {
  out += "<line";
  Attr(out, "x1", a.x);
  Attr(out, "y1", a.y);
  Attr(out, "x2", b.x);
  Attr(out, "y2", b.y);
  out += "/>\n";
}

void Circle(std::string& out, const CircleShape& c) {
  out += "<circle";
  Attr(out, "cx", c.centre.x);
  Attr(out, "cy", c.centre.y);
  Attr(out, "r", c.radius);
  out += " fill=\"";
  if (c.fill) {
    Colour(out, *c.fill);
  } else {
    out += "none";
  }
  out += '"';
  // A zero stroke writes no stroke attributes, and the outer group sets no stroke.
  if (c.stroke > 0) Stroke(out, c.stroke, kBlack);
  out += "/>\n";
}

void Rect(std::string& out, double x, double y, double w, double h, double stroke,
          const std::optional<Rgb>& fill) {
  out += "<rect";
  Attr(out, "x", x);
  Attr(out, "y", y);
  Attr(out, "width", w);
  Attr(out, "height", h);
  out += " fill=\"";
  if (fill) {
    Colour(out, *fill);
  } else {
    out += "none";
  }
  out += '"';
  if (stroke > 0) Stroke(out, stroke, kBlack);
  out += "/>\n";
}

// One overload per Shape alternative. A line is wrapped in a group that carries its stroke,
// because Line writes only coordinates. A pattern writes its fill as an unoutlined rect, then its
// strokes and circles in one group with a black stroke of the pattern's width.
struct Writer {
  std::string& out;

  void operator()(const RectShape& r) { Rect(out, r.x, r.y, r.w, r.h, r.stroke, r.fill); }
  void operator()(const LineShape& l) {
    out += "<g";
    Stroke(out, l.width, l.colour);
    out += '>';
    Line(out, l.a, l.b);
    out += "</g>\n";
  }
  void operator()(const PolylineShape& p) {
    out += "<polyline fill=\"none\"";
    Stroke(out, p.width, p.colour);
    out += " points=\"";
    for (const Point& point : p.points) {
      Number(out, point.x);
      out += ',';
      Number(out, point.y);
      out += ' ';
    }
    out += "\"/>\n";
  }
  void operator()(const CircleShape& c) { Circle(out, c); }
  void operator()(const PatternShape& p) {
    if (p.fill) Rect(out, p.x, p.y, p.w, p.h, 0, p.fill);
    if (p.strokes.empty() && p.circles.empty()) return;
    out += "<g";
    Stroke(out, p.width, kBlack);
    out += ">\n";
    for (const auto& s : p.strokes) Line(out, s[0], s[1]);
    for (const CircleShape& c : p.circles) Circle(out, c);
    out += "</g>\n";
  }
  void operator()(const TextShape& t) {
    // An empty text writes no element at all.
    if (t.text.empty()) return;
    out += "<text";
    Attr(out, "x", t.at.x);
    Attr(out, "y", t.at.y);
    Attr(out, "font-size", t.size);
    if (t.anchor == TextAnchor::kMiddle) out += " text-anchor=\"middle\"";
    if (t.anchor == TextAnchor::kEnd) out += " text-anchor=\"end\"";
    if (t.bold) out += " font-weight=\"bold\"";
    out += '>';
    Escaped(out, t.text);
    out += "</text>\n";
  }
};

}  // namespace

std::string SheetSvg(const SheetPage& page) {
  std::string out;
  // About 80 bytes per shape plus the header; this is only a capacity hint.
  out.reserve(page.shapes.size() * 80 + 512);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  out += " width=\"";
  Number(out, page.width);
  out += "mm\" height=\"";
  Number(out, page.height);
  out += "mm\" viewBox=\"0 0 ";
  Number(out, page.width);
  out += ' ';
  Number(out, page.height);
  out += "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<g font-family=\"";
  out += kSvgFontFamily;
  out += "\" fill=\"#000000\" stroke-linecap=\"butt\">\n";
  Writer writer{out};
  for (const Shape& shape : page.shapes) std::visit(writer, shape);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace m2v::convert
