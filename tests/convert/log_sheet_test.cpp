// The borehole log checked on its shapes, not on pixels: surveys are generated, drawn, and
// every depth, name, code, N value and depth text is looked for in its column at its depth.

#include "convert/log_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "convert/borehole_log.h"
#include "support/pattern_folder.h"
#include "text/utf.h"

namespace m2v::convert {
namespace {

// Allowed distance between a drawn text's position and its expected position.
constexpr double kTolerance = 0.5;  // mm

// Two decimals, e.g. 1.5 gives "1.50", matching how the reader writes depths.
std::string Fixed(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// A survey as a site writes it, with what the test must find again.
struct Generated {
  std::vector<std::string> lines;  // UTF-8
  struct Layer {
    std::string depth, name;
    double bottom;
  };
  struct Test {
    std::string depth, n;
    double at;
  };
  struct Note {
    double at;
    std::string first_line;
  };
  std::vector<Layer> layers;
  std::vector<Test> tests;
  std::vector<Note> notes;
};

// Builds the survey line by line: a "$Z 35" block whose first line holds a title, a "$A" block of
// six lines per layer (depth, name, four blanks), an optional "$C" block of N tests and a "$K"
// block of depth texts.
Generated Generate(int layer_count, unsigned seed, bool with_tests = true) {
  std::mt19937 random(seed);
  auto uniform = [&](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  const char* names[] = {"粘土", "砂",   "シルト質細砂",     "砂礫",        "腐植土", "ローム",
                         "泥岩", "盛土", "貝殻混じりシルト", "新しい土質名"};
  Generated g;
  g.lines.push_back("$Z 35");
  for (int i = 1; i <= 35; ++i) g.lines.push_back(i == 1 ? "試験調査" : "");
  g.lines.push_back("$A " + std::to_string(layer_count));
  int centimetres = 0;
  for (int i = 0; i < layer_count; ++i) {
    // Depths are summed as whole centimetres and divided only for output, so bottoms never drift.
    // Steps of 20 to 250 cm keep every layer at least 0.20 m thick.
    centimetres += uniform(20, 250);
    Generated::Layer layer{Fixed(centimetres / 100.0), names[uniform(0, 9)], centimetres / 100.0};
    g.layers.push_back(layer);
    for (const std::string& line :
         {layer.depth, layer.name, std::string(), std::string(), std::string(), std::string()}) {
      g.lines.push_back(line);
    }
  }
  const double bottom = centimetres / 100.0;
  if (with_tests) {
    std::vector<std::string> body;
    // A test at each metre plus 0.15 m, as long as its 0.45 m of driving ends above the last
    // bottom.
    for (int metre = 1; metre + 0.45 < bottom; ++metre) {
      const int blows = uniform(0, 60);
      Generated::Test test{std::to_string(metre) + ".15", "", metre + 0.15};
      std::string whole = std::to_string(blows);
      // More than 50 blows is written as "50/" followed by a penetration of 5 to 29 cm. Otherwise
      // the full 30 cm is assumed.
      if (blows > 50) whole = "50/" + std::to_string(uniform(5, 29));
      // Reads the digits after "50/".
      const int cm = blows > 50 ? std::stoi(whole.substr(3)) : 30;
      // Expected N is trunc(30 / cm × min(blows, 50)), computed in float. For example, "50/20"
      // gives 30/20×50 = 75, and 17 blows over 30 cm give 17.
      test.n = std::to_string(static_cast<long long>(
          std::trunc(30.0f / static_cast<float>(cm) * static_cast<float>(std::min(blows, 50)))));
      g.tests.push_back(test);
      for (const std::string& line : {test.depth, whole, std::string("1"), std::string("2"),
                                      std::string("3"), std::string()}) {
        body.push_back(line);
      }
    }
    // The "$C" header is written after the loop because the test count is known only then.
    g.lines.push_back("$C " + std::to_string(g.tests.size()) + ",1");
    g.lines.insert(g.lines.end(), body.begin(), body.end());
  }
  // A depth text every eighth layer: each record's first line is the depth of the next one.
  std::vector<double> at = {0.0};
  // Depth texts start at 0 and then at the bottom of layers 7, 15, 23 and so on.
  for (std::size_t i = 7; i < g.layers.size(); i += 8) at.push_back(g.layers[i].bottom);
  g.lines.push_back("$K " + std::to_string(2 * at.size()));
  for (std::size_t k = 0; k < at.size(); ++k) {
    const std::string first = "記事" + std::to_string(k) + "。締まっている。";
    g.notes.push_back({at[k], first});
    // The last record has no next depth and takes "99.99)".
    g.lines.push_back(k + 1 < at.size() ? Fixed(at[k + 1]) + ")" : "99.99)");
    g.lines.push_back("");
    g.lines.push_back(first);
    g.lines.push_back("二行目");
    g.lines.push_back("\x01");
  }
  return g;
}

class LogSheetTest : public ::testing::Test, public test::PatternFolderFixture {
 protected:
  LogSheetTest() {
    // Only 粘土 and 砂 of the generated names are in the soil table. The user table's one name
    // matches none of them, so the other eight names need new codes.
    WriteTable("KISHITU.TXT", {"5012,粘土,,,    ,0000", "5007,砂,,,    ,0000"});
    WriteTable("XKISHITU.TXT", {"2000,貝殻混じり砂,,,    ,0000", "9000,END,,,    ,0000"});
  }

  // Writes the survey as Shift-JIS and reads it back through the borehole reader. A reading with
  // errors fails the test and yields an empty log.
  BoreholeLog Read(const Generated& g) {
    std::vector<std::string_view> lines(g.lines.begin(), g.lines.end());
    test::WriteBytes(Host("HOLE.ddf"), test::SjisLines(lines));
    LogReading reading = ReadBoreholeLogFile(At(u"HOLE.ddf"), patdat);
    EXPECT_TRUE(reading.errors.empty());
    return reading.log ? *reading.log : BoreholeLog{};
  }
};

const SheetColumn& ColumnNamed(const SheetPage& page, std::u16string_view name) {
  const auto it = std::find_if(page.columns.begin(), page.columns.end(),
                               [&](const SheetColumn& c) { return c.name == name; });
  EXPECT_NE(it, page.columns.end());
  return *it;
}

// The texts of a column, below the heads and above the legend.
std::vector<TextShape> TextsIn(const SheetPage& page, std::u16string_view column) {
  const SheetColumn& c = ColumnNamed(page, column);
  const double bottom = page.DepthY(page.last_depth) + 3;
  std::vector<TextShape> texts;
  for (const Shape& shape : page.shapes) {
    if (const TextShape* t = std::get_if<TextShape>(&shape)) {
      if (t->at.x >= c.left && t->at.x <= c.right && t->at.y > page.body_top && t->at.y < bottom) {
        texts.push_back(*t);
      }
    }
  }
  return texts;
}

// Whether `text` stands in the column with the given part of its line at y.
bool HasTextAt(const SheetPage& page, std::u16string_view column, const std::string& text, double y,
               double part) {
  const std::u16string wanted = text::Utf8ToUtf16(text);
  for (const TextShape& t : TextsIn(page, column)) {
    if (t.text == wanted && std::fabs(t.at.y - part * t.size - y) <= kTolerance) return true;
  }
  return false;
}

// A bottom depth stands on its line, or hangs below it at the top of a page.
bool HasDepthAt(const SheetPage& page, const std::string& depth, double y) {
  // kTextTop covers a depth drawn hanging below its line, as happens at the top of a page.
  return HasTextAt(page, u"深度", depth, y, 0) || HasTextAt(page, u"深度", depth, y, kTextTop);
}

TEST_F(LogSheetTest, EveryDepthNameCodeNValueAndTextStandsAtItsDepth) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const Generated g = Generate(60, seed);
    const BoreholeLog log = Read(g);
    for (const int scale : {100, 200, 50}) {
      // At each scale the whole survey fits on one page, and mm_per_metre follows 1000 / scale.
      // For example, 200 gives 5 mm per metre.
      const std::vector<SheetPage> pages = BuildLogSheet(log, {scale, false, false, 420});
      ASSERT_EQ(pages.size(), 1u);
      const SheetPage& page = pages[0];
      EXPECT_DOUBLE_EQ(page.mm_per_metre, 1000.0 / scale);
      double top = 0;
      for (const Generated::Layer& layer : g.layers) {
        SCOPED_TRACE(layer.depth);
        // The depth sits just above its line, the name and code in the middle of the layer.
        EXPECT_TRUE(HasDepthAt(page, layer.depth, page.DepthY(layer.bottom)));
        const double middle = page.DepthY((top + layer.bottom) / 2);
        EXPECT_TRUE(HasTextAt(page, u"土質名", layer.name, middle, kTextMiddle));
        // The thickness column shows bottom minus top, two decimals, centred in the layer like the
        // name.
        EXPECT_TRUE(HasTextAt(page, u"層厚", Fixed(layer.bottom - top), middle, kTextMiddle));
        top = layer.bottom;
      }
      for (const Generated::Test& test : g.tests) {
        EXPECT_TRUE(HasTextAt(page, u"N値", test.n, page.DepthY(test.at), kTextMiddle)) << test.n;
        EXPECT_TRUE(HasTextAt(page, u"試験深度", test.depth, page.DepthY(test.at), kTextMiddle));
      }
      for (const Generated::Note& note : g.notes) {
        EXPECT_TRUE(HasTextAt(page, u"記事", note.first_line, page.DepthY(note.at), kTextTop))
            << note.first_line;
      }
    }
  }
}

TEST_F(LogSheetTest, CodesAreTheRunsAndTheTablesStayAsTheyWere) {
  const std::string soil = TableBytes("KISHITU.TXT"), user = TableBytes("XKISHITU.TXT");
  // Reading a log must neither write the tables nor leave the marker file, even though new names
  // get codes.
  const BoreholeLog log = Read(Generate(40, 7));
  const SheetPage page = BuildLogSheet(log, {}).front();
  std::map<std::u16string, std::u16string> codes;
  for (const LogLayer& layer : log.layers) {
    const auto [it, inserted] = codes.emplace(layer.name, layer.code);
    EXPECT_EQ(it->second, layer.code) << "one name, one code";
  }
  EXPECT_EQ(codes[u"粘土"], u"5012");
  EXPECT_EQ(codes[u"砂"], u"5007");
  // New names take user codes from 2001 on, in the order of their first layers.
  for (const auto& [name, code] : codes) {
    if (name != u"粘土" && name != u"砂") {
      // Plain string comparison suffices because codes are four digits. Eight new names at most
      // leaves 2001 to 2008.
      EXPECT_GE(code, u"2001");
      EXPECT_LE(code, u"2008");
    }
  }
  for (const auto& [name, code] : codes) {
    bool drawn = false;
    // Each code, known or new, must be drawn somewhere in the soil-name column.
    for (const TextShape& t : TextsIn(page, u"土質名")) drawn = drawn || t.text == code;
    EXPECT_TRUE(drawn) << text::Utf16ToUtf8(code);
  }
  EXPECT_EQ(TableBytes("KISHITU.TXT"), soil);
  EXPECT_EQ(TableBytes("XKISHITU.TXT"), user);
  EXPECT_FALSE(std::filesystem::exists(Marker()));
}

TEST_F(LogSheetTest, TheNGraphJoinsTheTestsInTheirOrder) {
  const Generated g = Generate(30, 11);
  const SheetPage page = BuildLogSheet(Read(g), {}).front();
  const SheetColumn& graph = ColumnNamed(page, u"N値グラフ");
  std::vector<Point> points;
  for (const Shape& shape : page.shapes) {
    // Keeps the last polyline on the page as the N graph.
    if (const PolylineShape* p = std::get_if<PolylineShape>(&shape)) points = p->points;
  }
  ASSERT_EQ(points.size(), g.tests.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].y, page.DepthY(g.tests[i].at), 1e-3);
    const double n = std::min(50.0, std::stod(g.tests[i].n));
    // Expected x is left + 1 + n × (width − 2) / 50, with n capped at 50. For example, in a 32 mm
    // column, n = 25 sits at left + 16.
    EXPECT_NEAR(points[i].x, graph.left + 1 + n * (graph.right - graph.left - 2) / 50, 1e-3);
  }
}

