/*
 * Tests a look-up that reads the comma-separated table PATDAT\L23.txt on drive D: and returns
 * field one of the first record whose field three equals the key. The comparison ignores letter
 * case, width and the hiragana/katakana difference. A miss gives two blanks. The fixture maps D:
 * to a temporary folder and writes the table through test::SjisLines. Each Lookup opens a fresh
 * PatternFolder, so it sees the file as it is at that call. The later tests show that one opened
 * folder reads the table only once.
 */
#include "convert/l23_lookup.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "text/failure.h"

namespace m2v::convert {
namespace {

namespace fs = std::filesystem;

class L23LookupTest : public ::testing::Test {
 protected:
  L23LookupTest() : drives_(dir_ / "sys") {
    drives_.MapDrive('D', dir_ / "d");
    // The PATDAT folder on D:, with its final backslash, as PatternFolder expects it.
    patdat_ = drives_.Root('D') + u"PATDAT\\";
  }
  void Table(const std::vector<std::string_view>& lines) {
    test::WriteBytes(dir_ / "d" / "PATDAT" / "L23.txt", test::SjisLines(lines));
  }
  // One look-up in the table as it is now.
  std::u16string Lookup(std::u16string_view key) const {
    // A new folder per call, so a Table written between calls is what the next Lookup reads.
    const coding::PatternFolder tables(patdat_);
    return L23Lookup(tables.place_table()).Find(key);
  }
  test::TempDir dir_;
  test::DriveTable drives_;
  std::u16string patdat_;
};

TEST_F(L23LookupTest, FindsFieldOneOfTheFirstRecordWhoseFieldThreeMatches) {
  // The quoted field "ガス,管" holds a comma that must not split it, and the "C3" record has its key
  // text only in fields 2 and 4.
  Table({"12,x,砂礫,y", "A1,x,Abc,y", "B2,x,Abc,y", "C3,粘土,z,粘土", "D4,x,\"ガス,管\",y",
         "E5,x,ｶﾞﾗ,y", "F6,x,すな,y", "G7,x, 礫 ,y"});
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"砂礫", u"12"},   {u"ABC", u"A1"},  // letter case
      {u"ａｂｃ", u"A1"},                   // width
      {u"粘土", u"  "},                     // fields 2 and 4 are not compared
      {u"C3", u"  "},     {u"ガス,管", u"D4"},
      {u"ガラ", u"E5"},  // half-width katakana with its voiced mark
      {u"スナ", u"F6"},  // hiragana and katakana
      {u"礫", u"G7"},    // blanks around an unquoted field are not part of it
      {u" 礫", u"  "},   // the key is not trimmed
      {u"", u"  "},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(Lookup(key), code);
}

// Before Table is called the file does not exist; after Table({}) it exists but holds no record.
TEST_F(L23LookupTest, MissingOrEmptyTableGivesTwoBlanks) {
  EXPECT_EQ(Lookup(u"砂"), u"  ");
  Table({});
  EXPECT_EQ(Lookup(u"砂"), u"  ");
}

// "2,c" ends before field three. 砂 matches in record one and returns before that record is read,
// while 礫 reads on into it and fails.
TEST_F(L23LookupTest, TableEndingInsideARecordIsAFailureUnlessTheKeyIsFoundFirst) {
  Table({"1,a,砂,b", "2,c"});
  EXPECT_EQ(Lookup(u"砂"), u"1");
  EXPECT_THROW(Lookup(u"礫"), text::Failure);
}

TEST_F(L23LookupTest, OneLookUpObjectAnswersEveryKeyFromOneReading) {
  Table({"1,a,砂,b", "2,c,ｶﾞﾗ,d", "3,e,砂,f", "4,g"});
  const coding::PatternFolder tables(patdat_);
  // This rewrite comes after the folder was opened, so none of the answers below see record "5".
  Table({"5,a,礫,b"});  // read once, when the folder was opened
  L23Lookup l23(tables.place_table());
  EXPECT_EQ(l23.Find(u"砂"), u"1");
  EXPECT_EQ(l23.Find(u"がら"), u"2");
  // The failure does not stop later look-ups: 砂 is still found in record one.
  EXPECT_THROW(l23.Find(u"礫"), text::Failure);
  EXPECT_EQ(l23.Find(u"砂"), u"1");
}

TEST_F(L23LookupTest, UndecodableBytesFailAtTheFirstLookUp) {
  test::WriteBytes(dir_ / "d" / "PATDAT" / "L23.txt", "7,a,\x82,b\r\n");
  const coding::PatternFolder tables(patdat_);
  L23Lookup l23(tables.place_table());
  EXPECT_THROW(l23.Find(u"砂"), text::Failure);
  // The failure repeats on every call rather than only the first.
  EXPECT_THROW(l23.Find(u"砂"), text::Failure);
}

TEST(L23CompareTest, IsBlindToCaseWidthAndKanaOnly) {
  EXPECT_TRUE(TextEqualsIgnoringCaseWidthKana(u"ｱｲｳﾊﾟｰ", u"アイウパー"));
  EXPECT_TRUE(TextEqualsIgnoringCaseWidthKana(u"ぱいぷ", u"ﾊﾟｲﾌﾟ"));
  EXPECT_TRUE(TextEqualsIgnoringCaseWidthKana(u"Ｎｏ．１", u"no.1"));
  EXPECT_FALSE(TextEqualsIgnoringCaseWidthKana(u"ハ", u"パ"));
  EXPECT_FALSE(TextEqualsIgnoringCaseWidthKana(u"砂", u"沙"));
  EXPECT_FALSE(TextEqualsIgnoringCaseWidthKana(u"AB", u"ABC"));
}

}  // namespace
}  // namespace m2v::convert
