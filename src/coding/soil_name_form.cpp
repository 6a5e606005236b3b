/*
 * Builds a normal form of soil names, so that spellings differing only in width, sound marks, the
 * admixture word, blanks, separators, a trailing 層 or a parenthesised note compare equal.
 * SoilNameVariants reads both tables once and groups records of three code ranges by that form.
 * Soil-table records rank before user-table records; within a table, 5000–5499 ranks first, then
 * 1000–3999, then 1–999. Appended keeps the index current as the run appends to the soil table.
 * Find gives the first grouped record that is neither the name itself nor its code, and
 * VariantNameMessage words it.
 */
#include "coding/soil_name_form.h"

#include <algorithm>
#include <array>

#include "coding/soil_tables.h"
#include "common/text_file.h"
#include "text/failure.h"
#include "text/num_value.h"
#include "text/text_util.h"

namespace m2v::coding {
namespace {

// Full-width forms of the half-width katakana U+FF66 (ｦ) to U+FF9D (ﾝ).
constexpr char16_t kWideKatakana[] =
    u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモ"
    u"ヤユヨラリルレロワン";
// One entry per code point from U+FF66 to U+FF9D, which is 56 in all, so indexing by c - 0xFF66
// stays inside the table.
static_assert(std::size(kWideKatakana) - 1 == 0xFF9D - 0xFF66 + 1);

constexpr char16_t kVoicedMark = u'\uFF9E';      // ﾞ
constexpr char16_t kSemiVoicedMark = u'\uFF9F';  // ﾟ

// A katakana with 「゛」: the character after it in the block (ガ after カ), ヴ for ウ; with
// 「゜」 the second after it (パ after ハ).
constexpr std::u16string_view kVoiceable = u"カキクケコサシスセソタチツテトハヒフヘホ";
constexpr std::u16string_view kSemiVoiceable = u"ハヒフヘホ";

std::optional<char16_t> Voiced(char16_t kana) {
  if (kana == u'ウ') return u'ヴ';
  if (kVoiceable.find(kana) == std::u16string_view::npos) return std::nullopt;
  // In the katakana block the voiced form directly follows the plain one, e.g. カ U+30AB becomes ガ
  // U+30AC.
  return static_cast<char16_t>(kana + 1);
}

std::optional<char16_t> SemiVoiced(char16_t kana) {
  if (kSemiVoiceable.find(kana) == std::u16string_view::npos) return std::nullopt;
  // For example, ハ U+30CF becomes パ U+30D1.
  return static_cast<char16_t>(kana + 2);
}

// One width: ASCII for full-width ASCII, full-width for half-width katakana and signs.
std::u16string Widths(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c >= u'\uFF01' && c <= u'\uFF5E') {
      // Subtracting 0xFEE0 maps U+FF01–U+FF5E onto ASCII 0x21–0x7E, e.g. Ａ U+FF21 becomes A.
      out.push_back(static_cast<char16_t>(c - 0xFEE0));
    } else if (c >= u'\uFF66' && c <= u'\uFF9D') {
      char16_t kana = kWideKatakana[c - 0xFF66];
      const char16_t next = i + 1 < name.size() ? name[i + 1] : u'\0';
      std::optional<char16_t> marked;
      // A mark that does not fit the kana, as in ｱﾞ, leaves marked empty, and the mark is then
      // copied as it stands on the next pass.
      if (next == kVoicedMark) marked = Voiced(kana);
      if (next == kSemiVoicedMark) marked = SemiVoiced(kana);
      if (marked) {
        kana = *marked;
        // Skips the mark that was folded into the kana.
        ++i;
      }
      out.push_back(kana);
    } else if (c == u'\uFF61') {
      // The half-width signs U+FF61–U+FF65 map one by one to their full-width forms.
      out.push_back(u'。');
    } else if (c == u'\uFF62') {
      out.push_back(u'「');
    } else if (c == u'\uFF63') {
      out.push_back(u'」');
    } else if (c == u'\uFF64') {
      out.push_back(u'、');
    } else if (c == u'\uFF65') {
      out.push_back(u'・');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool IsNameBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

// The admixture words, longest first so that no shorter one takes part of a longer one.
constexpr std::array<std::u16string_view, 5> kAdmixtureWords = {u"混じり", u"まじり", u"交じり",
                                                                u"混り", u"交り"};
constexpr std::u16string_view kAdmixture = u"混じり";

int RangeOrder(float code_value) {
  if (InSearchRange(code_value, SearchRange::k5000To5499)) return 0;
  if (InSearchRange(code_value, SearchRange::k1000To3999)) return 1;
  if (InSearchRange(code_value, SearchRange::k1To999)) return 2;
  return -1;
}

}  // namespace

std::u16string SoilNameNormalForm(std::u16string_view name) {
  // Everything from the first full-width parenthesis on is dropped, so "砂（細粒）" compares as "砂".
  if (const std::size_t paren = name.find(u'（'); paren != std::u16string_view::npos) {
    name = name.substr(0, paren);
  }
  std::u16string wide = Widths(name);
  std::u16string form;
  form.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size();) {
    const std::u16string_view rest = std::u16string_view(wide).substr(i);
    const auto word = std::find_if(kAdmixtureWords.begin(), kAdmixtureWords.end(),
                                   [&](std::u16string_view w) { return rest.starts_with(w); });
    if (word != kAdmixtureWords.end()) {
      // Every spelling becomes 混じり, e.g. "礫まじり砂" becomes "礫混じり砂".
      form += kAdmixture;
      i += word->size();
      continue;
    }
    const char16_t c = wide[i++];
    // Blanks are dropped anywhere in the name, not only at its ends.
    if (IsNameBlank(c)) continue;
    // Commas and 、 become ・, so "砂、礫" and "砂・礫" share a form.
    form.push_back(c == u'，' || c == u'、' || c == u',' ? u'・' : c);
  }
  // A lone "層" is kept; "粘土層" becomes "粘土".
  if (form.size() > 1 && form.back() == u'層') form.pop_back();
  return form;
}

SoilNameVariants::SoilNameVariants(std::string_view soil_table, std::string_view user_table) {
  // The count lets Appended number each line the run adds after the last line read.
  soil_lines_ = static_cast<int>(common::SplitByteLines(soil_table).size());
  const std::pair<const char16_t*, std::string_view> tables[] = {{kSoilTable, soil_table},
                                                                 {kUserSoilTable, user_table}};
  // Entry order is t * 3 + range: soil-table records get 0–2 and user-table records 3–5.
  for (int t = 0; t < 2; ++t) {
    common::FieldReader reader = common::FieldReader::FromBytes(tables[t].first, tables[t].second);
    try {
      while (reader.HasMoreData()) {
        // The line is taken before ReadRecord moves the reader past it.
        const int line = reader.Line();
        std::vector<std::u16string> fields = reader.ReadRecord(6);
        const int range = RangeOrder(text::NumValue(fields[0]));
        if (range < 0) continue;
        // With no parenthesis, find returns npos and substr keeps the whole field.
        std::u16string cut = fields[1].substr(0, fields[1].find(u'（'));
        Add({{tables[t].first, line, std::move(fields[0]), std::move(cut)}, t * 3 + range});
      }
    } catch (const text::Failure&) {
      // The run fails on such a table itself; the records before the failure still count.
    }
  }
}

void SoilNameVariants::Add(Entry entry) {
  // An empty name would group every empty form together, so it is not indexed.
  if (entry.known.name.empty()) return;
  std::vector<Entry>& entries = by_form_[SoilNameNormalForm(entry.known.name)];
  // Stable within an order: the file's order.
  const auto at = std::upper_bound(entries.begin(), entries.end(), entry.order,
                                   [](int order, const Entry& e) { return order < e.order; });
  entries.insert(at, std::move(entry));
}

void SoilNameVariants::Appended(std::u16string code, std::u16string name) {
  float value = 0;
  try {
    value = text::NumValue(code);
  } catch (const text::Failure&) {
    return;
  }
  const int range = RangeOrder(value);
  // The line is counted even when its code lies outside the three ranges, so later line numbers
  // stay right.
  ++soil_lines_;
  if (range < 0) return;
  // The order is the bare range, ranking among the soil-table records.
  Add({{kSoilTable, soil_lines_, std::move(code), std::move(name)}, range});
}

std::optional<KnownSoilName> SoilNameVariants::Find(std::u16string_view name,
                                                    std::u16string_view code) const {
  const auto it = by_form_.find(SoilNameNormalForm(name));
  if (it == by_form_.end()) return std::nullopt;
  for (const Entry& entry : it->second) {
    // A record with this very name, or with the code being compared, is no other spelling; the
    // first remaining one in rank order is returned.
    if (entry.known.name != name && entry.known.code != code) return entry.known;
  }
  return std::nullopt;
}

std::u16string VariantNameMessage(std::u16string_view name, const KnownSoilName& known,
                                  std::u16string_view new_code, bool forecast) {
  // forecast chooses between the wording before the conversion ("would get") and after it ("was
  // given").
  return u"土質名「" + std::u16string(name) + u"」は既知の「" + known.name + u"」（" + known.table +
         u" " + text::DecimalText(known.line) + u" 行、コード " + known.code +
         u"）の表記違いかもしれません。" +
         (forecast ? u"このまま変換すると新しいユーザーコード " + std::u16string(new_code) +
                         u" が付きます。"
                   : u"新しいユーザーコード " + std::u16string(new_code) + u" が付きました。");
}

}  // namespace m2v::coding
