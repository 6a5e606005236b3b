/*
 * Runs the batch command: after parsing, it resolves a writable pattern folder, checks the
 * destination root, derives each survey's output folder under it, optionally starts a report, and
 * hands the whole list to convert::ConvertSurveys with a Printer as its progress sink. The Printer
 * counts check findings when each survey starts, before the conversion can teach the tables
 * anything, and prints the survey's line, files and optional log when it finishes. Afterwards
 * RunBatch prints a summary from the returned accounts and the Printer's stored counts, picks the
 * exit status, and writes the report last, where a write failure turns the status into failed.
 */
#include "cli/batch_command.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <utility>

#include "cli/cli.h"
#include "cli/command_support.h"
#include "cli/option_parser.h"
#include "cli/run_account.h"
#include "coding/pattern_folder.h"
#include "common/dest_path.h"
#include "common/text_file.h"
#include "convert/run.h"
#include "convert/survey_batch.h"
#include "convert/survey_check.h"
#include "platform/platform.h"
#include "text/failure.h"
#include "text/utf.h"

namespace m2v::cli {
namespace {

using text::Utf16ToUtf8;

struct BatchOptions {
  std::optional<std::u16string> into;
  std::optional<std::u16string> patdat;
  std::optional<std::u16string> report;
  bool log = false;
  std::vector<std::u16string> sources;
};

std::optional<BatchOptions> Parse(const std::vector<std::string>& args, std::ostream& err) {
  BatchOptions options;
  const OptionRule rules[] = {
      {"--into", Value{&options.into}},
      {"--patdat", Value{&options.patdat}},
      {"--report", Value{&options.report}},
      {"--log", Flag{&options.log}},
  };
  std::optional<std::vector<std::u16string>> sources = ParseOptions(args, rules, err);
  if (!sources) return std::nullopt;
  // Both --into and at least one source are required; either one missing prints the message and
  // the usage, and the caller answers with the usage status.
  if (!options.into || sources->empty()) {
    err << "batch には --into と変換元ファイルを指定してください。\n" << kUsage;
    return std::nullopt;
  }
  options.sources = std::move(*sources);
  return options;
}

// Newlines become spaces so that a survey's outline stays on one terminal line even when a path or
// a reason spans several.
std::string OneLine(std::u16string text) {
  std::replace(text.begin(), text.end(), u'\n', u' ');
  return TerminalText(text);
}

// "変換完了: D:\IN\HOLE1.ddf -> D:\OUT\HOLE1\", with the reason when not converted.
std::string Outline(const SurveyAccount& survey) {
  std::string text = Utf16ToUtf8(OutcomeText(survey.outcome)) + ": " + OneLine(survey.source) +
                     " -> " + OneLine(survey.destination);
  // The reason is appended only when it is non-empty.
  if (!survey.reason.empty()) text += ": " + OneLine(survey.reason);
  return text;
}

// The rules that look at the soil names and figures of a survey, which a batch counts.
constexpr const char* kSurveyRules[] = {
    "similar-soil-name",   "depth-order",     "penetration-sum", "penetration-range",
    "self-weight-sinking", "test-below-hole", "depth-text-range"};

// "depth-order 2 件、self-weight-sinking 1 件" for what check finds in the survey as the
// tables stand now; empty when it finds none of these, or cannot read the survey.
std::string SurveyRuleCounts(const std::u16string& source, const std::u16string& pattern_folder) {
  std::vector<convert::Finding> findings;
  try {
    // The tables as the conversion left them.
    const coding::PatternFolder tables(pattern_folder);
    findings = convert::CheckSurvey(common::ReadFileBytes(platform::ToDriveForm(source)), &tables);
  } catch (const text::Failure&) {
    return {};  // the run says what is wrong with it
  }
  std::string counts;
  // Counts follow the order of kSurveyRules, not the order of the findings; rules with no findings
  // are skipped, and findings of rules outside the list are never counted.
  for (const char* rule : kSurveyRules) {
    const auto n = std::count_if(findings.begin(), findings.end(),
                                 [&](const convert::Finding& f) { return f.rule == rule; });
    if (n == 0) continue;
    if (!counts.empty()) counts += "、";
    counts += std::string(rule) + " " + std::to_string(n) + " 件";
  }
  return counts;
}

// Each survey's line as soon as it is done, with the files it wrote, what check finds in its
// names and figures (looked at before the survey teaches the tables anything), and its log
// when asked: drawn after the run, whose codes the tables then hold.
class Printer : public convert::BatchProgress {
 public:
  Printer(std::ostream& out, std::ostream& err, const std::u16string& pattern_folder,
          bool draw_logs, const SheetEncoders& encoders)
      : out_(out),
        err_(err),
        pattern_folder_(pattern_folder),
        draw_logs_(draw_logs),
        encoders_(encoders) {}
  // Runs before the survey converts and pushes exactly one entry, possibly empty, so the vector
  // holds one entry per started survey in batch order; Finished reads the last entry and Counts
  // reads by index, so each Finished must follow its own Starting.
  void Starting(std::size_t, std::size_t, const std::u16string& source) override {
    counts_.push_back(SurveyRuleCounts(source, pattern_folder_));
  }
  void Finished(std::size_t number, std::size_t total, const SurveyAccount& survey) override {
    out_ << '[' << number << '/' << total << "] " << Outline(survey) << '\n';
    ListAccount(survey.result, out_);
    if (!counts_.back().empty()) out_ << "点検: " << counts_.back() << '\n';
    // A log is drawn only when asked and only for converted surveys; it reads the tables after the
    // run, so codes learned during this survey are in it.
    if (!draw_logs_ || survey.outcome != SurveyOutcome::kConverted) return;
    const std::u16string log = survey.result.output_folder + BatchLogName(encoders_);
    // Any status other than converted counts as a log failure, which later raises the batch's exit
    // status to failed.
    if (WriteLogFile(survey.source, pattern_folder_, log, {}, err_, encoders_) == kExitConverted) {
      out_ << TerminalText(log) << '\n';
    } else {
      ++log_failures_;
    }
  }
  // What check found in survey `index` (0-based), as Finished listed it.
  const std::string& Counts(std::size_t index) const { return counts_[index]; }
  int log_failures() const { return log_failures_; }

