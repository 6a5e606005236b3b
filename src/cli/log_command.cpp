/*
 * Runs the log command. Parse checks the options, the two operands, the scale, and whether this
 * edition has an encoder for the output's extension, all before any file is touched. RunLog then
 * resolves the pattern folder, and WriteLogFile reads the survey, builds the sheet pages and
 * writes the bytes out in one piece. Each outcome maps to an exit code of cli.h.
 */
#include "cli/log_command.h"

#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/command_support.h"
#include "cli/option_parser.h"
#include "convert/borehole_log.h"
#include "convert/svg_writer.h"
#include "platform/platform.h"
#include "text/failure.h"
#include "text/utf.h"

namespace m2v::cli {
namespace {

enum class Format { kSvg, kPdf, kPng };

struct LogCommandOptions {
  std::optional<std::u16string> patdat;
  std::optional<std::u16string> scale;
  bool mono = false;
  convert::LogOptions log;
  Format format = Format::kSvg;
  std::u16string source, output;
};

std::optional<int> ScaleOf(const std::u16string& text) {
  // At most six digits keeps the value at or below 999999, so the running total cannot overflow
  // int before the range check. For "250" it goes 2, 25, 250 and must then lie within kMinScale to
  // kMaxScale. Empty text, a sign or a space is refused.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (value < convert::kMinScale || value > convert::kMaxScale) return std::nullopt;
  return value;
}

std::optional<Format> FormatOf(const std::u16string& output) {
  // The extension counts only when its dot comes after the last path separator: "out\report.svg"
  // gives svg, while "out.v\report" gives nullopt. Only ASCII capitals are folded, so "LOG.PDF" is
  // a PDF.
  const std::size_t dot = output.find_last_of(u'.');
  if (dot == std::u16string::npos || output.find_first_of(u"\\/", dot) != std::u16string::npos) {
    return std::nullopt;
  }
  std::u16string ext = output.substr(dot + 1);
  for (char16_t& c : ext) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
  }
  if (ext == u"svg") return Format::kSvg;
  if (ext == u"pdf") return Format::kPdf;
  if (ext == u"png") return Format::kPng;
  return std::nullopt;
}

std::optional<LogCommandOptions> Parse(const std::vector<std::string>& args,
                                       const SheetEncoders& encoders, std::ostream& err) {
  LogCommandOptions options;
  const OptionRule rules[] = {
      {"--patdat", Value{&options.patdat}},
      {"--scale", Value{&options.scale}},
      {"--mono", Flag{&options.mono}},
  };
  std::optional<std::vector<std::u16string>> operands = ParseOptions(args, rules, err);
  if (!operands) return std::nullopt;
  if (operands->size() != 2) {
    err << "log には変換元ファイルと出力ファイルを指定してください。\n" << kUsage;
    return std::nullopt;
  }
  if (options.scale) {
    const std::optional<int> scale = ScaleOf(*options.scale);
    if (!scale) {
      err << "--scale には " << convert::kMinScale << " から " << convert::kMaxScale
          << " までの整数を指定してください (1:N の N)。\n";
      return std::nullopt;
    }
    options.log.scale = *scale;
  }
  options.log.mono = options.mono;
  options.source = (*operands)[0];
  options.output = (*operands)[1];
  const std::optional<Format> format = FormatOf(options.output);
  if (!format) {
    err << "出力ファイルの拡張子は .svg、.pdf、.png のいずれかにしてください。\n";
    return std::nullopt;
  }
  // An empty encoder means this edition cannot write the format. Refusing here makes it a usage
  // error (exit 2) before the survey is read.
  if ((*format == Format::kPdf && !encoders.pdf) || (*format == Format::kPng && !encoders.png)) {
    err << "この版では " << (*format == Format::kPdf ? "PDF" : "PNG")
        << " を書き出せません。.svg にしてください。\n";
    return std::nullopt;
  }
  options.format = *format;
  options.log.paged = *format == Format::kPdf;
  return options;
}

}  // namespace

int WriteLogFile(const std::u16string& source, const std::u16string& pattern_folder,
                 const std::u16string& output, const convert::LogOptions& options,
                 std::ostream& err, const SheetEncoders& encoders) {
  if (!platform::FileExists(source)) {
    err << "変換元ファイルがありません。\n";
    return kExitRefused;
  }
  const convert::LogReading reading = convert::ReadBoreholeLogFile(source, pattern_folder);
  if (!reading.log) {
    // A survey that fails its checks yields no log. Each error is printed as the source, its line
    // when above zero, and the message, and the exit is kExitRefused.
    for (const convert::Finding& error : reading.errors) {
      err << TerminalText(source);
      if (error.line > 0) err << ':' << error.line;
      err << ": エラー: " << TerminalText(error.message) << '\n';
    }
    return kExitRefused;
  }
  // The format is taken again from the output's extension, not from the options, and an unknown
  // extension falls back to SVG. paged is set from it whatever the caller passed.
  const Format format = FormatOf(output).value_or(Format::kSvg);
  convert::LogOptions drawn = options;
  drawn.paged = format == Format::kPdf;
  const std::vector<convert::SheetPage> pages = convert::BuildLogSheet(*reading.log, drawn);
  std::string bytes;
  try {
    // SVG and PNG show the first page alone; only PDF takes every page.
    switch (format) {
      case Format::kSvg:
        bytes = convert::SheetSvg(pages.front());
        break;
      case Format::kPdf:
        bytes = encoders.pdf(pages);
        break;
      case Format::kPng:
        bytes = encoders.png(pages.front());
        break;
    }
  } catch (const text::Failure& failure) {
    err << "エラー: " << TerminalText(failure.message()) << '\n';
    return kExitFailed;
  }
  if (!platform::WriteReplacing(output, output + u".m2vtmp", bytes, /*durable=*/false)) {
    err << "エラー: " << TerminalText(output)
        << " に書き込めません: " << TerminalText(platform::LastErrorText()) << '\n';
    return kExitFailed;
  }
  return kExitConverted;
}

std::u16string BatchLogName(const SheetEncoders& encoders) {
  return encoders.pdf ? u"柱状図.pdf" : u"柱状図.svg";
}

int RunLog(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const SheetEncoders& encoders) {
  const std::optional<LogCommandOptions> options = Parse(args, encoders, err);
  if (!options) return kExitUsage;
  const std::optional<std::u16string> pattern_folder =
      ResolvePatternFolder(options->patdat, /*read_only=*/true, err);
  if (!pattern_folder) return kExitRefused;
  const std::u16string output = platform::ToDriveForm(options->output);
  const int status = WriteLogFile(platform::ToDriveForm(options->source), *pattern_folder, output,
                                  options->log, err, encoders);
  // On success the drive form of the output, which is the name written, goes to out.
  if (status == kExitConverted) out << TerminalText(output) << '\n';
  return status;
}

}  // namespace m2v::cli
