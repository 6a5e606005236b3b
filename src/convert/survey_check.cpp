/*
 * Checks a survey's text against what the conversion passes would do, and collects findings about
 * it. CheckSurvey runs the source check first, gives up after a "utf8" finding, then adds
 * SurveyChecker's findings and sorts everything by line and then severity. SurveyChecker visits
 * the sections in kSections order, reading records the way each pass does. It warns where labels
 * or entries will be cut or record numbers wrap, and forecasts what layer names teach the soil
 * tables. The bodies noted on the way let CheckMarkerLines tell a marker line swallowed by a body
 * apart from a repeated section.
 */
#include "convert/survey_check.h"

#include <algorithm>
#include <optional>
#include <set>

#include "coding/penetration_record.h"
#include "coding/soil_name_form.h"
#include "coding/soil_tables.h"
#include "common/text_file.h"
#include "convert/pattern_files.h"
#include "convert/soil_name_forecast.h"
#include "convert/source_file.h"
#include "convert/survey_figures.h"
#include "platform/platform.h"
#include "text/failure.h"
#include "text/text_util.h"

namespace m2v::convert {
namespace {

using text::DecimalText;
using text::IsBlank;
using text::RightAlign;
using text::Trim;

// Width of a label column in the output files; a longer label keeps only its rightmost characters.
constexpr std::size_t kLabelWidth = 7;
// Width of each half of a penetration entry and of the N value.
constexpr std::size_t kEntryWidth = 3;
constexpr int kFirstWrappedNumber = 1000;  // the first record number that 3 places cannot hold

struct Section {
  const char16_t* marker;
  const char16_t* files;  // what the section's pass writes
};

// Sections are checked, and absent ones reported, in this order; CheckMarkerLines also tries every
// marker on each line.
constexpr Section kSections[] = {
    {kHeaderMarker, u"CNT.TXT、Titl01.txt、Titl02.txt"},
    {kLayerMarker, u"X1.TXT と X3.TXT"},
    {kPenetrationMarker, u"X5.TXT"},
    {kDepthTextMarker, u"X12.TXT"},
    {kSectionEMarker, u"X6.TXT"},
};

std::u16string Quoted(std::u16string_view text) { return u"「" + std::u16string(text) + u"」"; }

class SurveyChecker {
 public:
  // survey_ and lines_ are references, so the Survey must outlive the checker.
  SurveyChecker(const Survey& survey, const coding::PatternFolder* tables)
      : survey_(survey), lines_(survey.lines()), tables_(tables), figures_(survey.lines()) {}

  // The order matters. CheckSection fills bodies_ and first_marker_line_, which CheckMarkerLines
  // reads. CheckSoilName sets first_learned_line_ and inserts_, which CheckTablesWritable reads.
  // Check moves findings_ out, so it is meant to run once.
  std::vector<Finding> Check() {
    for (const Section& section : kSections) CheckSection(section);
    CheckMarkerLines();
    CheckPatternFiles();
    CheckTablesWritable();
    std::vector<Finding> figures = figures_.TakeFindings();
    findings_.insert(findings_.end(), std::make_move_iterator(figures.begin()),
                     std::make_move_iterator(figures.end()));
    return std::move(findings_);
  }

 private:
  int LineCount() const { return static_cast<int>(lines_.size()); }
  // Line `number` (1-based) of the file.
  const std::u16string& Line(int number) const {
    // `number` must be in 1..LineCount(); nothing here checks it.
    return lines_[static_cast<std::size_t>(number - 1)];
  }

  void Add(Severity severity, const char* rule, std::u16string_view marker, int line,
           std::u16string message) {
    findings_.push_back({severity, rule, std::u16string(marker), line, std::move(message)});
  }
  void Warn(const char* rule, std::u16string_view marker, int line, std::u16string message) {
    Add(Severity::kWarning, rule, marker, line, std::move(message));
  }
  void Inform(const char* rule, std::u16string_view marker, int line, std::u16string message) {
    Add(Severity::kInformation, rule, marker, line, std::move(message));
  }

