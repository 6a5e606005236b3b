#include "cli/console_stream_buf.h"

#include <utility>

#include "text/utf.h"

namespace m2v::cli {
namespace {

// Where the last character of `bytes` that is not yet complete begins; bytes.size() when
// every character is whole. Bytes that can begin no character count as whole: they are
// handed on (as U+FFFD) rather than held for ever.
std::size_t CompleteEnd(std::string_view bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

}  // namespace

ConsoleStreamBuf::ConsoleStreamBuf(std::function<bool(std::u16string_view)> write)
    : write_(std::move(write)) {}

ConsoleStreamBuf::~ConsoleStreamBuf() {
  HandOn();
  // What is left is a character that never ended.
  if (!held_.empty()) write_(text::Utf8ToUtf16(held_));
}

ConsoleStreamBuf::int_type ConsoleStreamBuf::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  held_ += traits_type::to_char_type(byte);
  if (held_.size() >= 4096 && !HandOn()) return traits_type::eof();
  return byte;
}

std::streamsize ConsoleStreamBuf::xsputn(const char* bytes, std::streamsize count) {
  held_.append(bytes, static_cast<std::size_t>(count));
  if (held_.size() >= 4096 && !HandOn()) return 0;
  return count;
}

int ConsoleStreamBuf::sync() { return HandOn() ? 0 : -1; }

bool ConsoleStreamBuf::HandOn() {
  const std::size_t end = CompleteEnd(held_);
  if (end == 0) return true;
  const bool written = write_(text::Utf8ToUtf16(std::string_view(held_).substr(0, end)));
  held_.erase(0, end);
  return written;
}

}  // namespace m2v::cli
