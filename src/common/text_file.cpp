/*
 * Reads and writes the system's CP932 text files. Bytes are split into lines on CR, LF or CR LF
 * before decoding, and each bad byte keeps its line and file offset. ReadFileBytes turns each
 * platform refusal into a text::Failure. LineReader hands out the decoded lines in order, and
 * FieldReader streams comma fields across them, skipping blank lines. TextWriter has two modes: a
 * Create writer gathers every line in memory and writes the whole file on Close, either replacing
 * it or leaving a synced work file to a DeferredOutputs, while an Append writer writes at once and
 * cuts the file back to its old length when a write fails.
 */
#include "common/text_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "common/deferred_outputs.h"
#include "platform/platform.h"
#include "text/cp932.h"
#include "text/failure.h"
#include "text/text_util.h"

namespace m2v::common {
namespace {

// The line-number suffix that failure messages end with.
std::u16string LineText(int line) { return u"（" + text::DecimalText(line) + u" 行目）"; }

// Gives the missing-drive message. ReadFileBytes and Create call it only to fail early; Append and
// TouchFile use the host path it returns.
std::filesystem::path HostPathOrThrow(const std::u16string& path, const char16_t* what) {
  std::optional<std::filesystem::path> host = platform::ToHostPath(path);
  if (!host) throw text::Failure(path + u"\n" + what + u"（ドライブがありません）");
  return *host;
}

bool IsFieldBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool IsBlankLine(std::u16string_view line) {
  return std::all_of(line.begin(), line.end(), IsFieldBlank);
}

// Only the first bad byte is reported, named by its line.
TextLines Cp932LinesOf(const std::u16string& name, std::string_view bytes) {
  TextLines lines = SplitCp932Lines(bytes);
  if (!lines.bad_bytes.empty()) {
    const BadByte& bad = lines.bad_bytes.front();
    throw text::Failure(name + u"\nShift-JIS でない文字があります。" + LineText(bad.line));
  }
  return lines;
}

}  // namespace

std::vector<std::string_view> SplitByteLines(std::string_view bytes) {
  // CR and LF are never trail bytes in CP932, so bytes can be split before decoding.
  std::vector<std::string_view> lines;
  // Counted first, so that a long survey's lines are not moved again and again as they grow.
  lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  // Example: "a\r\nb" gives "a" and "b". "a\r\n" gives only "a", because the loop stops once start
  // reaches the end. Empty bytes give no line.
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    lines.push_back(bytes.substr(start, end - start));
    if (end < bytes.size()) {
      end += (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
    }
    start = end;
  }
  return lines;
}

TextLines SplitCp932Lines(std::string_view bytes) {
  TextLines result;
  const std::vector<std::string_view> raw_lines = SplitByteLines(bytes);
  result.lines.reserve(raw_lines.size());
  int line = 0;
  for (std::string_view raw : raw_lines) {
    ++line;
    text::DecodedText decoded = text::DecodeCp932(raw);
    // The raw lines are views into `bytes`, so the pointer difference is the line's offset in the
    // file. In "ab\r\ncd" the second line starts at 4, and a bad byte at column 1 gets offset 5.
    const std::size_t start = static_cast<std::size_t>(raw.data() - bytes.data());
    for (std::size_t offset : decoded.bad_bytes) {
      result.bad_bytes.push_back(BadByte{line, start + offset, offset});
    }
    result.lines.push_back(std::move(decoded.text));
  }
  return result;
}

std::string ReadFileBytes(const std::u16string& path) {
  // Called first so that a path with no drive fails with that reason before any read is tried.
  HostPathOrThrow(path, u"ファイルを開けません。");
  platform::ReadRefusal refusal = platform::ReadRefusal::kNone;
  std::optional<std::string> bytes = platform::ReadRegularFile(path, refusal);
  switch (refusal) {
    case platform::ReadRefusal::kNone:
      break;
    case platform::ReadRefusal::kFolder:
      throw text::Failure(path + u"\nファイルを開けません。（フォルダです）");
    case platform::ReadRefusal::kNotAFile:
      throw text::Failure(path + u"\nファイルを開けません。（" + kNotAFileText + u"）");
    case platform::ReadRefusal::kReadError:
      throw text::Failure(path + u"\nファイルを読み取れません。");
    case platform::ReadRefusal::kCannotOpen:
      throw text::Failure(path + u"\nファイルを開けません。");
  }
  // Reached only with kNone, when the read gave bytes.
  return std::move(*bytes);
}

LineReader LineReader::Open(const std::u16string& path) {
  return FromBytes(path, ReadFileBytes(path));
}

LineReader LineReader::FromBytes(const std::u16string& name, std::string_view bytes) {
  return LineReader(name, Cp932LinesOf(name, bytes));
}

// The lines move into one shared vector, so copies of the reader share them and each keeps its own
// position.
LineReader::LineReader(std::u16string name, TextLines lines)
    : name_(std::move(name)),
      lines_(std::make_shared<const std::vector<std::u16string>>(std::move(lines.lines))) {}

std::u16string LineReader::ReadLine() {
  if (next_ >= lines_->size()) {
    // The line named is the one that was asked for: next_ + 1.
    throw text::Failure(name_ + u"\nファイルの終わりを越えて読もうとしました。" +
                        LineText(static_cast<int>(next_) + 1));
  }
  return (*lines_)[next_++];
}

FieldReader FieldReader::Open(const std::u16string& path) {
  return FromBytes(path, ReadFileBytes(path));
}

FieldReader FieldReader::FromBytes(const std::u16string& name, std::string_view bytes) {
  return FieldReader(name, std::move(Cp932LinesOf(name, bytes).lines));
}

FieldReader::FieldReader(std::u16string name, std::vector<std::u16string> lines)
    : name_(std::move(name)), lines_(std::move(lines)) {
  // Scans backwards for the last line with more than blanks. When every line is blank,
  // last_data_line_ stays 0 and HasMoreData is false from the start.
  for (std::size_t i = lines_.size(); i > 0; --i) {
    const std::u16string& line = lines_[i - 1];
    if (!IsBlankLine(line)) {
      last_data_line_ = i;
      break;
    }
  }
}

bool FieldReader::HasMoreData() const { return line_ < last_data_line_; }

std::u16string FieldReader::ReadField() {
  if (!HasMoreData()) {
    throw text::Failure(name_ + u"\nファイルの終わりを越えて読もうとしました。" +
                        LineText(static_cast<int>(line_) + 1));
  }
  // A line of blanks holds no field: a table a person left blank lines in (the soil table
  // then gains records after them) must not read every later record shifted.
  while (column_ == 0 && line_ < last_data_line_ && IsBlankLine(lines_[line_])) ++line_;
  // HasMoreData guaranteed a non-blank line below last_data_line_, so after the skip line_ still
  // indexes a real line.
  const std::u16string& line = lines_[line_];
  std::size_t i = column_;
  while (i < line.size() && IsFieldBlank(line[i])) ++i;
  std::u16string field;
  // Example: `  "a,b" x ,c` gives "a,b". The text after the closing quote is skipped up to the
  // comma.
  if (i < line.size() && line[i] == u'"') {
    const std::size_t close = line.find(u'"', i + 1);
    const std::size_t text_end = close == std::u16string::npos ? line.size() : close;
    field = line.substr(i + 1, text_end - i - 1);
    // A quote with no closing quote takes the rest of the line.
    i = close == std::u16string::npos ? line.size() : close + 1;
    while (i < line.size() && line[i] != u',') ++i;
  } else {
    const std::size_t start = i;
    while (i < line.size() && line[i] != u',') ++i;
    std::size_t end = i;
    while (end > start && IsFieldBlank(line[end - 1])) --end;
    // Example: " 12 ,x" gives start 1 and i 4; end is trimmed back to 3, so the field is "12".
    field = line.substr(start, end - start);
  }
  if (i < line.size()) {
    column_ = i + 1;  // past the comma; a comma at the line's end leaves one empty field
  } else {
    // A field that ends at the line's end moves on to the next line, so a line end separates
    // fields the way a comma does.
    ++line_;
    column_ = 0;
  }
  return field;
}

std::vector<std::u16string> FieldReader::ReadRecord(int count) {
  // Taken before any field is read, so a short record is reported at the line where it began.
  const int first_line = Line();
  std::vector<std::u16string> fields;
  fields.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    if (!HasMoreData()) {
      throw text::Failure(name_ + u"\n最後のレコードの項目が足りません。" + LineText(first_line));
    }
    fields.push_back(ReadField());
  }
  return fields;
}