  void WarnLongLabel(std::u16string_view marker, int line, std::u16string_view what,
                     std::u16string_view text, std::u16string_view files) {
    Warn("long-label", marker, line,
         std::u16string(what) + Quoted(text) + u"は " + DecimalText(kLabelWidth) +
             u" 文字を超えています。" + std::u16string(files) + u" には右の " +
             DecimalText(kLabelWidth) + u" 文字" + Quoted(RightAlign(text, kLabelWidth)) +
             u"だけが書かれます。");
  }

  void WarnNumberWraps(std::u16string_view marker, int line, std::u16string_view file) {
    Warn("number-wraps", marker, line,
         std::u16string(file) + u" のレコードが " + DecimalText(kFirstWrappedNumber) +
             u" 件目に達します。ここからのレコード番号は下 3 桁だけが書かれます（" +
             DecimalText(kFirstWrappedNumber) + u" は「000」）。");
  }

  void CheckSection(const Section& section) {
    const std::u16string_view marker = section.marker;
    const SectionPlace& place = survey_.Section(marker);
    if (!place.found()) {
      Inform("section-count", u"", 0,
             std::u16string(marker) + u" セクションはありません。" + section.files +
                 u" は作られません。");
      return;
    }
    const int at = place.marker_line;
    // Only the first occurrence of each marker, the one the pass reads, is recorded;
    // CheckMarkerLines calls any other line starting with that marker a duplicate.
    first_marker_line_.push_back(at);
    int count = 0;
    try {
      count = SectionCount(place.text);
    } catch (const text::Failure&) {
      return;  // an error of the source check
    }
    if (marker == kHeaderMarker && count < 0) return;  // likewise
    CountInformation(section, at, count);
    // A count of zero or below reads no records, so no body is noted for the section.
    if (count <= 0) return;
    if (marker == kHeaderMarker) {
      AddBody(ReadRecords(lines_, place.body, count, kHeaderRecordLines));
    } else if (marker == kLayerMarker) {
      CheckLayers(place.body, count);
    } else if (marker == kPenetrationMarker) {
      const SectionRecords records = WholeRecords(place.body, count);
      CheckPenetrationTests(records);
      figures_.CheckPenetrationTests(records);
    } else if (marker == kDepthTextMarker) {
      CheckDepthTexts(place.body, count);
    } else {
      CheckSectionE(WholeRecords(place.body, count));
    }
  }

  // Header and $K counts are counted in lines, the others in records. For example, a $K count of 5
  // reads 本文 5 行, and a $A count of 5 reads 5 件.
  void CountInformation(const Section& section, int at, int count) {
    const std::u16string m = section.marker;
    std::u16string text;
    if (count == 0) {
      text = m + u" セクションの件数は 0 です。" + section.files + u" は作られません。";
    } else if (count < 0) {
      text = m + u" セクションの件数は " + DecimalText(count) + u" です。" + section.files +
             u" はレコードなしで作られます。";
    } else if (m == kHeaderMarker) {
      text = m + u" セクション: ヘッダー " + DecimalText(count) + u" 行";
    } else if (m == kDepthTextMarker) {
      text = m + u" セクション: 本文 " + DecimalText(count) + u" 行";
    } else {
      text = m + u" セクション: " + DecimalText(count) + u" 件";
    }
    Inform("section-count", m, at, std::move(text));
  }

  // The lines a section's pass reads as its body, which are not marker lines to it.
  void AddBody(const SectionRecords& records) {
    // Only whole records mark lines as body; a section with none protects no lines.
    if (records.whole > 0) bodies_.push_back({records.first_line, records.last_line()});
  }

  // The records of the section whose body begins at 0-based index `body`, as its pass reads them.
  SectionRecords WholeRecords(std::size_t body, int count) {
    SectionRecords records = ReadRecords(lines_, body, count);
    AddBody(records);
    return records;
  }

