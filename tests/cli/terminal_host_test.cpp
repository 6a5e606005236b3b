#include "cli/terminal_host.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace m2v::cli {
namespace {

// The create-folder question on a terminal: Japanese and English replies, any letter case,
// blanks of either width around them, and a reply it cannot read asked again, not taken as No.
TEST(TerminalHost, TakesYesAndNoInEitherLanguageAndAsksAgainOnAnythingElse) {
  struct Case {
    std::string input;
    bool answer;
    int asked;
  };
  const Case cases[] = {
      {"y\n", true, 1},
      {"YES\n", true, 1},
      {"\xe3\x81\xaf\xe3\x81\x84\n", true, 1},  // はい
      {"\x82\xcd\x82\xa2\r\n", true, 1},        // はい from a CP932 console
      {" \xe3\x80\x80y \n", true, 1},           // full-width blank before it
      {"n\n", false, 1},
      {"No\n", false, 1},
      {"\xe3\x81\x84\xe3\x81\x84\xe3\x81\x88\n", false, 1},  // いいえ
      {"\n", false, 1},                                      // N is the default
      {"", false, 1},                                        // no more input
      {"maybe\nja\ny\n", true, 3},
      {"x\n", false, 2},  // then no more input
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream err;
    TerminalHost host(u"a", u"b", std::nullopt, true, in, err);
    EXPECT_EQ(host.AskYesNo(u"作成しますか？"), c.answer) << c.input;
    const std::string shown = err.str();
    int asked = 0;
    for (std::size_t at = shown.find("[y/N]"); at != std::string::npos;
         at = shown.find("[y/N]", at + 1)) {
      ++asked;
    }
    EXPECT_EQ(asked, c.asked) << c.input;
    EXPECT_EQ(shown.find("答えてください") != std::string::npos, c.asked > 1) << c.input;
  }
}

}  // namespace
}  // namespace m2v::cli