TEST(LogSheetEdgeTest, ALayerWithoutNameATestWithoutPenetrationAndNoTests) {
  BoreholeLog log;
  // A layer with no name still carries code 0000, which must be drawn in the middle of its layer.
  log.layers.push_back({u"1.00", 1.0f, u"", u"0000", SoilFamily::kOther});
  log.layers.push_back({u"2.50", 2.5f, u"粘土", u"5012", SoilFamily::kClay});
  // "50/" gives no penetration: N is the blows; an empty entry gives no N at all.
  log.tests.push_back({u"1.15", 1.15f, {u"10", u"20", u"20"}, u"50", 50.0f});
  // An empty entry with no N draws no mark, so only the first test gets a circle.
  log.tests.push_back({u"2.15", 2.15f, {u"", u"", u""}, u"", std::nullopt});
  const SheetPage page = BuildLogSheet(log, {}).front();
  EXPECT_TRUE(HasDepthAt(page, "1.00", page.DepthY(1.0)));
  EXPECT_TRUE(HasTextAt(page, u"土質名", "0000", page.DepthY(0.5), kTextMiddle));
  EXPECT_TRUE(HasTextAt(page, u"N値", "50", page.DepthY(1.15), kTextMiddle));
  int polylines = 0, marks = 0;
  for (const Shape& shape : page.shapes) {
    polylines += std::holds_alternative<PolylineShape>(shape) ? 1 : 0;
    if (const CircleShape* c = std::get_if<CircleShape>(&shape)) {
      marks += 1;
      EXPECT_NEAR(c->centre.y, page.DepthY(1.15), 1e-3);
    }
  }
  EXPECT_EQ(polylines, 0) << "one point is not a line";
  EXPECT_EQ(marks, 1);

  log.tests.clear();
  log.notes.clear();
  // With no tests and no notes the N and text columns stay empty, yet the sheet still reaches
  // below the 2.5 m bottom.
  const SheetPage bare = BuildLogSheet(log, {}).front();
  EXPECT_TRUE(TextsIn(bare, u"N値").empty());
  EXPECT_TRUE(TextsIn(bare, u"記事").empty());
  EXPECT_GT(bare.height, bare.DepthY(2.5));
}

