#include "convert/survey_figures.h"

#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "convert/survey_check.h"
#include "support/checked_survey.h"
#include "support/file_bytes.h"
#include "text/utf.h"

namespace m2v::convert {
namespace {

using test::SjisLines;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::set<std::string> kFigureRules = {"depth-order",       "penetration-sum",
                                            "penetration-range", "self-weight-sinking",
                                            "test-below-hole",   "depth-text-range"};

// "W penetration-sum@12 $C" for each finding of the figure rules, in the order check gives.
std::vector<std::string> Figures(const std::vector<std::string_view>& utf8_lines) {
  std::vector<std::string> found;
  for (const Finding& f : test::CheckSurveyAt(SjisLines(utf8_lines), u"")) {
    if (!kFigureRules.contains(f.rule)) continue;
    const char* severity = f.severity == Severity::kError     ? "E"
                           : f.severity == Severity::kWarning ? "W"
                                                              : "I";
    found.push_back(std::string(severity) + " " + f.rule + "@" + std::to_string(f.line) + " " +
                    text::Utf16ToUtf8(f.marker));
  }
  return found;
}

TEST(SurveyFiguresTest, FigureValueTellsZeroFromNoNumber) {
  EXPECT_EQ(FigureValue(u" 12.5 "), 12.5F);
  EXPECT_EQ(FigureValue(u"0"), 0.0F);
  EXPECT_EQ(FigureValue(u"0.00"), 0.0F);
  EXPECT_EQ(FigureValue(u"-3"), -3.0F);
  EXPECT_FALSE(FigureValue(u""));
  EXPECT_FALSE(FigureValue(u"   "));
  EXPECT_FALSE(FigureValue(u"GL-1"));
  EXPECT_FALSE(FigureValue(u"."));
  EXPECT_FALSE(FigureValue(u"1e99"));  // beyond single precision
}

TEST(SurveyFiguresTest, PenetrationAndDepthCasesGiveTheirRulePerLine) {
  // clang-format off
  const std::vector<std::string_view> survey = {
      "$A 5",                                             // 1
      "1.00", "粘土", "", "", "", "",                     // 2: bottom 1.00
      "3.00", "砂", "", "", "", "",                       // 8
      "2.50", "礫", "", "", "", "",                       // 14: shallower than 3.00
      "4.00", "", "", "灰", "", "",                       // 20: no layer
      "6.00", "シルト", "", "", "", "",                   // 26: the hole ends at 6.00
      "$C 12",                                            // 32
      "1.15", "15", "4", "5", "6", "",                    // 33-38: adds up
      "2.15", "16", "4", "5", "6", "",                    // 39-44: 15 blows against 16
      "3.15", "50/25", "20", "20", "10/6", "",            // 45-50: 26 cm against 25
      "4.15", "50/20", "18", "25", "7/0", "",             // 51-56: stopped short; 7/0 is sound
      "5.15", "0/45", "", "", "", "",                     // 57-62: self-weight sinking
      "5.50", "0", "0", "0", "0", "",                     // 63-68: sinking, nominal 30 cm
      "5.80", "30/75", "10", "10", "10/55", "",           // 69-74: 75 and 55 cm over 50
      "6.00", "12/0", "", "", "", "",                     // 75-80: blows without penetration
      "6.15", "3", "1", "1", "1", "",                     // 81-86: below the hole
      "GL-9", "5", "", "", "", "",                        // 87-92: no depth figure
      "5.20", "0/70", "", "", "", "",                     // 93-98: a long sinking is sound
      "5.30", "20", "7", "7", "/", "",                    // 99-104: a figure missing: no sum
      "$K 4",                                             // 105
      "2.00)", "", "a", "\x01",                           // 106-109
      "6.00 ) 以深", "", "b", "\x01",                     // 110-113: the bottom is inside
      "-1.00)", "", "c", "\x01",                          // 114-117: above the surface
      "7.50)", "", "d", "\x01",                           // 118-121: below the hole
  };
  // clang-format on
  EXPECT_THAT(Figures(survey),
              ElementsAre("W depth-order@14 $A", "W penetration-sum@40 $C",
                          "W penetration-sum@46 $C", "I self-weight-sinking@58 $C",
                          "I self-weight-sinking@64 $C", "W penetration-range@70 $C",
                          "W penetration-range@73 $C", "W penetration-range@76 $C",
                          "W test-below-hole@81 $C", "I self-weight-sinking@94 $C",
                          "W depth-text-range@114 $K", "W depth-text-range@118 $K"));
}

TEST(SurveyFiguresTest, MessagesSayWhatDoesNotAddUp) {
  const std::vector<Finding> findings = test::CheckSurveyAt(
      SjisLines({"$A 2", "2.00", "粘土", "",     "",     "",      "",   "2.00", "砂",   "",
                 "",     "",     "",     "$C 1", "1.15", "50/25", "20", "20",   "10/6", ""}),
      u"");
  std::vector<std::string> messages;
  for (const Finding& f : findings) {
    if (kFigureRules.contains(f.rule)) messages.push_back(text::Utf16ToUtf8(f.message));
  }
  EXPECT_THAT(messages,
              ElementsAre("層の下端深度 2 m が上の層の 2 m（2 行目）より深くありません。",
                          "3 区間の貫入量の合計 26 cm が試験全体の 25 cm と合いません。"));
}

TEST(SurveyFiguresTest, FirstLayerAtTheSurfaceAndNoLayersAtAll) {
  EXPECT_THAT(Figures({"$A 1", "0.00", "表土", "", "", "", ""}), ElementsAre("W depth-order@2 $A"));
  // A record without a soil name still has its depth: the hole reaches it.
  EXPECT_THAT(Figures({"$A 2", "1.00", "粘土", "",     "",     "",  "",  "9.00", "",  "",
                       "灰",   "",     "",     "$C 1", "5.15", "3", "1", "1",    "1", ""}),
              IsEmpty());
  // Without layers there is no hole to be below.
  EXPECT_THAT(Figures({"$C 1", "99.15", "3", "1", "1", "1", "", "$K 1", "99.00)", "", "x", "\x01"}),
              IsEmpty());
}

}  // namespace
}  // namespace m2v::convert
