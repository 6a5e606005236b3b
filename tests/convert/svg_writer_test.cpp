/*
 * Builds a one-page sheet holding a rectangle, a line, a polyline, bold text and a hatch pattern
 * with a stroke and a circle. It then checks the SVG that SheetSvg writes from it: page size in
 * millimetres, coordinates, hex colours and escaped text.
 */
#include "convert/svg_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace m2v::convert {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

SheetPage SmallPage() {
  SheetPage page;
  page.width = 100;
  page.height = 50.5;
  // Rgb{255, 0, 16} must come out as "#ff0010".
  page.shapes.emplace_back(RectShape{1, 2, 3.25, 4, 0.25, Rgb{255, 0, 16}});
  // The end point 10.126 is written as "10.13", rounded to two decimals.
  page.shapes.emplace_back(LineShape{Point{0, 0}, Point{10.126, 5}, 0.1, Rgb{1, 2, 3}});
  page.shapes.emplace_back(PolylineShape{{Point{1, 1}, Point{2, 3.5}}, 0.25, kBlack});
  // The text holds the XML specials < & > " and the control byte 0x01.
  page.shapes.emplace_back(TextShape{Point{5, 6}, 2.5, TextAnchor::kEnd, u"砂<&>\"礫\x01", true});
  PatternShape pattern;
  pattern.x = 1;
  pattern.y = 1;
  pattern.w = 2;
  pattern.h = 2;
  pattern.strokes.push_back({Point{1, 1.5}, Point{3, 1.5}});
  pattern.circles.push_back(CircleShape{Point{2, 2}, 0.25, 0, kBlack});
  page.shapes.emplace_back(pattern);
  return page;
}

TEST(SvgWriterTest, WritesEveryShapeInMillimetres) {
  const std::string svg = SheetSvg(SmallPage());
  EXPECT_THAT(svg, HasSubstr("width=\"100mm\" height=\"50.5mm\" viewBox=\"0 0 100 50.5\""));
  EXPECT_THAT(svg, HasSubstr(kSvgFontFamily));
  EXPECT_THAT(svg, HasSubstr("<rect x=\"1\" y=\"2\" width=\"3.25\" height=\"4\" fill=\"#ff0010\" "
                             "stroke=\"#000000\" stroke-width=\"0.25\"/>"));
  // The line's stroke colour and width are written on the element that encloses it, not on the
  // line itself.
  EXPECT_THAT(svg, HasSubstr("stroke=\"#010203\" stroke-width=\"0.1\"><line x1=\"0\" y1=\"0\" "
                             "x2=\"10.13\" y2=\"5\"/>"));
  EXPECT_THAT(svg, HasSubstr("points=\"1,1 2,3.5 \""));
  EXPECT_THAT(svg, HasSubstr("<text x=\"5\" y=\"6\" font-size=\"2.5\" text-anchor=\"end\" "
                             "font-weight=\"bold\">砂&lt;&amp;&gt;&quot;礫 </text>"));
  EXPECT_THAT(svg, HasSubstr("<line x1=\"1\" y1=\"1.5\" x2=\"3\" y2=\"1.5\"/>"));
  EXPECT_THAT(svg, HasSubstr("<circle cx=\"2\" cy=\"2\" r=\"0.25\" fill=\"#000000\"/>"));
  EXPECT_THAT(svg, Not(HasSubstr("\x01")));
}

}  // namespace
}  // namespace m2v::convert
