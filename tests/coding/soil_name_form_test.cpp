#include "coding/soil_name_form.h"

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "text/utf.h"

namespace m2v::coding {
namespace {

using test::SjisLines;
using text::Utf8ToUtf16;

std::string Form(std::string_view utf8) {
  return text::Utf16ToUtf8(SoilNameNormalForm(Utf8ToUtf16(utf8)));
}

TEST(SoilNameNormalFormTest, VariantSpellingsShareOneForm) {
  struct Case {
    const char* name;
    const char* form;
  };
  const Case cases[] = {
      {"シルト混じり砂", "シルト混じり砂"},
      {"シルトまじり砂", "シルト混じり砂"},
      {"シルト混り砂", "シルト混じり砂"},
      {"シルト交じり砂", "シルト混じり砂"},
      {"シルト交り砂", "シルト混じり砂"},
      {"ｼﾙﾄ混じり砂", "シルト混じり砂"},
      {"シルト混じり 砂", "シルト混じり砂"},
      {"シルト混じり　砂", "シルト混じり砂"},
      {"シルト混じり砂層", "シルト混じり砂"},
      {"シルト混じり砂（細）", "シルト混じり砂"},
      {"ｸﾞﾗｳﾄﾞﾞ", "グラウドﾞ"},  // a mark after a voiced kana stays
      {"ﾊﾟｲﾌﾟ", "パイプ"},       // semi-voiced
      {"ｳﾞｪ", "ヴェ"},           // ウ takes the voicing mark too
      {"ｱﾞ", "アﾞ"},             // ア takes none: the mark is kept
      {"砂礫Ａ１", "砂礫A1"},    // full-width letters and digits
      {"砂礫a1", "砂礫a1"},      // letter case is not folded
      {"粘土・砂", "粘土・砂"},
      {"粘土，砂", "粘土・砂"},
      {"粘土、砂", "粘土・砂"},
      {"粘土,砂", "粘土・砂"},
      {"粘土･砂", "粘土・砂"},  // half-width middle dot
      {"粘土､砂", "粘土・砂"},  // half-width comma
      {"層", "層"},             // a name of 「層」 alone keeps it
      {"砂層層", "砂層"},       // only one is set aside
      {"（細砂）", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Form(c.name), c.form) << c.name;
}

TEST(SoilNameNormalFormTest, NamesOfOneFamilyStayApart) {
  const char* const names[] = {"シルト質砂", "砂質シルト",     "砂",
                               "砂礫",       "礫混じり砂",     "砂混じり礫",
                               "細砂",       "シルト混じり砂", "シルト"};
  for (const char* a : names) {
    for (const char* b : names) {
      if (std::string_view(a) != b) {
        EXPECT_NE(Form(a), Form(b)) << a << " / " << b;
      }
    }
  }
}

TEST(SoilNameVariantsTest, FindsTheRecordTheSearchWouldMeetFirst) {
  const std::string soil = SjisLines({
      "0100,シルト混り砂,,,,",            // 1: range 1-999, met after 1000-3999
      "4500,シルトまじり砂,,,,",          // 2: in no range
      "1200,シルト交じり砂（現場）,,,,",  // 3
      "5012,粘土,,,,",                    // 4
  });
  const std::string user = SjisLines({"2000,シルト混じり砂層,,,,", "9000,END,,,,"});
  SoilNameVariants variants(soil, user);

  std::optional<KnownSoilName> known = variants.Find(u"ｼﾙﾄ混じり砂", u"2001");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->table, u"KISHITU.TXT");
  EXPECT_EQ(known->line, 3);
  EXPECT_EQ(known->code, u"1200");
  EXPECT_EQ(known->name, u"シルト交じり砂");

  // The name itself is no variant of itself, nor is a record of its own code.
  known = variants.Find(u"シルト交じり砂", u"9999");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->code, u"0100");
  known = variants.Find(u"シルト混じり砂層", u"1200");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->code, u"0100");

  EXPECT_FALSE(variants.Find(u"粘土", u""));
  EXPECT_FALSE(variants.Find(u"砂質シルト", u""));

  // A record the run appends stands at the soil table's next line.
  variants.Appended(u"2001", u"礫まじり砂");
  known = variants.Find(u"礫混じり砂", u"2002");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->table, u"KISHITU.TXT");
  EXPECT_EQ(known->line, 5);
  EXPECT_EQ(known->code, u"2001");
}

TEST(SoilNameVariantsTest, MessageNamesRecordAndCode) {
  const KnownSoilName known{u"KISHITU.TXT", 12, u"5012", u"シルト混じり砂"};
  EXPECT_EQ(VariantNameMessage(u"シルトまじり砂", known, u"2004", true),
            u"土質名「シルトまじり砂」は既知の「シルト混じり砂」（KISHITU.TXT 12 行、コード "
            u"5012）の表記違いかもしれません。このまま変換すると新しいユーザーコード 2004 "
            u"が付きます。");
  EXPECT_EQ(VariantNameMessage(u"シルトまじり砂", known, u"2004", false),
            u"土質名「シルトまじり砂」は既知の「シルト混じり砂」（KISHITU.TXT 12 行、コード "
            u"5012）の表記違いかもしれません。新しいユーザーコード 2004 が付きました。");
}

}  // namespace
}  // namespace m2v::coding
