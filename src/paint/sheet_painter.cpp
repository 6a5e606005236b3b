/*
 * Paints sheet pages with Qt into PDF bytes or PNG bytes. PaintSheet saves the painter state,
 * visits each shape with a Painter that scales millimetres by a device-units-per-millimetre
 * factor, and then restores the state. SheetPdf and SheetPng set up the device and the factor, and
 * collect the bytes through a QBuffer. Painter caches one font per pixel size and weight, and one
 * shaped text per font. These caches live only for one PaintSheet call, that is, one page.
 */
#include "paint/sheet_painter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <variant>

namespace m2v::paint {
namespace {

using convert::CircleShape;
using convert::LineShape;
using convert::PatternShape;
using convert::PolylineShape;
using convert::RectShape;
using convert::Rgb;
using convert::TextShape;

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// The family names that the SVG asks for, in the same order.
QFont SheetFont() {
  QFont font;
  font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPA Gothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("MS Gothic"),
                    QStringLiteral("Yu Gothic"), QStringLiteral("Meiryo")});
  font.setStyleHint(QFont::SansSerif);
  return font;
}

class Painter {
 public:
  Painter(QPainter& p, double k) : p_(p), k_(k), font_(SheetFont()) {}

  // Millimetres to device units.
  QPointF At(convert::Point point) const { return {point.x * k_, point.y * k_}; }
  QPen Pen(double width, Rgb colour) const {
    QPen pen(ToQColor(colour));
    // The pen is at least one device unit wide, so hair lines still show at low resolution. Flat
    // caps match the SVG's butt caps.
    pen.setWidthF(std::max(width * k_, 1.0));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
  }

  void operator()(const RectShape& r) {
    const QRectF rect(r.x * k_, r.y * k_, r.w * k_, r.h * k_);
    if (r.fill) p_.fillRect(rect, ToQColor(*r.fill));
    if (r.stroke > 0) {
      p_.setPen(Pen(r.stroke, convert::kBlack));
      p_.setBrush(Qt::NoBrush);
      p_.drawRect(rect);
    }
  }
  void operator()(const LineShape& l) {
    p_.setPen(Pen(l.width, l.colour));
    p_.drawLine(At(l.a), At(l.b));
  }
  void operator()(const PolylineShape& l) {
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(l.points.size()));
    for (const convert::Point& point : l.points) points << At(point);
    p_.setPen(Pen(l.width, l.colour));
    p_.setBrush(Qt::NoBrush);
    p_.drawPolyline(points);
  }
  void operator()(const CircleShape& c) {
    if (c.stroke > 0) {
      p_.setPen(Pen(c.stroke, convert::kBlack));
    } else {
      p_.setPen(Qt::NoPen);
    }
    if (c.fill) {
      p_.setBrush(ToQColor(*c.fill));
    } else {
      p_.setBrush(Qt::NoBrush);
    }
    p_.drawEllipse(At(c.centre), c.radius * k_, c.radius * k_);
  }
  void operator()(const PatternShape& s) {
    const QRectF rect(s.x * k_, s.y * k_, s.w * k_, s.h * k_);
    if (s.fill) p_.fillRect(rect, ToQColor(*s.fill));
    if (!s.strokes.empty()) {
      p_.setPen(Pen(s.width, convert::kBlack));
      std::vector<QLineF> lines;
      lines.reserve(s.strokes.size());
      for (const auto& stroke : s.strokes) lines.emplace_back(At(stroke[0]), At(stroke[1]));
      p_.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    for (const CircleShape& c : s.circles) (*this)(c);
  }
  void operator()(const TextShape& t) {
    if (t.text.empty()) return;
    // For example, 2.5 mm at 1200 dpi (k ≈ 47.24) gives 118 pixels, and a pixel size is never
    // below 1.
    const int pixels = std::max(1, static_cast<int>(std::lround(t.size * k_)));
    // A sheet uses a handful of sizes and repeats its texts (depths, blows, codes): each
    // font is made once and each text shaped once, which saves most of the time of a PDF.
    const FontKey key{pixels, t.bold};
    auto font = fonts_.find(key);
    if (font == fonts_.end()) {
      QFont f = font_;
      f.setPixelSize(pixels);
      f.setBold(t.bold);
      font = fonts_.emplace(key, Font{f, QRawFont::fromFont(f), {}}).first;
    }
    const QString text = QString::fromUtf16(t.text.data(), static_cast<qsizetype>(t.text.size()));
    auto shaped = font->second.shaped.find(text);
    if (shaped == font->second.shaped.end()) {
      shaped = font->second.shaped.emplace(text, Shape(font->second, text)).first;
    }
    QPointF at = At(t.at);
    // Middle shifts the text left by half the cached width and end by the whole width.
    if (t.anchor != convert::TextAnchor::kStart) {
      const double width = shaped->second.width;
      at.rx() -= t.anchor == convert::TextAnchor::kMiddle ? width / 2 : width;
    }
    p_.setPen(Qt::black);
    // A glyph run exists only when every glyph was found. Otherwise drawText lets Qt fall back to
    // another font.
    if (shaped->second.run) {
      p_.drawGlyphRun(at, *shaped->second.run);
    } else {
      p_.setFont(font->second.font);
      p_.drawText(at, text);
    }
  }

 private:
  struct Shaped {
    std::optional<QGlyphRun> run;  // none when the font lacks a glyph: Qt then finds another
    double width = 0;
  };
  struct Font {
    QFont font;
    QRawFont raw;
    std::map<QString, Shaped> shaped;
  };
  using FontKey = std::pair<int, bool>;

  // Glyph index 0 marks a missing glyph. An invalid raw font or any 0 makes the text only
  // measured, on the painter's device. Otherwise positions accumulate the advances from the
  // origin: advances 5, 6 and 5 give positions 0, 5 and 11 and a width of 16.
  Shaped Shape(const Font& font, const QString& text) const {
    Shaped shaped;
    const QList<quint32> glyphs = font.raw.glyphIndexesForString(text);
    const bool whole = font.raw.isValid() &&
                       std::none_of(glyphs.begin(), glyphs.end(), [](quint32 g) { return g == 0; });
    if (!whole) {
      shaped.width = QFontMetricsF(font.font, p_.device()).horizontalAdvance(text);
      return shaped;
    }
    const QList<QPointF> advances = font.raw.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(advances.size());
    QPointF pen;
    for (const QPointF& advance : advances) {
      positions.append(pen);
      pen += advance;
    }
    QGlyphRun run;
    run.setRawFont(font.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    shaped.run = run;
    shaped.width = pen.x();
    return shaped;
  }

  QPainter& p_;
  double k_;
  QFont font_;
  std::map<FontKey, Font> fonts_;
};

}  // namespace

