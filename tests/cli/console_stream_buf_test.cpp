#include "cli/console_stream_buf.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace m2v::cli {
namespace {

// What a console would have been handed, write by write.
struct Console {
  std::u16string shown;
  int writes = 0;
  bool Write(std::u16string_view text) {
    shown += text;
    ++writes;
    return true;
  }
};

TEST(ConsoleStreamBuf, HandsOnWholeCharactersHoweverTheBytesAreSplit) {
  const std::string message = "変換が正常に終了しました。\nD:\\現場\\X1.TXT 𠮷 ok\n";
  // Every split point, the middle of each multi-byte character among them.
  for (std::size_t split = 0; split <= message.size(); ++split) {
    Console console;
    {
      ConsoleStreamBuf buf([&](std::u16string_view text) { return console.Write(text); });
      std::ostream out(&buf);
      out << message.substr(0, split) << std::flush;
      // Nothing torn reached the console at the flush.
      EXPECT_EQ(console.shown.find(u'\uFFFD'), std::u16string::npos) << split;
      out << message.substr(split) << std::flush;
    }
    EXPECT_EQ(console.shown, u"変換が正常に終了しました。\nD:\\現場\\X1.TXT 𠮷 ok\n") << split;
  }
}

TEST(ConsoleStreamBuf, BytesThatAreNoTextAreShownAsReplacementNotHeld) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"a\x82\xA0z", u"a\uFFFD\uFFFDz"},  // CP932 bytes that slipped through
      {"end\xE3\x81", u"end\uFFFD"},      // a character that never ends
      {"\xFF\n", u"\uFFFD\n"},
  };
  for (const auto& [bytes, shown] : cases) {
    Console console;
    {
      ConsoleStreamBuf buf([&](std::u16string_view text) { return console.Write(text); });
      std::ostream out(&buf);
      out << bytes << std::flush;
    }
    EXPECT_EQ(console.shown, shown);
  }
}

TEST(ConsoleStreamBuf, AFailedWriteFailsTheStream) {
  ConsoleStreamBuf buf([](std::u16string_view) { return false; });
  std::ostream out(&buf);
  out << "x" << std::flush;
  EXPECT_TRUE(out.bad());
}

}  // namespace
}  // namespace m2v::cli
