/*
 * Lays a borehole log out as vector shapes on one or more pages, with distances in the page's
 * units and depths in metres. SheetBuilder fixes the column edges, the title height and the number
 * of legend rows once. Build splits the depth range into pages, and Page fills one SheetPage
 * through the page_ pointer, which is set only while Page runs. Each drawing step appends to that
 * page's shape list in a fixed order. Hatcher fills a layer's PatternShape with strokes and
 * circles on a grid anchored at the column's left edge and at absolute y.
 */
#include "convert/log_sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

namespace m2v::convert {
namespace {

constexpr double kMargin = 10;
// With the column widths below the sheet is 271 wide, so a paged sheet gets (297 - 271) / 2 = 13
// of extra left margin.
constexpr double kPaperWidth = 297;  // A3
constexpr double kHeadHeight = 16;
constexpr double kGap = 3;
constexpr double kLegendItem = 26;
constexpr double kLegendRow = 8;
constexpr double kThin = 0.1;
constexpr double kNormal = 0.25;
constexpr double kThick = 0.4;
// The N graph runs from 0 to this value; larger N values are drawn at its right edge.
constexpr double kNMax = 50;
constexpr Rgb kGrey{170, 170, 170};
constexpr Rgb kNLine{200, 30, 30};

// The columns, left to right; the last four are the standard penetration test's.
struct ColumnSpec {
  const char16_t* name;
  double width;
};
// The order here must match the Column enum below, since the enum values index this array and
// left_.
constexpr ColumnSpec kColumns[] = {
    {u"標尺", 12}, {u"深度", 14},     {u"層厚", 12},     {u"柱状図", 18}, {u"土質名", 36},
    {u"記事", 60}, {u"試験深度", 13}, {u"打撃回数", 24}, {u"N値", 10},    {u"N値グラフ", 52},
};
enum Column { kScale, kDepth, kThickness, kColumn, kName, kNotes, kTestDepth, kBlows, kN, kGraph };
constexpr int kFirstTestColumn = kTestDepth;

// Two margins plus all column widths: 20 + 251 = 271.
double SheetWidth() {
  double w = 2 * kMargin;
  for (const ColumnSpec& c : kColumns) w += c.width;
  return w;
}

Rgb FamilyColour(SoilFamily family) {
  switch (family) {
    case SoilFamily::kGravel:
      return {230, 176, 74};
    case SoilFamily::kSand:
      return {242, 220, 122};
    case SoilFamily::kSilt:
      return {168, 200, 160};
    case SoilFamily::kClay:
      return {143, 179, 217};
    case SoilFamily::kOrganic:
      return {176, 140, 105};
    case SoilFamily::kVolcanicAsh:
      return {217, 163, 199};
    case SoilFamily::kRock:
      return {176, 176, 176};
    case SoilFamily::kFill:
      return {201, 184, 160};
    case SoilFamily::kOther:
      break;
  }
  return {255, 255, 255};
}

std::u16string Fixed2(double value) {
  // Values that would round to zero print as "0.00" rather than "-0.00".
  if (std::fabs(value) < 0.005) value = 0;
  char buffer[48];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::u16string(buffer, result.ptr);
}

std::u16string Decimal(long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, result.ptr);
}

// The width of a text in a font of `size`, as the wrapping of the notes reckons it: full
// width characters are square, the others half as wide.
double TextWidth(std::u16string_view text, double size) {
  double w = 0;
  for (const char16_t c : text) {
    // Characters below U+2E80 and half-width kana count as narrow, at 0.55 of the font size; all
    // others count as a full square.
    const bool narrow = c < 0x2E80 || (c >= 0xFF61 && c <= 0xFF9F);
    w += narrow ? size * 0.55 : size;
  }
  return w;
}

// Breaks by character, not by word: a piece is closed as soon as one more character would pass the
// width. An empty line still yields one empty piece, and a single character wider than the width
// stands alone.
std::vector<std::u16string> Wrap(const std::u16string& line, double width, double size) {
  std::vector<std::u16string> out;
  std::u16string current;
  for (const char16_t c : line) {
    if (!current.empty() && TextWidth(current + c, size) > width) {
      out.push_back(current);
      current.clear();
    }
    current += c;
  }
  out.push_back(current);
  return out;
}

// The hatch of a family on a grid fixed to the column, so that neighbouring layers and
// pages carry on one pattern.
class Hatcher {
 public:
  // origin_x anchors the grid of the diagonals and of the marks in Rows, so it must be the same
  // for every layer of a column.
  Hatcher(PatternShape& p, double origin_x) : p_(p), ox_(origin_x) {}

