/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Utf8ToUtf16 checks each lead byte
 * and the range of the byte after it, builds the code point from the continuation bytes and writes
 * it through AppendUtf16. Utf16ToUtf8 joins surrogate pairs back into code points and writes them
 * through AppendUtf8. Both write U+FFFD where the input cannot be converted. HostNameToUtf16 uses
 * the two as a round trip to decide whether a name's bytes are UTF-8, and otherwise tries the
 * CP932 decoder.
 */
#include "text/utf.h"

#include <cstddef>

#include "text/cp932.h"

namespace m2v::text {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Code points past U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top ten
// bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// The caller passes a scalar value no greater than U+10FFFF, so at most four bytes are written.
// For example, U+3042 takes the three-byte branch and gives E3 81 82.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // UTF-16 never needs more units than the UTF-8 input has bytes, so this reserve is enough.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // The second byte's range excludes overlong forms, encoded surrogates and values past
    // U+10FFFF, so every sequence that completes is a scalar value.
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong two-byte forms, F5-FF would go past U+10FFFF, and 80-BF
    // are continuation bytes seen alone. All of them fall to the else branch and become one U+FFFD
    // each.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For E3 81 82, cp is 3, then 0xC1, then 0x3042.
    char32_t cp = lead & (0xFF >> (length + 1));
    std::size_t j = i + 1;
    bool complete = true;
    for (int k = 1; k < length; ++k, ++j) {
      // Past the end the byte reads as 0, which never fits, so a sequence cut short by the end of
      // the text gives one replacement.
      const unsigned char byte = j < text.size() ? static_cast<unsigned char>(text[j]) : 0;
      const bool fits =
          j < text.size() && (k == 1 ? (byte >= low && byte <= high) : IsContinuation(byte));
      if (!fits) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (byte & 0x3F);
    }
    if (complete) {
      AppendUtf16(out, cp);
    } else {
      // One replacement for the truncated sequence; the byte that broke it starts anew.
      out += kReplacement;
    }
    // On a break, j still points at the byte that failed, because the loop left before ++j, so
    // that byte is read again as a lead. On success, j is i + length.
    i = j;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // A BMP unit needs at most three bytes, and a surrogate pair needs four bytes for its two units,
  // so three per unit is enough.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      const char32_t cp = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      AppendUtf8(out, cp);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::u16string HostNameToUtf16(std::string_view bytes) {
  std::u16string text = Utf8ToUtf16(bytes);
  // The bytes round-trip only when no replacement was made, because each replacement writes EF BF
  // BD in place of the bad byte or bytes.
  if (Utf16ToUtf8(text) == bytes) return text;
  DecodedText cp932 = DecodeCp932(bytes);
  // CP932 is taken only when every byte decoded; when neither decoding is clean, the UTF-8 reading
  // with its replacements is returned.
  if (cp932.bad_bytes.empty()) return std::move(cp932.text);
  return text;
}

}  // namespace m2v::text
