#include "text/cp932.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace m2v::text {
namespace {

using ::testing::ElementsAre;

struct RoundTrip {
  std::u16string text;
  std::string bytes;
};

// A failing case shows its bytes, not the addresses inside the strings.
void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << "bytes";
  for (const unsigned char byte : c.bytes) *os << ' ' << std::hex << static_cast<int>(byte);
}

class Cp932RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Cp932RoundTripTest, DecodesAndEncodesTheWindowsTable) {
  const RoundTrip& c = GetParam();
  const DecodedText decoded = DecodeCp932(c.bytes);
  EXPECT_EQ(decoded.text, c.text);
  EXPECT_TRUE(decoded.bad_bytes.empty());
  EXPECT_EQ(EncodeCp932(c.text), c.bytes);
  EXPECT_TRUE(HasCp932Form(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932RoundTripTest,
    ::testing::Values(RoundTrip{u"ABC 1,\\", "ABC 1,\\"},      // 0x5C stays a backslash
                      RoundTrip{u"～", "\x81\x60"},            // U+FF5E, not U+301C
                      RoundTrip{u"－", "\x81\x7C"},            // U+FF0D
                      RoundTrip{u"∥", "\x81\x61"},             // U+2225
                      RoundTrip{u"￢", "\x81\xCA"},            // U+FFE2
                      RoundTrip{u"＼", "\x81\x5F"},            // U+FF3C
                      RoundTrip{u"ｶﾞｰ", "\xB6\xDE\xB0"},       // half-width katakana
                      RoundTrip{u"ソ表", "\x83\x5C\x95\x5C"},  // trail byte 0x5C
                      RoundTrip{u"\uE000", "\xF0\x40"},        // user-defined area
                      RoundTrip{u"ⅰ", "\xFA\x40"},             // NEC-selected IBM duplicate
                      RoundTrip{u"砂混じり粘土",
                                "\x8D\xBB\x8D\xAC\x82\xB6\x82\xE8\x94\x53\x93\x79"},
                      RoundTrip{u"", ""}));

TEST(Cp932Test, ReportsEveryByteThatIsNotCp932AndGoesOn) {
  // 0x80, 0xA0 and 0xFD-0xFF are refused on every platform; a lead byte with a bad trail
  // is one bad byte, and the trail then reads as itself.
  const DecodedText decoded =
      DecodeCp932(std::string("A\x80"
                              "B\xA0\xFD\x81 C\x82",
                              9));
  EXPECT_EQ(decoded.text, u"A\uFFFDB\uFFFD\uFFFD\uFFFD C\uFFFD");
  EXPECT_THAT(decoded.bad_bytes, ElementsAre(1, 3, 4, 5, 8));
}

TEST(Cp932Test, ReportsUtf8AsBadBytes) {
  const DecodedText decoded = DecodeCp932("\xE7\xA0\x82");  // "砂" saved as UTF-8
  EXPECT_FALSE(decoded.bad_bytes.empty());
}

TEST(Cp932Test, WritesQuestionMarkForCharactersWithoutAnExactForm) {
  // glibc would map the first five one way; Windows without best fit writes "?".
  EXPECT_EQ(EncodeCp932(u"a\u301C\u2212\u2016\u00A5\u203E\u00E9b"), "a??????b");
  EXPECT_EQ(EncodeCp932(u"\U0001F600x"), "?x");                       // outside the BMP
  EXPECT_EQ(EncodeCp932(std::u16string(1, u'\xD800') + u"x"), "?x");  // lone surrogate
  EXPECT_FALSE(HasCp932Form(u"砂\u301C"));
  EXPECT_TRUE(HasCp932Form(u"砂～"));
  // glibc maps these to codes of other characters, Windows to bytes no one reads back.
  EXPECT_EQ(EncodeCp932(u"\u00A2\u00A3\u00AC\u2014|\u0080\uF8F0\uF8F1\uF8F2\uF8F3"), "????|?????");
}

struct DecodeCase {
  std::string bytes;
  std::u16string text;
  std::vector<std::size_t> bad_bytes;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << "bytes";
  for (const unsigned char byte : c.bytes) *os << ' ' << std::hex << static_cast<int>(byte);
}

class Cp932RecoveryTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932RecoveryTest, SkipsABadByteAloneAndKeepsLeadBytesInsideTheirRun) {
  const DecodeCase& c = GetParam();
  const DecodedText decoded = DecodeCp932(c.bytes);
  EXPECT_EQ(decoded.text, c.text);
  EXPECT_EQ(decoded.bad_bytes, c.bad_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp932RecoveryTest,
    ::testing::Values(
        DecodeCase{"\x81\x20", u"\uFFFD ", {0}},                        // trail read alone
        DecodeCase{"A\x82", u"A\uFFFD", {1}},                           // lead byte at the end
        DecodeCase{"\x85\x40", u"\uFFFD@", {0}},                        // an empty row
        DecodeCase{"\x85\x82\xA0", u"\uFFFD\u3042", {0}},               // the trail leads
        DecodeCase{"\x85\x81\x41", u"\uFFFD\uFFFDA", {0, 1}},           // 0x41 ends the run
        DecodeCase{"\x85\x81\x81\x41", u"\uFFFD\uFF1DA", {0}},          // 0x81 0x81 is "＝"
        DecodeCase{"\x81\x7F\xB1", u"\uFFFD\x7F\uFF71", {0}},           // 0x7F is no trail
        DecodeCase{"\xFD\x82\xA0\xFF", u"\uFFFD\u3042\uFFFD", {0, 3}},  // refused bytes
        DecodeCase{std::string("\x88\x00\x8D\xBB", 4), std::u16string(u"\uFFFD\0\u7802", 3), {0}}));

struct EncodeCase {
  std::u16string text;
  std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
  *os << "units";
  for (const char16_t unit : c.text) *os << ' ' << std::hex << static_cast<int>(unit);
}

class Cp932SurrogateTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Cp932SurrogateTest, WritesOneQuestionMarkForAHighSurrogateAndTheUnitAfterIt) {
  EXPECT_EQ(EncodeCp932(GetParam().text), GetParam().bytes);
  EXPECT_FALSE(HasCp932Form(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Units, Cp932SurrogateTest,
    ::testing::Values(EncodeCase{u"\U00020B9F\u3042", "?\x82\xA0"},  // a pair, then "あ"
                      EncodeCase{u"\xD800\u3042", "?"},              // not a pair, one "?"
                      EncodeCase{u"\xD800\xD800\u3042", "?\x82\xA0"},
                      EncodeCase{u"\xD800"
                                 u"A",
                                 "?A"},                          // ASCII stays
                      EncodeCase{u"\u3042\xD800", "\x82\xA0?"},  // at the end
                      EncodeCase{u"\xDC00\u3042", "?\x82\xA0"},  // a low one alone
                      EncodeCase{u"x\U000E0001y", "xy"},         // a tag character
                      EncodeCase{u"\U000E0080", "?"}));

#ifndef _WIN32

// glibc's converter named "CP932" is the reference the tables were made from; the rules the
// codec adds are restated here.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> Convert(std::string input) const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in = input.data();
    std::size_t in_left = input.size();
    char* dst = out;
    std::size_t dst_left = sizeof out;
    if (iconv(cd_, &in, &in_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    return std::string(out, static_cast<std::size_t>(dst - out));
  }

 private:
  iconv_t cd_;
};

std::string Utf16Le(char16_t unit) {
  return {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
}

class Cp932AgainstGlibcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(decoder_.ok());
    ASSERT_TRUE(encoder_.ok());
  }

  // What one byte alone reads as: glibc's character, none for the bytes only Windows reads.
  std::optional<char16_t> ReadAlone(unsigned char b) const {
    if (b == 0x80 || b == 0xA0 || b >= 0xFD) return std::nullopt;
    return ReadAsOne(std::string(1, static_cast<char>(b)));
  }

  std::optional<char16_t> ReadAsOne(const std::string& bytes) const {
    const std::optional<std::string> out = decoder_.Convert(bytes);
    if (!out || out->size() != 2) return std::nullopt;
    return static_cast<char16_t>(static_cast<unsigned char>((*out)[0]) |
                                 (static_cast<unsigned char>((*out)[1]) << 8));
  }

  Iconv decoder_{"UTF-16LE", "CP932"};
  Iconv encoder_{"CP932", "UTF-16LE"};
};

TEST_F(Cp932AgainstGlibcTest, ReadsEveryByteAndEveryPairAsGlibcDoes) {
  int differences = 0;
  for (int b = 0; b < 0x100; ++b) {
    const std::string bytes(1, static_cast<char>(b));
    const std::optional<char16_t> unit = ReadAlone(static_cast<unsigned char>(b));
    const DecodedText decoded = DecodeCp932(bytes);
    const DecodedText expected =
        unit ? DecodedText{std::u16string(1, *unit), {}} : DecodedText{u"\uFFFD", {0}};
    if (decoded.text != expected.text || decoded.bad_bytes != expected.bad_bytes) {
      ADD_FAILURE() << "byte " << std::hex << b;
      ++differences;
    }
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    for (int t = 0; lead && t < 0x100 && differences < 10; ++t) {
      const std::string pair{static_cast<char>(b), static_cast<char>(t)};
      const DecodedText got = DecodeCp932(pair);
      // A bad pair is a bad lead byte, then the trail alone (a lead byte there is cut off).
      DecodedText want;
      if (const std::optional<char16_t> one = ReadAsOne(pair)) {
        want.text = std::u16string(1, *one);
      } else {
        const std::optional<char16_t> trail = ReadAlone(static_cast<unsigned char>(t));
        want.text = std::u16string(u"\uFFFD") + (trail ? *trail : u'\uFFFD');
        want.bad_bytes = trail ? std::vector<std::size_t>{0} : std::vector<std::size_t>{0, 1};
      }
      if (got.text != want.text || got.bad_bytes != want.bad_bytes) {
        ADD_FAILURE() << "pair " << std::hex << b << ' ' << t;
        ++differences;
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST_F(Cp932AgainstGlibcTest, WritesEveryUnitAsGlibcDoesWhenItReadsBack) {
  int differences = 0;
  for (unsigned c = 0; c < 0x10000 && differences < 10; ++c) {
    const char16_t unit = static_cast<char16_t>(c);
    std::string want = "?";
    if (unit < 0x80) {
      want = std::string(1, static_cast<char>(unit));
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      const std::optional<std::string> bytes = encoder_.Convert(Utf16Le(unit));
      // Only an exact form: glibc writes U+301C, U+00A5, ... as codes of other characters.
      if (bytes && ReadAsOne(*bytes) == unit) want = *bytes;
    }
    const std::u16string text(1, unit);
    if (EncodeCp932(text) != want || HasCp932Form(text) != (unit == u'?' || want != "?")) {
      ADD_FAILURE() << "unit " << std::hex << c;
      ++differences;
    }
  }
  EXPECT_EQ(differences, 0);
}

#else

// The Windows code page, as the system reads and writes it, differs only where the codec
// refuses: the single bytes 0x80, 0xA0 and 0xFD-0xFF.
bool IsRefusedSingleByte(unsigned char b) { return b == 0x80 || b == 0xA0 || b >= 0xFD; }

TEST(Cp932AgainstWindowsTest, ReadsEveryPairAsWindowsDoes) {
  int differences = 0;
  for (int b = 0x80; b < 0x100; ++b) {
    for (int t = -1; t < 0x100 && differences < 10; ++t) {
      std::string bytes(1, static_cast<char>(b));
      if (t >= 0) bytes.push_back(static_cast<char>(t));
      if (t >= 0 && !((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) break;
      wchar_t wide[2] = {};
      const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), wide, 2);
      const DecodedText decoded = DecodeCp932(bytes);
      const bool windows_reads = n == 1 && !(t < 0 && IsRefusedSingleByte(b));
      const bool same =
          windows_reads ? decoded.bad_bytes.empty() && decoded.text == std::u16string(1, wide[0])
                        : !decoded.bad_bytes.empty() && decoded.bad_bytes[0] == 0;
      if (!same) {
        ADD_FAILURE() << "bytes " << std::hex << b << (t < 0 ? "" : " ") << (t < 0 ? 0 : t);
        ++differences;
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(Cp932AgainstWindowsTest, WritesEveryUnitAsWindowsDoesWithoutBestFit) {
  int differences = 0;
  for (unsigned c = 0x80; c < 0x10000 && differences < 10; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const wchar_t wide = static_cast<wchar_t>(c);
    char buf[4];
    BOOL used_default = FALSE;
    const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, buf, sizeof buf, "?",
                                      &used_default);
    std::string want = "?";
    if (n > 0 && !used_default &&
        !(n == 1 && IsRefusedSingleByte(static_cast<unsigned char>(buf[0])))) {
      want.assign(buf, static_cast<std::size_t>(n));
    }
    if (EncodeCp932(std::u16string(1, static_cast<char16_t>(c))) != want) {
      ADD_FAILURE() << "unit " << std::hex << c;
      ++differences;
    }
  }
  EXPECT_EQ(differences, 0);
}

#endif

}  // namespace
}  // namespace m2v::text