  void Hatch() {
    switch (p_.family) {
      case SoilFamily::kGravel:
        Circles(4, 3, 0.9, false);
        break;
      case SoilFamily::kSand:
        Circles(2, 2, 0.25, true);
        break;
      case SoilFamily::kSilt:
        Dashes(3, 2, 1.5);
        break;
      case SoilFamily::kClay:
        Horizontals(1.5);
        break;
      case SoilFamily::kOrganic:
        Horizontals(2.5);
        Diagonals(2.5, true);
        break;
      case SoilFamily::kVolcanicAsh:
        Vees(3, 3);
        break;
      case SoilFamily::kRock:
        Bricks(3, 6);
        break;
      case SoilFamily::kFill:
        Diagonals(3, true);
        Diagonals(3, false);
        break;
      case SoilFamily::kOther:
        break;
    }
  }

 private:
  double x0() const { return p_.x; }
  double x1() const { return p_.x + p_.w; }
  double y0() const { return p_.y; }
  double y1() const { return p_.y + p_.h; }
  // The first grid value at or after v, for grid lines k * step.
  static double FirstAt(double v, double step) { return std::ceil(v / step - 1e-9) * step; }

  void Stroke(double ax, double ay, double bx, double by) {
    p_.strokes.push_back({Point{ax, ay}, Point{bx, by}});
  }

  void Horizontals(double step) {
    // The rows are absolute multiples of step in y, so a layer boundary does not restart the
    // lines.
    for (double y = FirstAt(y0(), step); y <= y1(); y += step) Stroke(x0(), y, x1(), y);
  }

  // Lines of slope +1 (down to the right) or -1, `step` apart across x.
  void Diagonals(double step, bool down) {
    if (down) {  // y - (x - ox) = c
      // c runs from the smallest to the largest value the line constant takes over the rectangle's
      // corners, so each line that crosses the rectangle is visited.
      const double c_from = y0() - (x1() - ox_), c_to = y1() - (x0() - ox_);
      for (double c = FirstAt(c_from, step); c <= c_to; c += step) {
        // x is clipped to the stretch where the line's y stays within [y0, y1] and x within [x0,
        // x1]; a line touching only a corner gives xb <= xa and is skipped.
        const double xa = std::max(x0(), y0() - c + ox_), xb = std::min(x1(), y1() - c + ox_);
        if (xb > xa) Stroke(xa, xa - ox_ + c, xb, xb - ox_ + c);
      }
    } else {  // y + (x - ox) = c
      const double c_from = y0() + (x0() - ox_), c_to = y1() + (x1() - ox_);
      for (double c = FirstAt(c_from, step); c <= c_to; c += step) {
        const double xa = std::max(x0(), c - y1() + ox_), xb = std::min(x1(), c - y0() + ox_);
        if (xb > xa) Stroke(xa, c - (xa - ox_), xb, c - (xb - ox_));
      }
    }
  }

  // Marks on rows `dy` apart, `dx` apart along a row, every other row shifted by half.
  template <typename Mark>
  void Rows(double dx, double dy, double half_w, double half_h, Mark mark) {
    for (double y = FirstAt(y0(), dy) + dy / 2; y + half_h <= y1(); y += dy) {
      // The row parity comes from the absolute y, so the half shift lines up across layers and
      // pages.
      const long row = std::lround(y / dy);
      const double shift = (row % 2 == 0) ? 0 : dx / 2;
      for (double x = ox_ + shift + dx / 2; x + half_w <= x1(); x += dx) {
        // A mark is kept only when it lies wholly inside the rectangle, so no mark is cut at a
        // layer edge.
        if (x - half_w >= x0() && y - half_h >= y0()) mark(x, y);
      }
    }
  }

