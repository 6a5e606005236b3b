#include "text/cp932.h"

#include <cstdint>

namespace m2v::text {
namespace {

#include "text/cp932_tables.inc"

constexpr char16_t kReplacement = u'\uFFFD';

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The character of a lead and a trail byte, 0 when the pair is not CP932.
char16_t DecodePair(unsigned char lead, unsigned char trail) {
  if (trail < 0x40 || trail > 0xFC) return 0;
  return kDoubleBytes[lead <= 0x9F ? lead - 0x81 : lead - 0xC1][trail - 0x40];
}

// 0 when the unit has no exact form, one byte below 0x100, else two.
std::uint16_t FormOf(char16_t unit) { return kEncodePages[kEncodePageOf[unit >> 8]][unit & 0xFF]; }

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

DecodedText DecodeCp932(std::string_view bytes) {
  DecodedText result;
  const std::size_t size = bytes.size();
  result.text.resize(size);
  char16_t* out = result.text.data();
  std::size_t pos = 0;
  while (pos < size) {
    while (pos < size && static_cast<unsigned char>(bytes[pos]) < 0x80) {
      *out++ = static_cast<char16_t>(bytes[pos++]);
    }
    if (pos == size) break;
    // The run of characters that are not ASCII, each a lead byte with the byte after it or
    // one byte. A bad byte is reported and skipped alone and reading goes on from the next
    // one, but a lead byte out of step then never pairs with the ASCII byte after the run.
    std::size_t end = pos;
    while (end < size && static_cast<unsigned char>(bytes[end]) >= 0x80) {
      end += IsLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
    }
    if (end > size) end = size;
    while (pos < end) {
      const unsigned char b = static_cast<unsigned char>(bytes[pos]);
      if (b < 0x80) {  // a trail byte read alone after a bad byte
        *out++ = b;
        ++pos;
        continue;
      }
      // A lead byte alone is 0 in kSingleBytes: a bad byte.
      const bool pair = IsLeadByte(b) && pos + 1 < end;
      const char16_t unit =
          pair ? DecodePair(b, static_cast<unsigned char>(bytes[pos + 1])) : kSingleBytes[b - 0x80];
      if (unit != 0) {
        *out++ = unit;
        pos += pair ? 2 : 1;
      } else {
        result.bad_bytes.push_back(pos);
        *out++ = kReplacement;
        ++pos;
      }
    }
  }
  result.text.resize(static_cast<std::size_t>(out - result.text.data()));
  return result;
}

std::string EncodeCp932(std::u16string_view text) {
  std::string result;
  const std::size_t size = text.size();
  result.resize(size * 2);
  char* out = result.data();
  for (std::size_t i = 0; i < size;) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
      ++i;
      continue;
    }
    const std::uint16_t form = FormOf(unit);
    if (form == 0) {
      // A high surrogate takes the unit after it along, whatever it is unless ASCII: one
      // "?" for both, and nothing at all for a tag character (U+E0000-U+E007F).
      const bool two = IsHighSurrogate(unit) && i + 1 < size && text[i + 1] >= 0x80;
      if (!(two && unit == 0xDB40 && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDC7F)) {
        *out++ = '?';
      }
      i += two ? 2 : 1;
      continue;
    }
    if (form > 0xFF) *out++ = static_cast<char>(form >> 8);
    *out++ = static_cast<char>(form & 0xFF);
    ++i;
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
  return result;
}

bool HasCp932Form(std::u16string_view text) {
  for (char16_t unit : text) {
    if (unit >= 0x80 && FormOf(unit) == 0) return false;
  }
  return true;
}

}  // namespace m2v::text