  // Long depths are gathered per file line in sets, so a line that is too long for both X1.TXT and
  // X3.TXT gets one warning naming both, and the warnings come in line order.
  void CheckLayers(std::size_t body, int count) {
    const LayerSection section = ReadLayers(lines_, body, count);
    AddBody(section.records);
    figures_.CheckLayers(section);
    std::set<int> long_in_x1;
    int layers = 0;
    for (const Layer& layer : section.layers) {
      if (++layers == kFirstWrappedNumber) {
        WarnNumberWraps(kLayerMarker, layer.first_line, u"X1.TXT");
      }
      if (layer.depth.size() > kLabelWidth) long_in_x1.insert(layer.first_line);
      // Passing first_line - 1 makes base + 1 the record's first line, as CheckSoilName expects.
      CheckSoilName(layer.name, layer.first_line - 1);
    }
    std::set<int> long_in_x3;
    for (std::size_t i = 0; i < section.terms.size(); ++i) {
      const RangeTerm& term = section.terms[i];
      if (term.begins_with_mark) {
        Warn("range-without-term", kLayerMarker, term.first_line,
             u"「～」の前に続ける用語がありません。X3.TXT には「～」で始まる用語が書かれます。");
      }
      // i is 0-based, so i + 1 is the term's record number.
      if (static_cast<int>(i) + 1 == kFirstWrappedNumber) {
        WarnNumberWraps(kLayerMarker, term.first_line, u"X3.TXT");
      }
      if (term.depth.size() > kLabelWidth) long_in_x3.insert(term.depth_line);
    }
    std::set<int> long_lines = long_in_x1;
    long_lines.insert(long_in_x3.begin(), long_in_x3.end());
    for (int line : long_lines) {
      const bool x1 = long_in_x1.contains(line);
      const bool x3 = long_in_x3.contains(line);
      WarnLongLabel(kLayerMarker, line, u"深度", Trim(Line(line)),
                    x1 && x3 ? u"X1.TXT と X3.TXT"
                    : x1     ? u"X1.TXT"
                             : u"X3.TXT");
    }
  }

  // The layer name of the record whose line 1 is file line base + 1.
  void CheckSoilName(const std::u16string& name, int base) {
    if (name.find(u'（') != std::u16string::npos) {
      const int line =
          Trim(Line(base + 2)).find(u'（') != std::u16string::npos ? base + 2 : base + 3;
      Warn("paren-in-name", kLayerMarker, line,
           u"土質名" + Quoted(name) +
               u"は「（」を含むため、土質表のどのレコードにも一致しません。"
               u"この名前の層ごとに新しいユーザーコードが付きます。");
    }
    // After a table failure the run would already have stopped, so later names are not forecast.
    if (tables_ == nullptr || table_failed_) return;
    std::optional<coding::LearnedSoilName> learned;
    try {
      // The run reads the tables at its first layer name, and so does the forecast.
      if (!forecast_) forecast_.emplace(*tables_);
      learned = forecast_->Classify(name);
    } catch (const text::Failure& failure) {
      Add(Severity::kError, "table-failure", kLayerMarker, base + 2, failure.message());
      table_failed_ = true;  // the run would stop here
      return;
    }
    // warned_code_lines_ keys on table and line, so each stepped-over file line is warned once per
    // survey, even when several new names step over it.
    for (const SoilNameForecast::CodeLine& held : forecast_->stepped_over()) {
      if (!warned_code_lines_.insert({held.table, held.line}).second) continue;
      Warn("duplicate-code", kLayerMarker, base + 2,
           std::u16string(held.table) + u" の " + DecimalText(held.line) + u" 行目がコード " +
               coding::FourDigitCode(held.code) +
               u" を持っています。次のコードの規則（前の行のコード + 1）ではこのコードが"
               u"新しい土質名にも付くため、このコードは飛ばされます。");
    }
    // No value means KISHITU.TXT already knows the name and nothing is learned.
    if (!learned) return;
    if (!variants_tried_) {
      // The tables as they stood, before the first name this survey teaches them.
      variants_tried_ = true;
      // variants_tried_ is set before the attempt, so a read failure is not retried; variants_
      // stays empty, and WarnVariant and Appended then do nothing.
      try {
        variants_.emplace(TableBytes(coding::kSoilTable), TableBytes(coding::kUserSoilTable));
      } catch (const text::Failure&) {
        // A table that could not be read gives no advice.
      }
    }
    if (first_learned_line_ == 0) first_learned_line_ = base + 2;
    const bool new_code = learned->kind == coding::LearnedSoilName::Kind::kNewUserCode;
    // Once any name gets a new code, XKISHITU.TXT will be written too, which the writability
    // checks are told.
    inserts_ = inserts_ || new_code;
    // Compared before Appended, so a new name is not matched against itself.
    if (new_code) WarnVariant(learned->name, learned->code, base + 2);
    // Later names are also compared with the names this survey teaches.
    if (variants_) variants_->Appended(learned->code, learned->name);
    if (new_code) {
      Inform("new-soil-name", kLayerMarker, base + 2,
             u"新しい土質名" + Quoted(learned->name) + u"にユーザーコード " + learned->code +
                 u" が付きます（KISHITU.TXT と XKISHITU.TXT に追加）。");
    } else {
      Inform("adopted-soil-name", kLayerMarker, base + 2,
             u"土質名" + Quoted(learned->name) + u"は XKISHITU.TXT のコード " + learned->code +
                 u" で KISHITU.TXT に採用されます。");
    }
  }

