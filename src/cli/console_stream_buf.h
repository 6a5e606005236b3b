#pragma once

// The command line's messages are UTF-8 text. A Windows console shows text right only when
// it is handed over as UTF-16 (its code page is the user's, not UTF-8); this buffer takes
// the UTF-8 bytes a stream writes and hands whole characters on as UTF-16, so that a
// character split between two writes is never torn.

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace m2v::cli {

class ConsoleStreamBuf : public std::streambuf {
 public:
  // `write` puts text on the console; false when it could not.
  explicit ConsoleStreamBuf(std::function<bool(std::u16string_view)> write);
  ~ConsoleStreamBuf() override;
  ConsoleStreamBuf(const ConsoleStreamBuf&) = delete;
  ConsoleStreamBuf& operator=(const ConsoleStreamBuf&) = delete;

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  // Hands on every whole character held; the bytes of one begun but not ended stay.
  bool HandOn();

  std::function<bool(std::u16string_view)> write_;
  std::string held_;
};

}  // namespace m2v::cli