  void Circles(double dx, double dy, double r, bool filled) {
    Rows(dx, dy, r, r, [&](double x, double y) {
      // A filled circle has no outline and a black fill; an open circle is outlined with the
      // pattern's own width.
      CircleShape c{Point{x, y}, r, filled ? 0 : p_.width, std::nullopt};
      if (filled) c.fill = kBlack;
      p_.circles.push_back(c);
    });
  }

  void Dashes(double dx, double dy, double length) {
    Rows(dx, dy, length / 2, 0,
         [&](double x, double y) { Stroke(x - length / 2, y, x + length / 2, y); });
  }

  void Vees(double dx, double dy) {
    Rows(dx, dy, 0.8, 0.6, [&](double x, double y) {
      Stroke(x - 0.8, y - 0.6, x, y + 0.6);
      Stroke(x, y + 0.6, x + 0.8, y - 0.6);
    });
  }

  void Bricks(double dy, double dx) {
    for (double y = FirstAt(y0(), dy); y <= y1(); y += dy) Stroke(x0(), y, x1(), y);
    // Joints between the courses, every other course shifted by half a brick.
    for (double top = std::floor(y0() / dy) * dy; top < y1(); top += dy) {
      const double a = std::max(top, y0()), b = std::min(top + dy, y1());
      if (b <= a) continue;
      const double shift = (std::lround(top / dy) % 2 == 0) ? 0 : dx / 2;
      for (double x = ox_ + shift + dx / 2; x < x1(); x += dx) {
        if (x > x0()) Stroke(x, a, x, b);
      }
    }
  }

  PatternShape& p_;
  double ox_;
};

class SheetBuilder {
 public:
  // One page unit per millimetre of paper is assumed here, so scale 100 gives 1000 / 100 = 10
  // units per metre of depth.
  SheetBuilder(const BoreholeLog& log, const LogOptions& options)
      : log_(log), options_(options), mm_per_metre_(1000.0 / options.scale) {
    // On paper the sheet stands in the middle of an A3 page's width.
    left_edge_ = kMargin + (options.paged ? std::max(0.0, (kPaperWidth - SheetWidth()) / 2) : 0);
    double x = left_edge_;
    for (const ColumnSpec& c : kColumns) {
      left_.push_back(x);
      x += c.width;
    }
    right_edge_ = x;
    for (const LogLayer& layer : log.layers) used_[static_cast<int>(layer.family)] = true;
    // Items sit two per row, 4.5 apart, under a 12-high title line: 5 items give 12 + 3 * 4.5 =
    // 25.5.
    title_height_ = 12 + std::ceil(static_cast<double>(log.items.size()) / 2) * 4.5;
    int families = 0;
    for (bool u : used_) families += u ? 1 : 0;
    // On a 251-wide sheet, (251 - 14) / 26 fits 9 legend items per row; only families used by a
    // layer are counted.
    const int per_row = static_cast<int>((right_edge_ - left_edge_ - 14) / kLegendItem);
    legend_rows_ = std::max(1, (families + per_row - 1) / per_row);
  }