  // A new name that may be another spelling of a known one would take a code of its own.
  void WarnVariant(const std::u16string& name, const std::u16string& code, int line) {
    if (!variants_) return;
    if (const std::optional<coding::KnownSoilName> known = variants_->Find(name, code)) {
      Warn("similar-soil-name", kLayerMarker, line,
           coding::VariantNameMessage(name, *known, code, /*forecast=*/true));
    }
  }

  // Only reached after the null check on tables_ in CheckSoilName.
  std::string_view TableBytes(const char16_t* table) const {
    return tables_->AsRead(table).Bytes();
  }

  void CheckPenetrationTests(const SectionRecords& records) {
    for (int r = 0; r < records.whole; ++r) {
      const int first = records.LineNumber(r, 1);
      if (r + 1 == kFirstWrappedNumber) WarnNumberWraps(kPenetrationMarker, first, u"X5.TXT");
      if (records.Line(r, 1).size() > kLabelWidth) {
        WarnLongLabel(kPenetrationMarker, first, u"試験のラベル", records.Line(r, 1), u"X5.TXT");
      }
      for (int k = 2; k <= 5; ++k) CheckPenetrationEntry(records.LineNumber(r, k), k == 2);
    }
  }

  // An entry is blows, optionally "/" and penetration, each half written 3 wide. For "1234/56",
  // only the part before "/" is too long, and the warning shows the halves as written,
  // RightAlign("1234", 3) + "/" + " 56".
  void CheckPenetrationEntry(int line, bool whole_test) {
    const std::u16string& s = Line(line);
    // An empty entry gets no checks, not even an N value.
    if (s.empty()) return;
    const std::size_t slash = s.find(u'/');
    const std::u16string_view blows =
        std::u16string_view(s).substr(0, slash == std::u16string::npos ? s.size() : slash);
    const std::u16string_view penetration = slash == std::u16string::npos
                                                ? std::u16string_view()
                                                : std::u16string_view(s).substr(slash + 1);
    std::u16string parts;
    if (blows.size() > kEntryWidth) {
      parts = slash == std::u16string::npos ? u"値" : u"「/」の前";
    }
    if (penetration.size() > kEntryWidth) parts += parts.empty() ? u"「/」の後" : u"と後";
    if (!parts.empty()) {
      std::u16string written = RightAlign(blows, kEntryWidth);
      if (slash != std::u16string::npos) written += u"/" + RightAlign(penetration, kEntryWidth);
      Warn("long-entry", kPenetrationMarker, line,
           u"貫入試験の値" + Quoted(s) + u"の" + parts + u"が " + DecimalText(kEntryWidth) +
               u" 文字を超えています。X5.TXT には各 " + DecimalText(kEntryWidth) + u" 文字" +
               Quoted(written) + u"だけが書かれます。");
    }
    if (!whole_test) return;
    // With no "/", the penetration is taken as " 30". The N value is computed from the halves as
    // written, not as typed.
    const std::u16string n = coding::PenetrationNValue(RightAlign(blows, kEntryWidth),
                                                       slash == std::u16string::npos
                                                           ? std::u16string(u" 30")
                                                           : RightAlign(penetration, kEntryWidth));
    if (n.size() > kEntryWidth) {
      Warn("n-value-cut", kPenetrationMarker, line,
           u"N 値 " + n + u" は " + DecimalText(kEntryWidth) + u" 文字を超えています。X5.TXT には" +
               Quoted(RightAlign(n, kEntryWidth)) + u"だけが書かれます。");
    }
  }