TEST_F(LogSheetTest, ASurveyWithoutTestsStillDraws) {
  // With no "$C" block the reader must still give every layer and draw no test depth.
  const Generated g = Generate(12, 5, /*with_tests=*/false);
  const BoreholeLog log = Read(g);
  EXPECT_TRUE(log.tests.empty());
  EXPECT_EQ(log.layers.size(), 12u);
  const SheetPage page = BuildLogSheet(log, {}).front();
  EXPECT_TRUE(TextsIn(page, u"試験深度").empty());
  EXPECT_TRUE(HasDepthAt(page, g.layers.back().depth, page.DepthY(g.layers.back().bottom)));
}

TEST_F(LogSheetTest, MonoHasNoColourButTheSameHatches) {
  const BoreholeLog log = Read(Generate(20, 9));
  const SheetPage colour = BuildLogSheet(log, {}).front();
  const SheetPage mono = BuildLogSheet(log, {100, true, false, 420}).front();
  // Mono must give the same shapes in the same order, so shapes can be paired by index.
  ASSERT_EQ(colour.shapes.size(), mono.shapes.size());
  for (std::size_t i = 0; i < colour.shapes.size(); ++i) {
    if (const PatternShape* c = std::get_if<PatternShape>(&colour.shapes[i])) {
      const PatternShape& m = std::get<PatternShape>(mono.shapes[i]);
      EXPECT_EQ(c->strokes.size(), m.strokes.size());
      EXPECT_EQ(c->circles.size(), m.circles.size());
      EXPECT_EQ(c->fill.has_value(), true);
      EXPECT_FALSE(m.fill.has_value());
    }
  }
}

