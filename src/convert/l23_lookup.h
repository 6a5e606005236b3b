#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "coding/pattern_folder.h"

namespace m2v::convert {

// Look-ups in L23.txt, its records indexed at the first one.
class L23Lookup {
 public:
  // `table` must outlive the look-up.
  explicit L23Lookup(const coding::PatternFile& table) : table_(table) {}
  // Field 1 of the first record whose field 3 equals key, compared blind to letter case, to
  // full and half width and to hiragana and katakana; "  " (two blanks) when none matches or
  // the file is missing or empty. Throws Failure when the file cannot be read, or ends inside
  // a record and no record before that one matches.
  std::u16string Find(std::u16string_view key);

 private:
  const coding::PatternFile& table_;
  bool indexed_ = false;
  std::unordered_map<std::u16string, std::u16string> first_;  // folded field 3 -> field 1
  std::optional<std::u16string> failure_at_end_;
};

// The comparison L23Lookup uses.
bool TextEqualsIgnoringCaseWidthKana(std::u16string_view a, std::u16string_view b);

}  // namespace m2v::convert