  void CheckDepthTexts(std::size_t body, int count) {
    const DepthTextSection section = ReadDepthTexts(lines_, body, count);
    figures_.CheckDepthTexts(section);
    // section.next is the 0-based index after the last line read, which is the same number as the
    // 1-based line read last.
    const int last = static_cast<int>(section.next);  // the 1-based line read last
    if (section.past_count_line > 0) {
      Warn("count-mid-record", kDepthTextMarker, section.past_count_line,
           u"$K セクションの件数 " + DecimalText(count) +
               u" 行はこのレコードの途中で尽きますが、レコードは区切りの行まで読まれ、"
               u"この行からの本文も X12.TXT に書かれます。");
    }
    // Counts only records that have text, because the others are not written, so wrapping falls on
    // the 1000th written record.
    int written = 0;
    for (const DepthTextRecord& record : section.records) {
      if (record.text_lines.empty()) {
        Warn("record-without-text", kDepthTextMarker, record.first_line,
             u"$K のレコードが本文（3 行目）の前に終わっています。このレコードは X12.TXT "
             u"に書かれません。");
        continue;
      }
      if (++written == kFirstWrappedNumber) {
        WarnNumberWraps(kDepthTextMarker, record.first_line, u"X12.TXT");
      }
      std::u16string depth = record.depth;
      if (const std::size_t paren = depth.find(u')'); paren != std::u16string::npos) {
        // Only the part before the first ")" is measured, with trailing blanks dropped; "10.25
        // )abc" measures as "10.25", 5 characters, with no warning.
        depth = text::TrimEnd(std::u16string_view(depth).substr(0, paren));
      }
      if (depth.size() > kLabelWidth) {
        WarnLongLabel(kDepthTextMarker, record.depth_line, u"深度", depth, u"X12.TXT");
      }
    }
    // A file that ends inside a record is an error of the source check.
    if (last > static_cast<int>(body)) bodies_.push_back({static_cast<int>(body) + 1, last});
  }

  void CheckSectionE(const SectionRecords& records) {
    for (int r = 0; r < records.whole; ++r) {
      if (r + 1 == kFirstWrappedNumber) {
        WarnNumberWraps(kSectionEMarker, records.LineNumber(r, 1), u"X6.TXT");
      }
      for (int k : {3, 4}) {
        const std::u16string text = Trim(records.Line(r, k));
        if (text.size() > kLabelWidth) {
          WarnLongLabel(kSectionEMarker, records.LineNumber(r, k),
                        u"レコードの " + DecimalText(k) + u" 行目", text, u"X6.TXT");
        }
      }
    }
  }

