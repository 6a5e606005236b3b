/*
 * Checks the figures of a survey's layer, penetration-test and depth-text sections, and records a
 * warning or information finding for each figure that cannot be right. FigureValue turns a text
 * into a number, or into nothing, so every check skips a figure that is blank or no number.
 * SurveyFigures keeps the deepest layer-record depth as the bottom of the hole. CheckLayers must
 * therefore run before CheckPenetrationTests and CheckDepthTexts, which compare against that
 * bottom and skip the hole checks while none is set. Findings pile up in findings_ until
 * TakeFindings moves them out.
 */
#include "convert/survey_figures.h"

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>

#include "text/failure.h"
#include "text/num_value.h"
#include "text/text_util.h"

namespace m2v::convert {
namespace {

using text::DecimalText;

// Width given to text::RightAlign for the blows text and the penetration text of an entry before
// each is read.
constexpr std::size_t kEntryWidth = 3;
constexpr float kMostPenetration = 50;  // cm in one entry
constexpr float kWholeTest = 30;        // cm of a whole test without "/"
constexpr float kIncrement = 10;        // cm of an increment without "/"
constexpr float kSlack = 0.001F;

// A figure as a message shows it: "12", "12.5".
std::u16string Figure(float value) {
  // The shortest round-trip form of a float fits easily; the characters are ASCII, so each one
  // widens directly to char16_t.
  char text[32];
  const std::to_chars_result end = std::to_chars(std::begin(text), std::end(text), value);
  return std::u16string(text, end.ptr);
}

std::u16string Metres(float value) { return Figure(value) + u" m"; }

// One entry of a test as the run splits it: blows, and the penetration after "/" or the
// nominal one.
struct Entry {
  std::optional<float> blows;
  std::optional<float> penetration;
  bool given = false;  // the line is not empty
};

// An empty line leaves given false and both figures none. Without "/", the whole text is the blows
// and the penetration is the nominal one: "15" as an increment gives 15 blows and 10 cm. With "/",
// "5/12" gives 5 blows and 12 cm.
Entry ParseEntry(const std::u16string& s, float nominal) {
  Entry entry;
  if (s.empty()) return entry;
  entry.given = true;
  const std::size_t slash = s.find(u'/');
  const std::u16string_view all(s);
  if (slash == std::u16string::npos) {
    entry.blows = FigureValue(text::RightAlign(all, kEntryWidth));
    entry.penetration = nominal;
  } else {
    entry.blows = FigureValue(text::RightAlign(all.substr(0, slash), kEntryWidth));
    entry.penetration = FigureValue(text::RightAlign(all.substr(slash + 1), kEntryWidth));
  }
  return entry;
}

// True when the two values differ by less than kSlack.
bool Same(float a, float b) { return std::fabs(a - b) < kSlack; }

}  // namespace

// A trimmed empty text or a text NumValue rejects gives none, and any nonzero result is returned
// as it is. A result of 0 is kept only for a text made of '0', signs, '.', 'e' and 'E' with at
// least one '0'. So "0.0" and "-0" give 0, while "abc" and "." give none.
std::optional<float> FigureValue(std::u16string_view text) {
  const std::u16string trimmed = text::Trim(text);
  if (trimmed.empty()) return std::nullopt;
  float value = 0;
  try {
    value = text::NumValue(trimmed);
  } catch (const text::Failure&) {
    return std::nullopt;
  }
  if (value != 0) return value;
  // NumValue gives 0 for a text that is no number as well.
  bool zero = false;
  for (char16_t c : trimmed) {
    if (c == u'0') {
      zero = true;
    } else if (c != u'+' && c != u'-' && c != u'.' && c != u'e' && c != u'E') {
      return std::nullopt;
    }
  }
  return zero ? std::optional<float>(0.0F) : std::nullopt;
}

void SurveyFigures::Warn(const char* rule, std::u16string_view marker, int line,
                         std::u16string message) {
  findings_.push_back({Severity::kWarning, rule, std::u16string(marker), line, std::move(message)});
}

void SurveyFigures::CheckLayers(const LayerSection& section) {
  for (int r = 0; r < section.records.whole; ++r) {
    const std::optional<float> depth = FigureValue(section.records.Line(r, 1));
    if (depth && (!bottom_ || *depth > *bottom_)) {
      bottom_ = depth;
      bottom_line_ = section.records.LineNumber(r, 1);
    }
  }
  std::optional<float> above;
  int above_line = 0;
  for (const Layer& layer : section.layers) {
    const std::optional<float> depth = FigureValue(layer.depth);
    if (!depth) continue;
    // Only the first numeric layer is held against the surface, as a depth of 0 or above.
    if (!above && *depth <= 0) {
      Warn("depth-order", kLayerMarker, layer.first_line,
           u"最初の層の下端深度 " + Metres(*depth) + u" が地表より深くありません。");
    } else if (above && *depth <= *above + kSlack) {
      Warn("depth-order", kLayerMarker, layer.first_line,
           u"層の下端深度 " + Metres(*depth) + u" が上の層の " + Metres(*above) + u"（" +
               DecimalText(above_line) + u" 行目）より深くありません。");
    }
    above = depth;
    above_line = layer.first_line;
  }
}

// A test is outside the hole only when it lies more than kSlack below the bottom. Its entries are
// checked even when its depth is blank or no number.
void SurveyFigures::CheckPenetrationTests(const SectionRecords& records) {
  for (int r = 0; r < records.whole; ++r) {
    const std::optional<float> depth = FigureValue(records.Line(r, 1));
    if (depth && bottom_ && *depth > *bottom_ + kSlack) {
      Warn("test-below-hole", kPenetrationMarker, records.LineNumber(r, 1),
           u"貫入試験の深度 " + Metres(*depth) + u" が孔の底 " + Metres(*bottom_) + u"（" +
               DecimalText(bottom_line_) + u" 行目）より深く、孔の外です。");
    }
    CheckEntries(records, r);
  }
}

void SurveyFigures::CheckEntries(const SectionRecords& records, int r) {
  std::array<Entry, 4> entries;
  for (int k = 0; k < 4; ++k) {
    entries[static_cast<std::size_t>(k)] =
        ParseEntry(records.Line(r, k + 2), k == 0 ? kWholeTest : kIncrement);
  }
  const Entry& whole = entries[0];
  const int whole_line = records.LineNumber(r, 2);

  // A bare "0" counts here too, because its penetration falls back to the nominal 30 cm.
  if (whole.blows && *whole.blows == 0 && whole.penetration && *whole.penetration > 0) {
    findings_.push_back({Severity::kInformation, "self-weight-sinking",
                         std::u16string(kPenetrationMarker), whole_line,
                         u"打撃回数 0 回で " + Figure(*whole.penetration) +
                             u" cm 貫入しています（自沈）。自沈は正しい記録です。"});
  }

  // A test stopped short of 30 cm (refused) may end with blows that drove the rod no further.
  const bool stopped_short =
      whole.penetration && *whole.penetration > 0 && *whole.penetration < kWholeTest - kSlack;
  // An entry over 50 cm is accepted when it has 0 blows, since that is sinking. Blows with 0 cm
  // always warn on the whole test. On an increment they warn only when the whole test was not
  // stopped short. For example, with a whole test of "20/25", an increment "5/0" gives no warning.
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& entry = entries[k];
    if (!entry.penetration) continue;
    const int line = records.LineNumber(r, static_cast<int>(k) + 2);
    const bool sinking = entry.blows && *entry.blows == 0;
    if (*entry.penetration > kMostPenetration + kSlack && !sinking) {
      Warn("penetration-range", kPenetrationMarker, line,
           u"貫入量 " + Figure(*entry.penetration) + u" cm は 1 つの値として " +
               Figure(kMostPenetration) + u" cm を超えています。");
    } else if (*entry.penetration == 0 && entry.blows && *entry.blows > 0 &&
               (k == 0 || !stopped_short)) {
      Warn("penetration-range", kPenetrationMarker, line,
           u"打撃回数 " + Figure(*entry.blows) + u" 回に対して貫入量が 0 cm です。" +
               (k == 0 ? u"X5.TXT の N 値には打撃回数がそのまま書かれます。" : u""));
    }
  }