void PaintSheet(QPainter& painter, const convert::SheetPage& page, double px_per_mm) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Painter paint(painter, px_per_mm);
  for (const convert::Shape& shape : page.shapes) std::visit(paint, shape);
  painter.restore();
}

std::string SheetPdf(const std::vector<convert::SheetPage>& pages) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("mirta2vesk"));
    writer.setResolution(1200);
    // Every page takes the first page's size, or A4 when there are no pages.
    const double width = pages.empty() ? 210 : pages.front().width;
    const double height = pages.empty() ? 297 : pages.front().height;
    writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // 1200 / 25.4 ≈ 47.24 device units per millimetre.
    const double k = writer.resolution() / 25.4;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // The writer starts with one page, so a new one is added only before the second page and
      // each later one.
      if (i > 0) writer.newPage();
      PaintSheet(painter, pages[i], k);
    }
    // The painter ends and the writer is destroyed inside the scope, so the PDF is finished before
    // the bytes are copied.
    painter.end();
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string SheetPng(const convert::SheetPage& page, double dpi) {
  // A very long hole is drawn finer rather than as an image no viewer opens.
  constexpr double kMaxPixels = 32000;
  // The longer side is capped at 32000 pixels: a 2000 mm page allows at most 406.4 dpi.
  dpi = std::min(dpi, kMaxPixels * 25.4 / std::max(page.height, page.width));
  const double k = dpi / 25.4;
  QImage image(static_cast<int>(std::ceil(page.width * k)),
               static_cast<int>(std::ceil(page.height * k)), QImage::Format_RGB32);
  // For example, 300 dpi gives 11811 dots per metre.
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  image.fill(Qt::white);
  {
    // The painter is scoped so it ends before the image is saved.
    QPainter painter(&image);
    PaintSheet(painter, page, k);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace m2v::paint