  // Learning writes the tables; the run stops before its first output file when it cannot.
  void CheckTablesWritable() {
    // Nothing learned means the tables are not written, so nothing is checked.
    if (first_learned_line_ == 0) return;
    // At most one error: a commit name is looked at only when every table can be written.
    if (const std::optional<std::u16string> path =
            coding::UnwritableTablePath(tables_->folder(), inserts_)) {
      Add(Severity::kError, "tables-unwritable", kLayerMarker, first_learned_line_,
          *path + u": " + coding::kCannotLearnMessage);
    } else if (const std::optional<coding::BlockedName> blocked =
                   coding::BlockedCommitName(tables_->folder(), inserts_)) {
      Add(Severity::kError, "name-taken", kLayerMarker, first_learned_line_,
          blocked->path + u": " + blocked->why);
    }
  }

  // What the run reads from the pattern folder must be files it can open without waiting.
  void CheckPatternFiles() {
    if (tables_ == nullptr) return;
    for (const std::u16string& path : PatternFilesNotFiles(tables_->folder())) {
      std::u16string message = path + kPatternFileNotAFileMessage;
      message[path.size()] = u' ';
      Add(Severity::kError, "not-a-file", u"", 0, std::move(message));
    }
  }

  // Lines that begin with a marker but are not where a pass finds its section.
  void CheckMarkerLines() {
    // Every line is tested against every marker. A marker inside a noted body is read as body
    // text; a marker line that is not a section's first occurrence is a duplicate. Lines matching
    // neither are left alone.
    for (int line = 1; line <= LineCount(); ++line) {
      for (const Section& section : kSections) {
        if (!Line(line).starts_with(section.marker)) continue;
        const auto body = std::find_if(bodies_.begin(), bodies_.end(), [&](const Body& b) {
          return b.first <= line && line <= b.last;
        });
        if (body != bodies_.end()) {
          // The line before a body is the marker line of its section.
          const std::u16string owner = Line(body->first - 1).substr(0, 2);
          Warn("body-over-marker", section.marker, line,
               u"この行は " + std::u16string(section.marker) + u" で始まりますが、" +
                   DecimalText(body->first - 1) + u" 行目の " + owner +
                   u" セクションの本文として読まれます。" + owner + u" の件数を確かめてください。");
        } else if (std::find(first_marker_line_.begin(), first_marker_line_.end(), line) ==
                   first_marker_line_.end()) {
          Warn("duplicate-section", section.marker, line,
               std::u16string(section.marker) +
                   u" セクションが 2 度目に現れます。読まれるのは最初のセクションだけです。");
        }
      }
    }
  }

  // 1-based, inclusive line numbers of a section body.
  struct Body {
    int first;
    int last;
  };

  const Survey& survey_;
  const std::vector<std::u16string>& lines_;
  const coding::PatternFolder* tables_;
  std::optional<SoilNameForecast> forecast_;
  std::optional<coding::SoilNameVariants> variants_;  // the tables' names, and those learned
  bool variants_tried_ = false;
  SurveyFigures figures_;
  std::set<std::pair<std::u16string_view, int>> warned_code_lines_;
  int first_learned_line_ = 0;  // the survey line of the first name the tables would learn
  bool inserts_ = false;        // a name would get a new user code
  bool table_failed_ = false;
  std::vector<Finding> findings_;
  std::vector<Body> bodies_;
  std::vector<int> first_marker_line_;
};

}  // namespace

std::vector<Finding> CheckSurvey(std::string_view bytes, const coding::PatternFolder* tables) {
  // The survey is built from the bytes alone, with an empty path.
  const Survey survey = Survey::FromBytes(u"", bytes);
  std::vector<Finding> findings = CheckSource(bytes, survey);
  if (std::any_of(findings.begin(), findings.end(),
                  [](const Finding& f) { return f.rule == "utf8"; })) {
    return findings;  // read as CP932 its text would be noise
  }
  std::vector<Finding> more = SurveyChecker(survey, tables).Check();
  findings.insert(findings.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return a.line != b.line ? a.line < b.line : a.severity < b.severity;
  });
  return findings;
}

}  // namespace m2v::convert