  std::vector<SheetPage> Build() {
    // Starting from 1 gives at least a one-metre sheet; tests reach 0.45 below their depth and
    // notes 0.5 below theirs.
    double deepest = 1;
    for (const LogLayer& l : log_.layers) deepest = std::max<double>(deepest, l.bottom);
    for (const LogTest& t : log_.tests) deepest = std::max<double>(deepest, t.at + 0.45);
    for (const LogNote& n : log_.notes) deepest = std::max<double>(deepest, n.at + 0.5);
    // Rounds up to whole metres, with the 1e-6 so that 12.0000001 gives 12 rather than 13.
    const double total = std::ceil(deepest - 1e-6);
    double per_page = total;
    if (options_.paged) {
      // The room for depth is the page height less both margins, the title and heads, the gap and
      // the legend. For example, height 420 with BodyTop 54.5 and one legend row leaves 420 - 10 -
      // 54.5 - 12 - 3 - 10 = 330.5, which at 10 units per metre is 33 metres.
      const double room =
          options_.page_height - kMargin - BodyTop() - LegendHeight() - kGap - kMargin;
      per_page = std::max(1.0, std::floor(room / mm_per_metre_ + 1e-9));
    }
    std::vector<SheetPage> pages;
    const int count = static_cast<int>(std::ceil(total / per_page - 1e-9));
    for (int p = 0; p < std::max(count, 1); ++p) {
      const double first = p * per_page;
      // Only the last page's range is cut short at total, and only the last page takes the depths
      // below its range in OnPage.
      pages.push_back(Page(first, std::min(total, first + per_page), p == count - 1));
    }
    return pages;
  }

 private:
  double BodyTop() const { return kMargin + title_height_ + kGap + kHeadHeight; }
  double LegendHeight() const { return 4 + legend_rows_ * kLegendRow; }
  double Left(int c) const { return left_[static_cast<std::size_t>(c)]; }
  double Right(int c) const { return Left(c) + kColumns[c].width; }
  double Mid(int c) const { return Left(c) + kColumns[c].width / 2; }

  template <typename T>
  void Add(T&& shape) {
    // The shape is built in place as the alternative of its own decayed type, so lvalue and rvalue
    // shapes both land as that type.
    page_->shapes.emplace_back(std::in_place_type<std::decay_t<T>>, std::forward<T>(shape));
  }
  void Line(double ax, double ay, double bx, double by, double width, Rgb colour = kBlack) {
    Add(LineShape{Point{ax, ay}, Point{bx, by}, width, colour});
  }
  void Text(double x, double baseline, double size, TextAnchor anchor, std::u16string text,
            bool bold = false) {
    Add(TextShape{Point{x, baseline}, size, anchor, std::move(text), bold});
  }
  // A line of text whose middle stands at y.
  void TextAtMiddle(double x, double y, double size, TextAnchor anchor, std::u16string text) {
    Text(x, y + kTextMiddle * size, size, anchor, std::move(text));
  }

  PatternShape Pattern(SoilFamily family, double x, double y, double w, double h) const {
    PatternShape p;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    p.family = family;
    if (!options_.mono) p.fill = FamilyColour(family);
    Hatcher(p, x).Hatch();
    return p;
  }

  // Whether a depth belongs to this page: a bottom depth to the page whose range ends at
  // it, any other depth to the page whose range begins at it; depths above the hole go to
  // the first page, those below the sheet to the last.
  bool OnPage(double depth, bool bottom_belongs) const {
    const double first = page_->first_depth, last = page_->last_depth;
    // With pages [0, 13] and [13, 26], a layer bottom at 13 belongs to the first page and a test
    // at 13 to the second.
    if (first == 0 && (bottom_belongs ? depth <= 0 : depth < 0)) return true;
    if (last_page_ && (bottom_belongs ? depth > last : depth >= last)) return true;
    return bottom_belongs ? (depth > first && depth <= last) : (depth >= first && depth < last);
  }

  SheetPage Page(double first, double last, bool last_page) {
    SheetPage page;
    // page_ points at this local page while the steps below run; it is cleared before the page is
    // returned by value.
    page_ = &page;
    last_page_ = last_page;
    page.width = SheetWidth() + 2 * (left_edge_ - kMargin);
    page.body_top = BodyTop();
    page.first_depth = first;
    page.last_depth = last;
    page.mm_per_metre = mm_per_metre_;
    for (std::size_t c = 0; c < std::size(kColumns); ++c) {
      page.columns.push_back({kColumns[c].name, left_[c], left_[c] + kColumns[c].width});
    }
    const double body_bottom = page.DepthY(last);
    page.height =
        options_.paged ? options_.page_height : body_bottom + kGap + LegendHeight() + kMargin;
    // The steps append in this order, so the frame and grid lines follow the layer patterns in the
    // shape list, and the notes, tests and legend follow them.
    Title();
    Heads();
    Layers();
    Grid(body_bottom);
    Scale(first, last);
    Frame(body_bottom);
    Notes();
    Tests();
    Legend(body_bottom + kGap);
    page_ = nullptr;
    return page;
  }

