/*
 * Tests the section passes by writing a Shift-JIS survey and pattern tables into the fixture,
 * running one pass against a DeferredOutputs and a PatternFolder, then committing the tables and
 * publishing the outputs, and comparing the published files byte for byte. Each pass returns
 * whether its section was present, which decides whether a file appears at all. A pass that throws
 * text::Failure leaves Pass before Commit and Publish, so nothing reaches OUT; the failure test
 * depends on that order.
 */
#include "convert/section_passes.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "convert/header_step.h"
#include "support/pattern_folder.h"
#include "text/failure.h"

namespace m2v::convert {
namespace {

// The file is read again on every call, so a pass run after Source sees the survey just written.
Survey ReadSurvey(const std::u16string& path) {
  return Survey::FromBytes(path, common::ReadFileBytes(path));
}

namespace fs = std::filesystem;
using test::SjisLines;

class SectionPassesTest : public ::testing::Test, public test::PatternFolderFixture {
 protected:
  // OUT must exist before any case runs, because fs::is_empty throws on a missing path and the
  // tests call it on OUT.
  SectionPassesTest() {
    fs::create_directories(Host("OUT"));
    fs::create_directories(Table(""));
  }
  void Source(const std::vector<std::string_view>& lines) {
    test::WriteBytes(Host("IN/s.ddf"), SjisLines(lines));
  }
  std::string Out(const char* name) const {
    return test::ReadBytes(Host(std::string("OUT/") + name));
  }
  // A pass as the run makes it: its files are put in place once it ended well, after what it
  // taught the tables is committed.
  bool Pass(const std::function<bool(common::DeferredOutputs&, coding::PatternFolder&)>& pass) {
    common::DeferredOutputs outputs(At(u"OUT\\"));
    coding::PatternFolder tables(patdat);
    // If the pass throws, the lines after this one never run: no table is committed and no output
    // is published.
    const bool present = pass(outputs, tables);
    tables.Commit();
    outputs.Publish();
    return present;
  }
  // Failure messages start with this path exactly as written here, so the expected texts are built
  // from it.
  const std::u16string source_ = At(u"IN\\s.ddf");
};

TEST_F(SectionPassesTest, DepthTextsJoinLinesAndCarryTheDepthOfTheRecordBefore) {
  struct Case {
    std::vector<std::string_view> source;
    std::vector<std::string_view> x12;
  };
  // Worked example from the first case: record 1 at 1.50 is written with depth 0.00, and record 2
  // at 3.20 is written with 1.50, the depth of the record before it. In the fourth case the depth
  // is kept as it was read and padded to seven places: "2" becomes "      2".
  const Case cases[] = {
      {{"$K 2", "1.50", "x", "砂", "\x01", "3.20", "x", "礫混じり", "\x01"},
       {"  1,   0.00,\"砂\"", "  2,   1.50,\"礫混じり\""}},
      {{"$K 4", "2.40)", "", "a", "", "  c  ", "\x01", "5", "", "d", "\x01"},
       {"  1,   0.00,\"a\\ \\c\"", "  2,   2.40,\"d\""}},
      {{"$K 2", "2.40 ) 以深", "", "a", "\x01", "9", "", "b", "\x01"},
       {"  1,   0.00,\"a\"", "  2,   2.40,\"b\""}},
      // A record without a text line writes nothing, and the numbers stay without gaps.
      {{"$K 2", "1", "", "a", "\x01", "2", "\x01", "3", "", "b", "\x01"},
       {"  1,   0.00,\"a\"", "  2,      2,\"b\""}},
      // A count that ends inside a record still reads the record to its control line.
      {{"$K 1", "1", "", "a", "b", "\x01", "2", "", "never", "\x01"}, {"  1,   0.00,\"a\\b\""}},
      {{"$K 1", "12345678.9", "", "a", "\x01", "1", "", "b", "\x01"}, {"  1,   0.00,\"a\""}},
  };
  for (const Case& c : cases) {
    Source(c.source);
    // ASSERT is used because each case has a $K section, so the pass must report it present.
    ASSERT_TRUE(Pass([&](auto& out, auto&) { return DepthTextPass(ReadSurvey(source_), out); }));
    EXPECT_EQ(Out("X12.TXT"), SjisLines(c.x12));
  }
}

// The source holds seven six-line records, but X1 gets only five rows: the records at 2.00 and
// 4.00 have a blank first text line once trimmed, so they write no row, and the numbering has no
// gap.
TEST_F(SectionPassesTest, LayerPassCollectsLayersAndRangeTerms) {
  WriteTable("L4.TXT", {"21,暗", "5,灰"});
  WriteTable("KISHITU.TXT", {"5001,粘土,,,,", "5002,砂,,,,"});
  Source({"$A 7", " 1.00 ", " 粘土 ", " 固い ", "暗灰", "",   "",   "2.00", "",     "",     " ～ ",
          "",     "",       "3.00",   "砂",     "",     "",   "",   "",     "4.00", "   ",  "x",
          "灰",   "",       "",       "5.00",   "砂",   "",   "～", "",     "",     "6.00", "砂",
          "",     "～",     "",       "",       "7.00", "砂", "",   "灰",   "",     ""});
  ASSERT_TRUE(Pass([&](auto& out, auto& tables) {
    return LayerPass(ReadSurvey(source_), out, LoadL4Table(tables.term_table()), tables, nullptr);
  }));
  EXPECT_EQ(Out("X1.TXT"),
            SjisLines({"  1,   1.00,2000,粘土・固い", "  2,   3.00,5002,砂", "  3,   5.00,5002,砂",
                       "  4,   6.00,5002,砂", "  5,   7.00,5002,砂"}));
  // A "～" always continues the term before it, even one that a later line closed.
  EXPECT_EQ(Out("X3.TXT"), SjisLines({"  1,   7.00,2105  ,暗灰,05    ,灰～～灰,～"}));
}

// Each row has six fields and then 62 commas, 68 fields in all. The second record shows that
// "123456789" keeps only its rightmost seven characters, and that without a place match the code
// fields stay blank.
TEST_F(SectionPassesTest, SectionEWritesSixtyEightFields) {
  WriteTable("L23.txt", {"77,x,2.50,y"});
  Source({"$E 2", "a", "b", "1.00", "2.50", "c", "AB", "", "", "123456789", "9", "", ""});
  ASSERT_TRUE(Pass([&](auto& out, auto& tables) {
    return SectionEPass(ReadSurvey(source_), out, tables.place_table());
  }));
  const std::string commas(62, ',');
  EXPECT_EQ(Out("X6.TXT"), SjisLines({"  1,AB,77,  ,   1.00,   2.50" + commas,
                                      "  2,,  ,  ,3456789,      9" + commas}));
}

// A count of 0, or a marker with no count, means the section is absent. The pass returns false and
// creates no file.
TEST_F(SectionPassesTest, AbsentOrEmptySectionsCreateNoFileAndNegativeCountsAnEmptyOne) {
  Source({"$A 0", "$K", "$Z 0"});
  EXPECT_FALSE(Pass([&](auto& out, auto& tables) {
    return LayerPass(ReadSurvey(source_), out, {}, tables, nullptr);
  }));
  EXPECT_FALSE(Pass([&](auto& out, auto&) { return PenetrationPass(ReadSurvey(source_), out); }));
  EXPECT_FALSE(Pass([&](auto& out, auto&) { return DepthTextPass(ReadSurvey(source_), out); }));
  EXPECT_FALSE(Pass([&](auto& out, auto& tables) {
    return SectionEPass(ReadSurvey(source_), out, tables.place_table());
  }));
  EXPECT_TRUE(fs::is_empty(Host("OUT")));
  // A negative count still counts as present. The pass returns true and publishes an empty file.
  Source({"$C -2", "$E -1"});
  EXPECT_TRUE(Pass([&](auto& out, auto&) { return PenetrationPass(ReadSurvey(source_), out); }));
  EXPECT_TRUE(Pass([&](auto& out, auto& tables) {
    return SectionEPass(ReadSurvey(source_), out, tables.place_table());
  }));
  EXPECT_EQ(Out("X5.TXT"), "");
  EXPECT_EQ(Out("X6.TXT"), "");
}

// A pass uses the records the file holds whole, then fails as reading on past the file's end
// fails, naming the line after the last; it leaves no file.
TEST_F(SectionPassesTest, AFileThatEndsInsideASectionFailsNamingTheLineAfterItsLast) {
  using Step = std::function<bool(const Survey&, common::DeferredOutputs&, coding::PatternFolder&)>;
  // The header step reads the $Z section. Its case below checks the same past-the-end rule as the
  // passes do.
  const Step header = [](const Survey& s, auto& out, auto& tables) {
    return HeaderStep(s, out, tables);
  };
  const Step layers = [](const Survey& s, auto& out, auto& tables) {
    return LayerPass(s, out, {}, tables, nullptr);
  };
  const Step tests = [](const Survey& s, auto& out, auto&) { return PenetrationPass(s, out); };
  const Step texts = [](const Survey& s, auto& out, auto&) { return DepthTextPass(s, out); };
  const Step section_e = [](const Survey& s, auto& out, auto& tables) {
    return SectionEPass(s, out, tables.place_table());
  };
  struct Case {
    std::vector<std::string_view> source;
    const Step& pass;
    std::u16string failure;
  };
  // The expected text is the survey path, a newline, then the past-end message. Each case appends
  // the line number.
  const std::u16string past_end = source_ + u"\nファイルの終わりを越えて読もうとしました。";
  WriteTable("KISHITU.TXT", {"5001,粘土,,,,"});
  const Case cases[] = {
      {{"$Z 40", "a", "b"}, header, past_end + u"（4 行目）"},
      {{"$A 2", "1.00", "粘土", "", "", "", "", "2.00"}, layers, past_end + u"（9 行目）"},
      {{"$C 2", "1.00", "5", "", "", "", "", "2.00", "7"}, tests, past_end + u"（10 行目）"},
      {{"$K 2", "1", "", "a", "\x01", "2", ""}, texts, past_end + u"（8 行目）"},
      {{"$E 2", "a", "b", "1.00", "2.50", "c", "AB"}, section_e, past_end + u"（8 行目）"},
      // A marker line read as a body line of another section still opens its own.
      {{"$C 1", "1.00", "$E 1", "", "", "", "", "a"}, section_e, past_end + u"（9 行目）"},
  };
  WriteTable("L23.txt", {"77,x,2.50,y"});
  for (const Case& c : cases) {
    Source(c.source);
    // The trace is labelled with the case's marker line, because the expected message alone does
    // not identify the case.
    SCOPED_TRACE(c.source.front());
    std::u16string failure;
    try {
      Pass([&](auto& out, auto& tables) { return c.pass(ReadSurvey(source_), out, tables); });
    } catch (const text::Failure& f) {
      failure = f.message();
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_TRUE(fs::is_empty(Host("OUT")));
  }
  // A record the file holds whole is used first, and its failure is the one met.
  WriteTable("L23.txt", {"1,a,b"});  // ends inside a record
  Source({"$E 2", "a", "b", "1.00", "nowhere", "c", "AB", "x"});
  // The survey also ends inside its second record. But the first record is used first, and its
  // lookup fails on the short L23.txt, so the message names the table and not the past-end line.
  try {
    Pass([&](auto& out, auto& tables) {
      return SectionEPass(ReadSurvey(source_), out, tables.place_table());
    });
    ADD_FAILURE() << "no failure";
  } catch (const text::Failure& f) {
    EXPECT_EQ(f.message().find(past_end), std::u16string::npos);
    EXPECT_NE(f.message().find(u"L23.txt"), std::u16string::npos);
  }
}

}  // namespace
}  // namespace m2v::convert
