#pragma once

// The borehole log as a drawing: a plain list of shapes in millimetres (y down), made once
// from the log, which every output and every view only paints.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "convert/borehole_log.h"
#include "convert/soil_family.h"

namespace m2v::convert {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kBlack{0, 0, 0};

struct Point {
  double x = 0, y = 0;
};

// Outlined and/or filled; no outline when `stroke` is 0.
struct RectShape {
  double x = 0, y = 0, w = 0, h = 0;
  double stroke = 0;
  std::optional<Rgb> fill;
};

struct LineShape {
  Point a, b;
  double width = 0.1;
  Rgb colour = kBlack;
};

struct PolylineShape {
  std::vector<Point> points;
  double width = 0.1;
  Rgb colour = kBlack;
};

struct CircleShape {
  Point centre;
  double radius = 0;
  double stroke = 0;  // no outline when 0
  std::optional<Rgb> fill;
};

// A soil's area: its colour (none in black and white), and its hatch, already cut to the
// area, as strokes and circles in black.
struct PatternShape {
  double x = 0, y = 0, w = 0, h = 0;
  std::optional<Rgb> fill;
  SoilFamily family = SoilFamily::kOther;
  std::vector<std::array<Point, 2>> strokes;
  std::vector<CircleShape> circles;
  double width = 0.1;  // of the strokes
};

enum class TextAnchor { kStart, kMiddle, kEnd };

// One line of text; `at` is the start, middle or end of its baseline. `size` is the height
// of the em square.
struct TextShape {
  Point at;
  double size = 2.5;
  TextAnchor anchor = TextAnchor::kStart;
  std::u16string text;
  bool bold = false;
};

// Where the middle and the top of a line of text stand above its baseline, in sizes.
inline constexpr double kTextMiddle = 0.35;
inline constexpr double kTextTop = 0.85;

using Shape =
    std::variant<RectShape, LineShape, PolylineShape, CircleShape, PatternShape, TextShape>;

// A column of the sheet, by the name its head shows.
struct SheetColumn {
  std::u16string name;
  double left = 0, right = 0;
};

struct SheetPage {
  double width = 0, height = 0;  // mm
  std::vector<Shape> shapes;     // in painting order
  std::vector<SheetColumn> columns;
  // Depth d (metres) stands at y = body_top + (d - first_depth) * mm_per_metre.
  double body_top = 0;
  double first_depth = 0;
  double last_depth = 0;
  double mm_per_metre = 0;

  double DepthY(double depth) const { return body_top + (depth - first_depth) * mm_per_metre; }
};

struct LogOptions {
  int scale = 100;    // 1:scale
  bool mono = false;  // hatches only, no colour
  // Pages of at most page_height mm, each with its title, heads and legend (PDF); without
  // it, one sheet as tall as the hole (SVG, PNG, the views).
  bool paged = false;
  double page_height = 420;  // A3
};

inline constexpr int kMinScale = 10;
inline constexpr int kMaxScale = 5000;

// The sheet's pages (one without options.paged).
std::vector<SheetPage> BuildLogSheet(const BoreholeLog& log, const LogOptions& options);

}  // namespace m2v::convert