  // An empty entry has no figures, so a test with any empty line is not summed. The increments
  // 1..3 are then summed against entry 0: blows 3, 4 and 5 against a whole of 12 agree, and three
  // nominal 10 cm agree with the nominal 30 cm. Both mismatches go into one warning.
  for (const Entry& entry : entries) {
    if (!entry.blows || !entry.penetration) return;  // the sums need every figure
  }
  float blows = 0;
  float penetration = 0;
  for (std::size_t k = 1; k < entries.size(); ++k) {
    blows += *entries[k].blows;
    penetration += *entries[k].penetration;
  }
  std::u16string wrong;
  if (!Same(blows, *whole.blows)) {
    wrong = u"3 区間の打撃回数の合計 " + Figure(blows) + u" 回が試験全体の " +
            Figure(*whole.blows) + u" 回と合いません。";
  }
  if (!Same(penetration, *whole.penetration)) {
    wrong += u"3 区間の貫入量の合計 " + Figure(penetration) + u" cm が試験全体の " +
             Figure(*whole.penetration) + u" cm と合いません。";
  }
  if (!wrong.empty()) Warn("penetration-sum", kPenetrationMarker, whole_line, std::move(wrong));
}

// A record's first line is read as its depth up to the first ")", so "3.5)..." gives 3.5. lines_
// is indexed by line minus one, so first_line must lie from 1 to lines_.size(). The depth must lie
// from 0 to the bottom plus kSlack.
void SurveyFigures::CheckDepthTexts(const DepthTextSection& section) {
  if (!bottom_) return;
  for (const DepthTextRecord& record : section.records) {
    std::u16string_view depth = lines_[static_cast<std::size_t>(record.first_line - 1)];
    if (const std::size_t paren = depth.find(u')'); paren != std::u16string_view::npos) {
      depth = depth.substr(0, paren);
    }
    const std::optional<float> value = FigureValue(depth);
    if (!value) continue;
    if (*value < 0 || *value > *bottom_ + kSlack) {
      Warn("depth-text-range", kDepthTextMarker, record.first_line,
           u"記事の深度 " + Metres(*value) + u" が孔の外です（0 m から孔の底 " + Metres(*bottom_) +
               u"（" + DecimalText(bottom_line_) + u" 行目）まで）。");
    }
  }
}

}  // namespace m2v::convert