// A Create writer touches nothing on disk until Close.
TextWriter::TextWriter(std::u16string path) : path_(std::move(path)), replaces_(true) {}

TextWriter::TextWriter(std::u16string path, std::ofstream out)
    : path_(std::move(path)), out_(std::move(out)) {}

TextWriter TextWriter::Create(const std::u16string& path, DeferredOutputs* deferred) {
  HostPathOrThrow(path, u"ファイルを作成できません。");
  TextWriter writer(path);
  writer.deferred_ = deferred;
  return writer;
}

TextWriter TextWriter::Append(const std::u16string& path) {
  const std::filesystem::path host = HostPathOrThrow(path, u"ファイルに書き込めません。");
  bool needs_line_end = false;
  std::uintmax_t length = 0;
  {
    // Opened at its end to learn the length. The last byte decides whether a CR LF must come
    // first. A missing or empty file gives length 0 and no leading line end.
    std::ifstream in(host, std::ios::binary | std::ios::ate);
    if (in && in.tellg() > 0) {
      length = static_cast<std::uintmax_t>(in.tellg());
      in.seekg(-1, std::ios::end);
      const int last = in.get();
      needs_line_end = last != '\n' && last != '\r';
    }
  }
  std::ofstream out(host, std::ios::binary | std::ios::app);
  if (!out) throw text::Failure(path + u"\nファイルに書き込めません。");
  TextWriter writer(path, std::move(out));
  // These let Check cut the file back to length_before_.
  writer.host_ = host;
  writer.length_before_ = length;
  if (needs_line_end) {
    // This CR LF is covered by the cut-back as well.
    writer.out_.write("\r\n", 2);
    writer.Check(u"ファイルに書き込めません。");
  }
  return writer;
}

