/*
 * Checks that SoilFamilyOf sorts a UTF-16 layer name into one family, with the layer's code as
 * second argument, and that SoilFamilyName gives a family's display text.
 */
#include "convert/soil_family.h"

#include <gtest/gtest.h>

#include "text/utf.h"

namespace m2v::convert {
namespace {

TEST(SoilFamilyTest, TheMainSoilIsTheLastWordAndSomeWordsDecideAlone) {
  const struct {
    const char* name;
    SoilFamily family;
  } cases[] = {
      {"粘土", SoilFamily::kClay},
      {"砂質シルト", SoilFamily::kSilt},
      {"シルト混じり細砂", SoilFamily::kSand},
      {"礫混じり砂", SoilFamily::kSand},
      {"砂礫", SoilFamily::kGravel},
      {"砂利", SoilFamily::kGravel},
      {"砂利混じり砂", SoilFamily::kSand},
      {"シルト質粘土", SoilFamily::kClay},
      {"礫混じり粘土・有機質", SoilFamily::kOrganic},
      {"腐植土", SoilFamily::kOrganic},
      {"泥炭（ピート）", SoilFamily::kOrganic},
      {"ローム", SoilFamily::kVolcanicAsh},
      {"凝灰質粘土", SoilFamily::kVolcanicAsh},
      {"凝灰岩", SoilFamily::kRock},
      {"泥岩・風化", SoilFamily::kRock},
      {"埋土・礫混じり", SoilFamily::kFill},
      {"盛土", SoilFamily::kFill},
      {"表土", SoilFamily::kOther},
      {"コンクリート", SoilFamily::kOther},
  };
  // Every case is passed the code u"2001". The name is streamed into the failure message so that a
  // wrong family shows which case failed.
  for (const auto& c : cases) {
    EXPECT_EQ(SoilFamilyOf(text::Utf8ToUtf16(c.name), u"2001"), c.family) << c.name;
  }
}

TEST(SoilFamilyTest, ALayerWithoutNameIsOther) {
  // With the code "0000" the result is kOther, even for a plain sand name that would otherwise
  // give a soil family.
  EXPECT_EQ(SoilFamilyOf(u"", u"0000"), SoilFamily::kOther);
  EXPECT_EQ(SoilFamilyOf(u"砂", u"0000"), SoilFamily::kOther);
  EXPECT_EQ(SoilFamilyName(SoilFamily::kFill), u"盛土・埋土");
}

}  // namespace
}  // namespace m2v::convert
