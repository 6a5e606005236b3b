#pragma once

// The CP932 (Windows Japanese) codec. Both editions read and write through the same
// tables (cp932_tables.inc, made once by tools/make_cp932_tables.cpp, which holds the rules),
// so the same bytes give the same characters on every platform: 0x80, 0xA0 and 0xFD-0xFF are
// not CP932 (Windows alone would take them), and a character without an exact CP932 form (one
// that does not decode back to itself, such as U+301C or U+00A5) is written as "?", as
// Windows does without best fit.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace m2v::text {

// A bad byte is reported and skipped alone, and reading goes on from the byte after it, so
// the trail of a bad pair reads as itself ("81 20" is U+FFFD and a blank). A run of bytes
// that are not ASCII is first cut into characters, a lead byte with the byte after it; a lead
// byte that falls out of step after a bad byte is not paired with the ASCII byte that ends its
// run ("85 81 41" is two bad bytes, then "A").
struct DecodedText {
  std::u16string text;                 // each bad byte is U+FFFD here
  std::vector<std::size_t> bad_bytes;  // offsets (0-based) of bytes that are not CP932
};

DecodedText DecodeCp932(std::string_view bytes);
// Outside the BMP there is no CP932: a high surrogate and the unit after it, unless that is
// ASCII, become one "?" (a tag character U+E0000-U+E007F nothing); a lone surrogate is "?".
std::string EncodeCp932(std::u16string_view text);

// True when every character of the text has an exact CP932 form.
bool HasCp932Form(std::u16string_view text);

}  // namespace m2v::text
