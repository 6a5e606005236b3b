/*
 * Four passes, each turning one marked section of the survey into one output file created through
 * DeferredOutputs. Each pass finds its section by marker and reads its record count. A zero count
 * returns false and creates no file, which lets the caller list only the files written. Records
 * cut off by the survey's end go to FailPastEnd, in most passes after the whole records are
 * written. LayerPass writes X1 through ClassifySoilName, which is also handed the pattern tables
 * and the learned list, and then writes X3 from the section's range terms.
 */
#include "convert/section_passes.h"

#include <algorithm>

#include "coding/penetration_record.h"
#include "common/text_file.h"
#include "convert/l23_lookup.h"
#include "convert/source_file.h"
#include "text/failure.h"
#include "text/text_util.h"

namespace m2v::convert {
namespace {

using text::RightAlign;
using text::Trim;

// 32767 is the largest std::int16_t, the type of the section counts. A higher number throws with
// the file's name; otherwise it is right-aligned to 3, so 7 gives "  7".
std::u16string RecordNumber(int number, const char16_t* file) {
  if (number > 32767) {
    throw text::Failure(std::u16string(file) + u" のレコード数が 32,767 を超えました。");
  }
  return RightAlign(text::DecimalText(number), 3);
}

}  // namespace

LayerSection ReadLayerSection(const Survey& survey) {
  const SectionPlace& place = survey.Section(kLayerMarker);
  const std::int16_t count = SectionCount(place.text);
  LayerSection section = ReadLayers(survey.lines(), place.body, count);
  // run.cpp's check of the tables reads this same section through this function, so the check and
  // the layer pass see the same layers.
  section.present = count != 0;
  if (section.records.ends_inside) survey.FailPastEnd();
  return section;
}

bool LayerPass(const Survey& survey, common::DeferredOutputs& outputs, const CodeTable& l4,
               coding::PatternFolder& tables, std::vector<coding::LearnedSoilName>* learned) {
  const LayerSection section = ReadLayerSection(survey);
  if (!section.present) return false;
  const std::vector<Layer>& layers = section.layers;
  const std::vector<RangeTerm>& terms = section.terms;

  common::TextWriter x1 = outputs.Create(u"X1.TXT");
  std::int16_t c1 = 1;
  for (const Layer& layer : layers) {
    coding::ClassifySoilName(c1, layer.depth, layer.name, u"", x1, tables, learned);
  }
  // X1 is closed before X3 is created.
  x1.Close();

  common::TextWriter x3 = outputs.Create(u"X3.TXT");
  std::int16_t c3 = 1;
  for (const RangeTerm& term : terms) WriteX3Record(c3, term.depth, term.text, l4, x3);
  x3.Close();
  return true;
}

bool PenetrationPass(const Survey& survey, common::DeferredOutputs& outputs) {
  const SectionPlace& place = survey.Section(kPenetrationMarker);
  const std::int16_t count = SectionCount(place.text);
  if (count == 0) return false;
  const SectionRecords records = ReadRecords(survey.lines(), place.body, count);
  common::TextWriter x5 = outputs.Create(u"X5.TXT");
  std::int16_t number = 1;
  // Only whole records are converted; a partial tail is reported after them.
  for (int r = 0; r < records.whole; ++r) {
    coding::PenetrationLines lines;
    std::ranges::copy(records.Record(r), lines.begin());
    coding::ConvertPenetrationRecord(number, lines, x5);
  }
  if (records.ends_inside) survey.FailPastEnd();
  x5.Close();
  return true;
}

bool DepthTextPass(const Survey& survey, common::DeferredOutputs& outputs) {
  const std::vector<std::u16string>& lines = survey.lines();
  const SectionPlace& place = survey.Section(kDepthTextMarker);
  const std::int16_t count = SectionCount(place.text);
  if (count == 0) return false;
  const DepthTextSection section = ReadDepthTexts(lines, place.body, count);
  // Unlike the other passes, a cut-off section is reported before X12 is created.
  if (section.ends_inside) survey.FailPastEnd();
  common::TextWriter x12 = outputs.Create(u"X12.TXT");
  int number = 1;
  for (const DepthTextRecord& record : section.records) {
    // A record without a text line writes nothing rather than the previous text again.
    if (record.text_lines.empty()) continue;
    std::u16string depth = record.depth;
    // Keeps the text before the first ")", less trailing spaces, so "3.20 )x" gives "3.20".
    if (const std::size_t paren = depth.find(u')'); paren != std::u16string::npos) {
      depth = text::TrimEnd(std::u16string_view(depth).substr(0, paren));
    }
    std::u16string text;
    for (const int line : record.text_lines) {
      // The entries of text_lines are 1-based line numbers into the survey's lines.
      std::u16string piece = Trim(lines[static_cast<std::size_t>(line - 1)]);
      // A blank line becomes one space, so it still holds its place between the separators.
      if (piece.empty()) piece = u" ";
      text = line == record.text_lines.front() ? piece : text + u"\\" + piece;
    }
    // The number counts only records that were written, so skipped records leave no gap.
    x12.WriteLine(RecordNumber(number, u"X12.TXT") + u"," + RightAlign(depth, 7) + u",\"" + text +
                  u"\"");
    ++number;
  }
  x12.Close();
  return true;
}

bool SectionEPass(const Survey& survey, common::DeferredOutputs& outputs,
                  const coding::PatternFile& place_table) {
  const SectionPlace& place = survey.Section(kSectionEMarker);
  const std::int16_t count = SectionCount(place.text);
  if (count == 0) return false;
  const SectionRecords records = ReadRecords(survey.lines(), place.body, count);
  common::TextWriter x6 = outputs.Create(u"X6.TXT");
  L23Lookup l23(place_table);
  for (int r = 0; r < records.whole; ++r) {
    auto line = [&](int k) -> const std::u16string& { return records.Line(r, k); };
    // Fields by place in the record: the number, field 6, the L23 lookup of field 4, a fixed blank
    // field, then fields 3 and 4 trimmed and aligned to 7.
    std::u16string out = RecordNumber(r + 1, u"X6.TXT");
    out += u"," + line(6);
    out += u"," + l23.Find(line(4));
    out += u",  ,";
    out += RightAlign(Trim(line(3)), 7);
    out += u",";
    out += RightAlign(Trim(line(4)), 7);
    // Followed by 62 commas, which add empty trailing fields.
    out += std::u16string(62, u',');
    x6.WriteLine(out);
  }
  if (records.ends_inside) survey.FailPastEnd();
  x6.Close();
  return true;
}

}  // namespace m2v::convert