void TextWriter::WriteLine(std::u16string_view line) { WriteRawLine(text::EncodeCp932(line)); }

void TextWriter::WriteRawLine(std::string_view bytes) {
  if (replaces_) {
    gathered_.append(bytes).append("\r\n");
    return;
  }
  std::string line(bytes);
  line += "\r\n";
  // The line and its CR LF go out in one write.
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  Check(u"ファイルに書き込めません。");
}

void TouchFile(const std::u16string& path) {
  // Not even opened when it exists: a pattern folder that cannot be written still serves.
  if (platform::FileExists(path)) return;
  // A pipe or a folder under the name would be waited on, or is no file to make.
  if (platform::EntryExists(path)) {
    // Thrown when something exists under the name but FileExists does not count it as a file.
    throw text::Failure(path + u"\nファイルを作成できません。（" + kNotAFileText + u"）");
  }
  const std::filesystem::path host = HostPathOrThrow(path, u"ファイルを作成できません。");
  // Append mode creates the file without truncating anything.
  std::ofstream out(host, std::ios::binary | std::ios::app);
  if (!out) throw text::Failure(path + u"\nファイルを作成できません。");
}

void TextWriter::Close() {
  if (replaces_) {
    replaces_ = false;
    if (deferred_ != nullptr) {
      // Synced now, so that once renamed into place the file is whole after a power cut.
      const std::u16string work = path_ + u".tmp";
      // The work file sits next to the target as path + ".tmp"; the DeferredOutputs is given both
      // names and puts the file in place later.
      if (!platform::WriteWorkFile(path_, work, gathered_, /*durable=*/true)) {
        throw text::Failure(path_ + u"\nファイルを作成できません。（" + platform::LastErrorText() +
                            u"）");
      }
      deferred_->Add(path_, work);
      gathered_.clear();
      return;
    }
    // With no DeferredOutputs, the gathered bytes replace the file through the same ".tmp" name,
    // without a sync.
    if (!platform::WriteReplacing(path_, path_ + u".tmp", gathered_, /*durable=*/false)) {
      throw text::Failure(path_ + u"\nファイルを作成できません。（" + platform::LastErrorText() +
                          u"）");
    }
    gathered_.clear();
    return;
  }
  // Flush and close are checked one by one, so a failure in either still cuts an append back.
  out_.flush();
  Check(u"ファイルに書き込めません。");
  out_.close();
  Check(u"ファイルを閉じられません。");
}

// A stream still in a good state means nothing failed.
void TextWriter::Check(const char16_t* what) {
  if (out_) return;
  if (!host_.empty()) {
    // Part of the appended bytes may have reached the file: cut them off again.
    out_.close();
    std::error_code ec;
    // Errors of the cut-back are ignored through `ec`, so the Failure below is thrown in any case.
    std::filesystem::resize_file(host_, length_before_, ec);
    // Cleared so that a later failed Check does not cut the file again.
    host_.clear();
  }
  throw text::Failure(path_ + u"\n" + what);
}

}  // namespace m2v::common