  void Title() {
    const double top = kMargin;
    Add(RectShape{left_edge_, top, right_edge_ - left_edge_, title_height_, kNormal, std::nullopt});
    Text(left_edge_ + 3, top + 7, 5, TextAnchor::kStart, log_.title, true);
    Text(right_edge_ - 3, top + 7, 3, TextAnchor::kEnd, log_.file_name);
    const double half = (right_edge_ - left_edge_) / 2;
    for (std::size_t i = 0; i < log_.items.size(); ++i) {
      const double x = left_edge_ + 3 + static_cast<double>(i % 2) * half;
      const double y = top + 13 + static_cast<double>(i / 2) * 4.5;
      Text(x, y, 2.8, TextAnchor::kStart, log_.items[i].label, true);
      Text(x + 16, y, 2.8, TextAnchor::kStart, log_.items[i].value);
    }
  }

  void Heads() {
    const double top = kMargin + title_height_ + kGap;
    const double bottom = top + kHeadHeight;
    Add(RectShape{left_edge_, top, right_edge_ - left_edge_, kHeadHeight, kNormal, std::nullopt});
    for (int c = 0; c < kFirstTestColumn; ++c) {
      TextAtMiddle(Mid(c), top + kHeadHeight / 2, 3, TextAnchor::kMiddle, kColumns[c].name);
    }
    // The standard penetration test: its name over its columns.
    const double row = top + 6;
    // The header of the penetration test columns is split into a name band of height 6, then a
    // band of 5 for the blows and graph captions, then the sub-labels down to the bottom of the
    // heads.
    Line(Left(kFirstTestColumn), row, right_edge_, row, kThin);
    TextAtMiddle((Left(kFirstTestColumn) + right_edge_) / 2, top + 3, 3, TextAnchor::kMiddle,
                 u"標準貫入試験");
    TextAtMiddle(Mid(kTestDepth), (row + bottom) / 2, 2.5, TextAnchor::kMiddle,
                 kColumns[kTestDepth].name);
    TextAtMiddle(Mid(kN), (row + bottom) / 2, 2.5, TextAnchor::kMiddle, kColumns[kN].name);
    const double sub = row + 5;
    TextAtMiddle(Mid(kBlows), row + 2.5, 2.5, TextAnchor::kMiddle, kColumns[kBlows].name);
    Line(Left(kBlows), sub, Right(kBlows), sub, kThin);
    const char16_t* increments[] = {u"0-10", u"10-20", u"20-30"};
    const double third = kColumns[kBlows].width / 3;
    for (int k = 0; k < 3; ++k) {
      TextAtMiddle(Left(kBlows) + third * (k + 0.5), (sub + bottom) / 2, 1.8, TextAnchor::kMiddle,
                   increments[k]);
    }
    TextAtMiddle(Mid(kGraph), row + 2.5, 2.5, TextAnchor::kMiddle, kColumns[kGraph].name);
    Line(Left(kGraph), sub, Right(kGraph), sub, kThin);
    for (int n = 0; n <= kNMax; n += 10) {
      TextAtMiddle(GraphX(n), (sub + bottom) / 2, 2, TextAnchor::kMiddle, Decimal(n));
    }
    // Column separators after the first test column start under the name band; the others and the
    // test block's left line run the full height of the heads.
    for (int c = 1; c < static_cast<int>(std::size(kColumns)); ++c) {
      const double from = c > kFirstTestColumn ? row : top;
      if (c == kFirstTestColumn) {
        Line(Left(c), top, Left(c), bottom, kNormal);
      } else {
        Line(Left(c), from, Left(c), bottom, kThin);
      }
    }
  }

  double GraphX(double n) const {
    // One unit is kept clear at each side: on the 52-wide graph, N = 30 lands at Left + 1 + 30 *
    // 50 / 50 = Left + 31.
    return Left(kGraph) + 1 + std::clamp(n, 0.0, kNMax) * (kColumns[kGraph].width - 2) / kNMax;
  }