 private:
  std::ostream& out_;
  std::ostream& err_;
  // Held by reference, as is encoders_; the caller's values must outlive the Printer, which
  // RunBatch keeps true by building it from locals that live until it returns.
  const std::u16string& pattern_folder_;
  bool draw_logs_;
  const SheetEncoders& encoders_;
  std::vector<std::string> counts_;
  int log_failures_ = 0;
};

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const SheetEncoders& encoders) {
  const std::optional<BatchOptions> options = Parse(args, err);
  if (!options) return kExitUsage;
  const std::optional<std::u16string> pattern_folder =
      ResolvePatternFolder(options->patdat, /*read_only=*/false, err);
  if (!pattern_folder) return kExitRefused;

  std::u16string root = platform::ToDriveForm(*options->into);
  // A rejected root stops the batch before any survey runs: a bad drive name gets its own message
  // first, and every rejection prints the path as typed with the bad-path message and returns
  // refused.
  const common::DestPathVerdict verdict = common::CheckDestPath(root);
  if (verdict != common::DestPathVerdict::kAccepted) {
    if (verdict == common::DestPathVerdict::kBadDriveName) {
      err << Utf16ToUtf8(common::kDriveNameMessage) << '\n';
    }
    err << '[' << Utf16ToUtf8(*options->into) << "] " << Utf16ToUtf8(convert::kBadPathMessage)
        << '\n';
    return kExitRefused;
  }

  std::vector<std::u16string> sources;
  std::vector<std::u16string> output_folders;
  for (const std::u16string& typed : options->sources) {
    sources.push_back(platform::ToDriveForm(typed));
    // Output folders are derived before the run so that the report can name, for each source in
    // the same order, where its outputs go.
    output_folders.push_back(root + convert::FolderName(sources.back()));
  }
  std::optional<std::u16string> report;
  if (options->report) {
    report = platform::ToDriveForm(*options->report);
    // A report that cannot be started ends the batch with the usage status before any conversion.
    if (!StartReport(*report, sources, output_folders, *pattern_folder, err)) return kExitUsage;
  }

  Printer printer(out, err, *pattern_folder, options->log, encoders);
  convert::RunRequest request{*pattern_folder};
  // Sources are hashed only when a report will record them.
  request.hash_source = report.has_value();
  const std::vector<SurveyAccount> surveys =
      convert::ConvertSurveys(sources, root, request, printer);

  // Indexed by the outcome's value, which the labels below read as 0 converted, 1 refused, 2
  // failed; for example 3 converted and 1 refused prints 変換完了 3 件、中止 1 件、失敗 0 件.
  int counts[3] = {0, 0, 0};
  for (const SurveyAccount& survey : surveys) ++counts[static_cast<int>(survey.outcome)];
  out << "\n変換完了 " << counts[0] << " 件、中止 " << counts[1] << " 件、失敗 " << counts[2]
      << " 件\n";
  for (std::size_t i = 0; i < surveys.size(); ++i) {
    out << "  " << Outline(surveys[i]);
    // Each survey's check counts are read by the same index as its account, which lines up only
    // while ConvertSurveys returns one account per Starting call, in the same order.
    if (!printer.Counts(i).empty()) out << "（点検: " << printer.Counts(i) << "）";
    out << '\n';
  }

  // Failures outrank refusals: any failed survey or unwritten log gives failed, otherwise any
  // refusal gives refused; with 3 converted, 1 refused and no log failures the status is refused.
  int status = counts[2] > 0 || printer.log_failures() > 0 ? kExitFailed
               : counts[1] > 0                             ? kExitRefused
                                                           : kExitConverted;
  if (report) {
    try {
      WriteReport(*report, *pattern_folder, surveys, std::chrono::system_clock::now());
    } catch (const text::Failure& failure) {
      err << "エラー: " << OneLine(failure.message()) << '\n';
      // A report that cannot be written makes the whole batch failed even when every survey
      // converted.
      status = kExitFailed;
    }
  }
  return status;
}

}  // namespace m2v::cli
