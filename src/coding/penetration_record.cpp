/*
 * Turns the lines of one standard penetration test into an X5.TXT record. Each entry is parsed
 * into blows and penetration, right-aligned to three characters. The N value comes from the first
 * entry, the whole test, alone. The record number advances only after the line has been written.
 */
#include "coding/penetration_record.h"

#include <cmath>

#include "common/text_file.h"
#include "text/failure.h"
#include "text/num_value.h"
#include "text/text_util.h"

namespace m2v::coding {

PenetrationEntry ParsePenetrationEntry(const std::u16string& s, const char16_t* nominal) {
  PenetrationEntry entry;
  // An empty entry keeps the three-blank defaults for both fields.
  if (s.empty()) return entry;
  const std::size_t slash = s.find(u'/');
  if (slash != std::u16string::npos) {
    // For example, "50/12" gives blows " 50" and penetration " 12".
    entry.blows = text::RightAlign(std::u16string_view(s).substr(0, slash), 3);
    entry.penetration = text::RightAlign(std::u16string_view(s).substr(slash + 1), 3);
  } else {
    entry.blows = text::RightAlign(s, 3);
    entry.penetration = nominal;
  }
  return entry;
}

std::u16string PenetrationNValue(const std::u16string& blows, const std::u16string& penetration) {
  const float cm = text::NumValue(penetration);
  // A zero or non-numeric penetration would divide by zero, so the blows stand as the N value.
  if (cm == 0.0f) return blows;
  // Single precision on purpose, division first: the values users know come out so.
  const float quotient = 30.0f / cm;
  // Worked example: blows 50 and penetration 12 give 30 / 12 = 2.5, times 50 = 125, so the result
  // is "125".
  const float n = std::trunc(quotient * text::NumValue(blows));
  // The bound keeps the cast to long long in range and rejects infinity and NaN.
  if (!std::isfinite(n) || std::fabs(n) > 1e15f) {
    throw text::Failure(u"N 値が大きすぎます（" + blows + u"/" + penetration + u"）。");
  }
  return text::DecimalText(static_cast<long long>(n));
}

void ConvertPenetrationRecord(std::int16_t& record_number, const PenetrationLines& lines,
                              common::TextWriter& penetration_file) {
  // Checked before anything is written, because 32767 is the largest std::int16_t.
  if (record_number == 32767) {
    throw text::Failure(u"X5.TXT のレコード数が 32,767 を超えました。");
  }
  std::array<PenetrationEntry, 4> entries;
  for (std::size_t k = 0; k < 4; ++k) {
    // lines[0] is the label, so the entries come from lines[1] to lines[4].
    entries[k] = ParsePenetrationEntry(lines[k + 1], k == 0 ? u" 30" : u" 10");
  }
  // The layout is number(3), label(7), blows, N(3), penetration, then blows and penetration for
  // each increment, all separated by commas.
  std::u16string line = text::RightAlign(text::DecimalText(record_number), 3);
  line += u',';
  line += text::RightAlign(lines[0], 7);
  line += u',';
  line += entries[0].blows;
  line += u',';
  line += text::RightAlign(PenetrationNValue(entries[0].blows, entries[0].penetration), 3);
  line += u',';
  line += entries[0].penetration;
  for (std::size_t k = 1; k < 4; ++k) {
    line += u',';
    line += entries[k].blows;
    line += u',';
    line += entries[k].penetration;
  }
  penetration_file.WriteLine(line);
  ++record_number;
}

}  // namespace m2v::coding
