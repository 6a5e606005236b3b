// Writes the CP932 codec's tables (src/text/cp932_tables.inc) from glibc's converter named
// "CP932". The name matters: "SHIFT_JIS" is the JIS table, another code page. Run once when
// the rules below change; the tables are committed, and a test checks they are current.
//
// The rules, decided here for every platform:
// - A byte or a pair of bytes reads as glibc reads it. glibc refuses the single bytes 0x80,
//   0xA0 and 0xFD-0xFF, which Windows alone reads (as U+0080, U+F8F0-U+F8F3): refused.
// - A UTF-16 code unit is written as glibc writes it, but only when those bytes read back as
//   the same unit. glibc also writes U+301C, U+2212, U+2016, U+00A5, U+203E, U+00A2, U+00A3,
//   U+00AC and U+2014 as codes of other characters; Windows without best fit writes "?", and
//   so does the codec. Of the NEC and IBM duplicates, glibc picks the codes Windows picks.

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

bool IsLeadByte(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsRefusedSingleByte(int b) { return b == 0x80 || b == 0xA0 || b >= 0xFD; }

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("no iconv converter from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The output when the converter takes all of the input without an error.
  std::optional<std::string> Convert(std::string input) const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in = input.data();
    std::size_t in_left = input.size();
    char* dst = out;
    std::size_t dst_left = sizeof out;
    if (iconv(cd_, &in, &in_left, &dst, &dst_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return std::nullopt;
    }
    return std::string(out, static_cast<std::size_t>(dst - out));
  }

 private:
  iconv_t cd_;
};

// The one UTF-16 code unit the bytes read as, 0 when they are not one CP932 character.
char16_t Decode(const Converter& decoder, const std::string& bytes) {
  const std::optional<std::string> out = decoder.Convert(bytes);
  if (!out || out->size() != 2) return 0;
  const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>((*out)[0]) |
                                              (static_cast<unsigned char>((*out)[1]) << 8));
  if (unit == 0) throw std::runtime_error("a non-ASCII code read as U+0000");
  return unit;
}

void PrintRow(std::FILE* f, const std::vector<unsigned>& values, int digits) {
  for (std::size_t i = 0; i < values.size(); i += 12) {
    std::fprintf(f, "   ");
    for (std::size_t j = i; j < values.size() && j < i + 12; ++j) {
      std::fprintf(f, " 0x%0*X,", digits, values[j]);
    }
    std::fprintf(f, "\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_cp932_tables OUTPUT\n");
    return 2;
  }
  try {
    const Converter decoder("UTF-16LE", "CP932");
    const Converter encoder("CP932", "UTF-16LE");

    std::vector<unsigned> single(0x80, 0);
    for (int b = 0x80; b < 0x100; ++b) {
      if (IsLeadByte(b) || IsRefusedSingleByte(b)) continue;
      single[b - 0x80] = Decode(decoder, std::string(1, static_cast<char>(b)));
    }
    std::vector<std::vector<unsigned>> pairs;
    std::vector<char16_t> decoded_pair(0x10000, 0);  // by lead * 256 + trail
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(lead)) continue;
      std::vector<unsigned> row;
      for (int trail = 0; trail < 0x100; ++trail) {
        const char16_t unit =
            Decode(decoder, std::string{static_cast<char>(lead), static_cast<char>(trail)});
        decoded_pair[lead * 256 + trail] = unit;
        if (trail >= 0x40 && trail <= 0xFC) {
          row.push_back(unit);
        } else if (unit != 0) {
          throw std::runtime_error("a pair with a trail byte outside 0x40-0xFC");
        }
      }
      pairs.push_back(std::move(row));
    }

    // Every unit's exact form; surrogates have none (CP932 stays inside the BMP).
    std::vector<unsigned> form(0x10000, 0);
    for (unsigned c = 0x80; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const std::optional<std::string> bytes =
          encoder.Convert(std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)});
      if (!bytes || bytes->empty() || bytes->size() > 2) continue;
      const int first = static_cast<unsigned char>((*bytes)[0]);
      if (bytes->size() == 1) {
        const char16_t back = first < 0x80 ? static_cast<char16_t>(first) : single[first - 0x80];
        if (back == c) form[c] = static_cast<unsigned>(first);
      } else {
        const int second = static_cast<unsigned char>((*bytes)[1]);
        if (decoded_pair[first * 256 + second] == c) form[c] = (first << 8) | second;
      }
    }

    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    std::fprintf(f,
                 "// Written by tools/make_cp932_tables.cpp from glibc's CP932 converter, with "
                 "the rules\n// given there. Do not edit.\n// clang-format off\n\n");
    std::fprintf(f,
                 "// Bytes 0x80-0xFF read alone; 0 where a byte is not a character alone "
                 "(a lead byte, or\n// not CP932).\nconstexpr char16_t kSingleBytes[0x80] = {\n");
    PrintRow(f, single, 4);
    std::fprintf(f, "};\n\n");
    std::fprintf(f,
                 "// Pairs: a row for each lead byte 0x81-0x9F and 0xE0-0xFC, a column for "
                 "each trail byte\n// 0x40-0xFC; 0 where a pair is not CP932.\n"
                 "constexpr char16_t kDoubleBytes[60][189] = {\n");
    for (const std::vector<unsigned>& row : pairs) {
      std::fprintf(f, "  {\n");
      PrintRow(f, row, 4);
      std::fprintf(f, "  },\n");
    }
    std::fprintf(f, "};\n\n");

    // Two levels: a page of 256 units for every high byte, the pages without a form shared.
    std::vector<unsigned> page_of(256, 0);
    std::vector<std::vector<unsigned>> pages{std::vector<unsigned>(256, 0)};
    for (unsigned high = 0; high < 256; ++high) {
      std::vector<unsigned> page(form.begin() + high * 256, form.begin() + high * 256 + 256);
      if (high == 0) {
        for (unsigned c = 0; c < 0x80; ++c) page[c] = c;  // ASCII, read by the fast path too
      }
      bool empty = true;
      for (unsigned v : page) empty = empty && v == 0;
      if (empty) continue;
      page_of[high] = static_cast<unsigned>(pages.size());
      pages.push_back(std::move(page));
    }
    if (pages.size() > 256) throw std::runtime_error("more than 256 pages");
    std::fprintf(f,
                 "// UTF-16 code unit u to CP932: kEncodePages[kEncodePageOf[u >> 8]][u & 0xFF] "
                 "is 0 where u\n// has no exact form (page 0 has none), one byte below 0x100, "
                 "else two (the lead byte high).\n"
                 "constexpr std::uint8_t kEncodePageOf[256] = {\n");
    PrintRow(f, page_of, 2);
    std::fprintf(f, "};\n\nconstexpr std::uint16_t kEncodePages[%zu][256] = {\n", pages.size());
    for (const std::vector<unsigned>& page : pages) {
      std::fprintf(f, "  {\n");
      PrintRow(f, page, 4);
      std::fprintf(f, "  },\n");
    }
    std::fprintf(f, "};\n");
    if (std::fclose(f) != 0) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_cp932_tables: %s\n", e.what());
    return 1;
  }
  return 0;
}