TEST_F(LogSheetTest, HatchesStayInsideTheirLayer) {
  const SheetPage page = BuildLogSheet(Read(Generate(40, 13)), {}).front();
  int patterns = 0;
  for (const Shape& shape : page.shapes) {
    const PatternShape* p = std::get_if<PatternShape>(&shape);
    if (p == nullptr) continue;
    ++patterns;
    // Allows 1e-6 mm of rounding at each edge of the pattern's rectangle.
    auto inside = [&](Point q, double r) {
      return q.x - r >= p->x - 1e-6 && q.x + r <= p->x + p->w + 1e-6 && q.y - r >= p->y - 1e-6 &&
             q.y + r <= p->y + p->h + 1e-6;
    };
    for (const auto& s : p->strokes) EXPECT_TRUE(inside(s[0], 0) && inside(s[1], 0));
    for (const CircleShape& c : p->circles) EXPECT_TRUE(inside(c.centre, c.radius));
  }
  // 40 layers plus the legend's own swatches give more than 40 patterns.
  EXPECT_GT(patterns, 40);  // the layers and the legend
}

TEST_F(LogSheetTest, TenThousandLayersOnPagesEachDepthOnce) {
  const Generated g = Generate(10000, 21, /*with_tests=*/false);
  const BoreholeLog log = Read(g);
  ASSERT_EQ(log.layers.size(), 10000u);
  const std::vector<SheetPage> pages = BuildLogSheet(log, {100, false, true, 420});
  const double metres = std::ceil(g.layers.back().bottom);
  const double per_page = pages.front().last_depth - pages.front().first_depth;
  // The first page's depth span sets the count. For example, 512 m at 50 m per page takes 11
  // pages.
  EXPECT_EQ(pages.size(), static_cast<std::size_t>(std::ceil(metres / per_page)));
  std::map<std::u16string, int> seen;
  for (const SheetPage& page : pages) {
    EXPECT_LE(page.height, 420);
    for (const TextShape& t : TextsIn(page, u"深度")) {
      ++seen[t.text];
      // A depth hanging from the top line must still start below the column heads.
      EXPECT_GE(t.at.y - kTextTop * t.size, page.body_top) << "clear of the heads";
    }
  }
  for (const Generated::Layer& layer : g.layers) {
    EXPECT_EQ(seen[text::Utf8ToUtf16(layer.depth)], 1) << layer.depth;
  }
  // Every depth on the page of its bottom, at its place.
  for (const Generated::Layer& layer : g.layers) {
    const auto page = std::find_if(pages.begin(), pages.end(), [&](const SheetPage& p) {
      // A bottom on a page boundary belongs to the page that ends there, with 1e-4 allowed for
      // rounding.
      return layer.bottom > p.first_depth && layer.bottom <= p.last_depth + 1e-4;
    });
    ASSERT_NE(page, pages.end());
    EXPECT_TRUE(HasDepthAt(*page, layer.depth, page->DepthY(layer.bottom))) << layer.depth;
  }
  // One tall sheet without pages.
  const std::vector<SheetPage> tall = BuildLogSheet(log, {});
  ASSERT_EQ(tall.size(), 1u);
  // Without pages and at the default scale, each metre is 10 mm below the body top.
  EXPECT_NEAR(tall[0].DepthY(metres), tall[0].body_top + metres * 10, 1e-6);
}

// A byte sequence the checks refuse yields errors and no log to draw.
TEST_F(LogSheetTest, ASurveyTheChecksRefuseIsNotDrawn) {
  test::WriteBytes(Host("BAD.ddf"), "$A 1\r\n1.00\r\n\x81\r\n");
  const LogReading reading = ReadBoreholeLogFile(At(u"BAD.ddf"), patdat);
  EXPECT_FALSE(reading.log);
  ASSERT_FALSE(reading.errors.empty());
}

}  // namespace
}  // namespace m2v::convert