  void Layers() {
    double top = 0;
    for (const LogLayer& layer : log_.layers) {
      // min and max keep a layer whose bottom lies above the previous one from giving an empty
      // span; each span is then clipped to the page's depth range.
      const double from = std::min<double>(top, layer.bottom);
      const double to = std::max<double>(top, layer.bottom);
      top = layer.bottom;
      const double a = std::max(from, page_->first_depth), b = std::min(to, page_->last_depth);
      if (b > a) {
        Add(Pattern(layer.family, Left(kColumn), page_->DepthY(a), kColumns[kColumn].width,
                    page_->DepthY(b) - page_->DepthY(a)));
      }
    }
    top = 0;
    for (const LogLayer& layer : log_.layers) {
      const double bottom = layer.bottom;
      if (OnPage(bottom, true)) {
        const double y = page_->DepthY(bottom);
        Line(Left(kDepth), y, Right(kName), y, kThin);
        // Above its line, or below it where the page's heads leave no room above.
        constexpr double kSize = 2.2;
        // The label goes below its line when its top would rise above the top of the body.
        const bool room = y - 0.4 - kTextTop * kSize >= page_->body_top;
        Text(Right(kDepth) - 1, room ? y - 0.4 : y + 0.4 + kTextTop * kSize, kSize,
             TextAnchor::kEnd, layer.depth);
      }
      // The thickness, name and code stand at the layer's middle depth, so they appear on the page
      // that holds that middle, e.g. 0.8 to 2.5 m shows "1.70" at 1.65 m.
      const double middle = (top + bottom) / 2;
      if (OnPage(middle, false)) {
        const double y = page_->DepthY(middle);
        TextAtMiddle(Right(kThickness) - 1, y, 2.2, TextAnchor::kEnd, Fixed2(bottom - top));
        TextAtMiddle(Left(kName) + 1.5, y, 2.5, TextAnchor::kStart, layer.name);
        TextAtMiddle(Right(kName) - 1, y, 2, TextAnchor::kEnd, layer.code);
      }
      top = bottom;
    }
  }

  void Grid(double body_bottom) {
    const double top = page_->body_top;
    for (int n = 10; n < kNMax; n += 10) Line(GraphX(n), top, GraphX(n), body_bottom, kThin, kGrey);
    // Grey lines mark whole metres strictly inside the range, so the page's top and bottom, which
    // the frame and heads already draw, get none.
    for (double d = std::ceil(page_->first_depth); d < page_->last_depth; d += 1) {
      if (d <= page_->first_depth) continue;
      const double y = page_->DepthY(d);
      Line(Left(kGraph), y, Right(kGraph), y, kThin, kGrey);
    }
  }

  void Scale(double first, double last) {
    const double x = Right(kScale);
    // Ticks run from the first whole metre through last; every fifth is longer and numbered,
    // except a tick at the page's top depth.
    for (long d = std::lround(std::ceil(first)); d <= last; ++d) {
      const double y = page_->DepthY(static_cast<double>(d));
      const bool five = d % 5 == 0;
      Line(x - (five ? 4 : 2), y, x, y, kThin);
      if (five && d > first) TextAtMiddle(x - 5, y, 2.5, TextAnchor::kEnd, Decimal(d));
    }
  }

  void Frame(double body_bottom) {
    const double top = page_->body_top;
    for (int c = 1; c < static_cast<int>(std::size(kColumns)); ++c) {
      Line(Left(c), top, Left(c), body_bottom, c == kFirstTestColumn ? kNormal : kThin);
    }
    const double third = kColumns[kBlows].width / 3;
    for (int k = 1; k < 3; ++k) {
      const double x = Left(kBlows) + third * k;
      // These lines start 5 above the body, which is the sub line of the heads, so they also
      // divide the three increment labels.
      Line(x, top - 5, x, body_bottom, kThin);
    }
    Add(RectShape{left_edge_, top, right_edge_ - left_edge_, body_bottom - top, kThick,
                  std::nullopt});
  }

