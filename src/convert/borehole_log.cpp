/*
 * Builds a BoreholeLog from a parsed survey. It takes the file name, the title items, the layers
 * with their soil codes, the penetration tests and the depth notes, each from its own section. A
 * missing or empty section leaves its part of the log empty. ReadBoreholeLogFile wraps the whole
 * build and reports read failures, source errors and table failures as error findings instead of
 * throwing.
 */
#include "convert/borehole_log.h"

#include <algorithm>
#include <unordered_map>

#include "coding/penetration_record.h"
#include "common/text_file.h"
#include "convert/header_step.h"
#include "convert/title_files.h"
#include "text/failure.h"
#include "text/num_value.h"
#include "text/text_util.h"

namespace m2v::convert {
namespace {

// Sections that are absent count 0, and each reader below returns early on a count of 0 or less.
int CountOf(const Survey& survey, std::u16string_view marker) {
  const SectionPlace& place = survey.Section(marker);
  return place.found() ? SectionCount(place.text) : 0;
}

// A number of N: digits with an optional sign, as PenetrationNValue writes it.
std::optional<float> NumberOf(const std::u16string& text) {
  if (text.empty()) return std::nullopt;
  // Only a leading '-' is taken as a sign. "-" alone, "+3" or "12.5" give nullopt; "-3" gives -3.
  const std::size_t first = (text[0] == u'-') ? 1 : 0;
  if (first == text.size()) return std::nullopt;
  for (std::size_t i = first; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
  }
  return text::NumValue(text);
}

void ReadTitle(const Survey& survey, const coding::PatternFolder& tables, BoreholeLog& log) {
  const int count = CountOf(survey, kHeaderMarker);
  if (count <= 0) return;
  const SectionRecords header =
      ReadRecords(survey.lines(), survey.Section(kHeaderMarker).body, count, kHeaderRecordLines);
  // The empty first element makes field[k] the header's k-th line, counted from 1.
  std::vector<std::u16string> field(1);
  field.insert(field.end(), header.lines.begin(), header.lines.end());
  if (field.size() <= 33) {
    if (field.size() > 1) log.title = text::Trim(field[1]);
    return;
  }
  std::u16string region_code;
  try {
    region_code = LookupL1(tables.region_table(), field[10]);
  } catch (const text::Failure&) {
    // A log is drawn without the region's code when L1.TXT cannot be read.
  }
  const TitleLists lists = MakeTitleLists(field, std::move(region_code));
  auto first = [&](std::size_t i) { return text::Trim(lists.first[i]); };
  auto second = [&](std::size_t i) { return text::Trim(lists.second[i]); };
  // The title and the items below are trimmed values from the two lists MakeTitleLists builds.
  log.title = first(1);
  const LogTitleItem items[] = {
      {u"調査位置", first(10)},
      {u"発注機関", text::Trim(first(8) + u"　" + first(9))},
      {u"調査業者", first(5)},
      {u"技術者", first(6)},
      {u"年", text::Trim(first(4) + u"　" + first(7))},
      {u"地域", text::Trim(second(18) + u"　" + second(17))},
      {u"孔口標高", second(19)},
      {u"位置座標", second(23)},
      {u"試錐機", first(21)},
      {u"落下方法", second(20)},
      {u"孔内水位", first(18)},
  };
  // Items whose value is empty or a lone full-width space are left out.
  for (const LogTitleItem& item : items) {
    if (!item.value.empty() && item.value != u"　") log.items.push_back(item);
  }
}

void ReadLayerList(const Survey& survey, SoilNameForecast& forecast, BoreholeLog& log) {
  const int count = CountOf(survey, kLayerMarker);
  if (count <= 0) return;
  const LayerSection section = ReadLayers(survey.lines(), survey.Section(kLayerMarker).body, count);
  log.layers.reserve(section.layers.size());
  // A name keeps the code its first layer gets, in the run as here: each name is asked once.
  std::unordered_map<std::u16string, std::u16string> codes;
  for (const Layer& layer : section.layers) {
    LogLayer l;
    l.depth = layer.depth;
    // The depth text and its numeric value are kept side by side.
    l.bottom = text::NumValue(layer.depth);
    l.name = layer.name;
    auto [known, added] = codes.try_emplace(layer.name);
    if (added) known->second = forecast.Code(layer.name);
    l.code = known->second;
    l.family = SoilFamilyOf(l.name, l.code);
    log.layers.push_back(std::move(l));
  }
}

void ReadTests(const Survey& survey, BoreholeLog& log) {
  const int count = CountOf(survey, kPenetrationMarker);
  if (count <= 0) return;
  const SectionRecords records =
      ReadRecords(survey.lines(), survey.Section(kPenetrationMarker).body, count);
  for (int r = 0; r < records.whole; ++r) {
    LogTest test;
    test.depth = text::Trim(records.Line(r, 1));
    test.at = text::NumValue(test.depth);
    const coding::PenetrationEntry whole =
        coding::ParsePenetrationEntry(records.Line(r, 2), u" 30");
    test.n_text = text::Trim(coding::PenetrationNValue(whole.blows, whole.penetration));
    // n is set only when the N text is a plain integer.
    test.n = NumberOf(test.n_text);
    for (int k = 0; k < 3; ++k) test.increments[k] = text::Trim(records.Line(r, k + 3));
    log.tests.push_back(std::move(test));
  }
}

void ReadNotes(const Survey& survey, BoreholeLog& log) {
  const int count = CountOf(survey, kDepthTextMarker);
  if (count <= 0) return;
  const DepthTextSection section =
      ReadDepthTexts(survey.lines(), survey.Section(kDepthTextMarker).body, count);
  for (const DepthTextRecord& record : section.records) {
    LogNote note;
    note.depth = record.depth;
    // Example: "3.20 )x" is cut at ')' and trimmed to "3.20".
    if (const std::size_t paren = note.depth.find(u')'); paren != std::u16string::npos) {
      note.depth = text::TrimEnd(note.depth.substr(0, paren));
    }
    note.depth = text::Trim(note.depth);
    note.at = text::NumValue(note.depth);
    for (const int line : record.text_lines) {
      // The record's text_lines are line numbers into the survey counted from 1, hence the minus
      // one.
      note.lines.push_back(text::Trim(survey.lines()[static_cast<std::size_t>(line - 1)]));
    }
    while (!note.lines.empty() && note.lines.back().empty()) note.lines.pop_back();
    // Blank trailing lines were dropped above, so a note with no text line left is not kept.
    if (!note.lines.empty()) log.notes.push_back(std::move(note));
  }
}

}  // namespace

BoreholeLog ReadBoreholeLog(const Survey& survey, SoilNameForecast& forecast,
                            const coding::PatternFolder& tables) {
  BoreholeLog log;
  const std::u16string& name = survey.name();
  const std::size_t slash = name.find_last_of(u"\\/");
  // The part after the last slash or backslash; with neither, the whole name.
  log.file_name = slash == std::u16string::npos ? name : name.substr(slash + 1);
  ReadTitle(survey, tables, log);
  ReadLayerList(survey, forecast, log);
  ReadTests(survey, log);
  ReadNotes(survey, log);
  return log;
}

LogReading ReadBoreholeLogFile(const std::u16string& path, const std::u16string& pattern_folder) {
  LogReading reading;
  std::string bytes;
  try {
    // An unreadable file gives one "unreadable" error and no log.
    bytes = common::ReadFileBytes(path);
  } catch (const text::Failure& failure) {
    reading.errors.push_back({Severity::kError, "unreadable", u"", 0, failure.message()});
    return reading;
  }
  try {
    const Survey survey = Survey::FromBytes(path, bytes);
    // Only error-level findings are kept, and any one of them stops the read before the pattern
    // tables are opened.
    for (Finding& finding : CheckSource(bytes, survey)) {
      if (finding.severity == Severity::kError) reading.errors.push_back(std::move(finding));
    }
    if (!reading.errors.empty()) return reading;
    // The tables and the forecast are made for this one call.
    const coding::PatternFolder tables(pattern_folder);
    SoilNameForecast forecast(tables);
    reading.log = ReadBoreholeLog(survey, forecast, tables);
  } catch (const text::Failure& failure) {
    // reading.log is assigned only when the build finishes, so after this error it keeps its
    // default value.
    reading.errors.push_back({Severity::kError, "table-failure", u"", 0, failure.message()});
  }
  return reading;
}

}  // namespace m2v::convert