  void Notes() {
    constexpr double kSize = 2.2;
    // Pieces wider than the notes column less 3 wrap onto the next line, 2.2 * 1.35 = 2.97 below.
    const double width = kColumns[kNotes].width - 3;
    // A text that would run into the one above it starts below it instead.
    double free_from = page_->body_top;
    for (const LogNote& note : log_.notes) {
      if (!OnPage(note.at, false)) continue;
      // A note starts at its depth, or lower when the previous note's text reaches below that
      // depth.
      double baseline = std::max(page_->DepthY(note.at), free_from) + kTextTop * kSize;
      for (const std::u16string& line : note.lines) {
        for (std::u16string& piece : Wrap(line, width, kSize)) {
          Text(Left(kNotes) + 1.5, baseline, kSize, TextAnchor::kStart, std::move(piece));
          baseline += kSize * 1.35;
        }
      }
      free_from = baseline - kTextTop * kSize;
    }
  }

  void Tests() {
    PolylineShape graph;
    graph.width = kNormal;
    graph.colour = options_.mono ? kBlack : kNLine;
    std::vector<CircleShape> marks;
    const double third = kColumns[kBlows].width / 3;
    for (const LogTest& test : log_.tests) {
      if (!OnPage(test.at, false)) continue;
      const double y = page_->DepthY(test.at);
      TextAtMiddle(Right(kTestDepth) - 1, y, 2.2, TextAnchor::kEnd, test.depth);
      for (int k = 0; k < 3; ++k) {
        TextAtMiddle(Left(kBlows) + third * (k + 0.5), y, 2.2, TextAnchor::kMiddle,
                     test.increments[static_cast<std::size_t>(k)]);
      }
      TextAtMiddle(Right(kN) - 1, y, 2.5, TextAnchor::kEnd, test.n_text);
      // Only tests with an N value join the graph; the polyline links the tests of this page alone
      // and is drawn only with two or more points.
      if (test.n) {
        const Point p{GraphX(*test.n), y};
        graph.points.push_back(p);
        marks.push_back(CircleShape{p, 0.7, kNormal, options_.mono ? kBlack : kNLine});
      }
    }
    if (graph.points.size() > 1) Add(std::move(graph));
    // The marks are added after the line so that they follow it in the shape list.
    for (CircleShape& mark : marks) Add(std::move(mark));
  }

  void Legend(double top) {
    Text(left_edge_, top + 5, 3, TextAnchor::kStart, u"凡例", true);
    // Must match the count in the constructor, which sized legend_rows_ and so the legend's
    // height.
    const int per_row = static_cast<int>((right_edge_ - left_edge_ - 14) / kLegendItem);
    int i = 0;
    // Legend items follow the enum order of the families, not the order of the layers.
    for (int f = 0; f < kSoilFamilyCount; ++f) {
      if (!used_[f]) continue;
      const double x = left_edge_ + 14 + (i % per_row) * kLegendItem;
      const double y = top + 1 + (i / per_row) * kLegendRow;
      const SoilFamily family = static_cast<SoilFamily>(f);
      Add(Pattern(family, x, y, 10, 6));
      Add(RectShape{x, y, 10, 6, kThin, std::nullopt});
      TextAtMiddle(x + 12, y + 3, 2.5, TextAnchor::kStart, std::u16string(SoilFamilyName(family)));
      ++i;
    }
  }

  const BoreholeLog& log_;
  const LogOptions& options_;
  double mm_per_metre_;
  std::vector<double> left_;
  double left_edge_ = kMargin;
  double right_edge_ = 0;
  bool used_[kSoilFamilyCount] = {};
  double title_height_ = 0;
  int legend_rows_ = 1;
  SheetPage* page_ = nullptr;
  bool last_page_ = true;
};

}  // namespace

std::vector<SheetPage> BuildLogSheet(const BoreholeLog& log, const LogOptions& options) {
  return SheetBuilder(log, options).Build();
}

}  // namespace m2v::convert
