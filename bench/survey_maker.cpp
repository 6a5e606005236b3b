/*
 * Generates a synthetic borehole survey and a matching pattern folder for benchmarks, with every
 * value fixed by a SurveyShape. MakeSurvey draws from a splitmix64 generator. It builds the soil
 * and user code tables first, then the layer, test, $E and $K sections, and last writes each file
 * as CP932 with CR LF. One SoilNames set serves every name draw, so no name repeats across the
 * tables and the new layer names. When the tables and the survey share one generator, the order of
 * draws is part of the output: moving or adding any draw changes every byte that follows it.
 */
#include "survey_maker.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text/cp932.h"
#include "text/to_narrow.h"
#include "text/utf.h"

namespace m2v::bench {
namespace {

using Lines = std::vector<std::u16string>;

// splitmix64: small, fast, and the same sequence everywhere.
class Random {
 public:
  // Any seed is accepted, zero included, because the increment is added before mixing.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state only ever grows by the fixed increment, wrapping modulo 2^64, while a copy of it is
  // scrambled by two xor-shift-multiply rounds and a final xor-shift.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Takes the draw modulo n, so the result lies in 0 to n-1 and n must be positive; for example,
  // Below(16) picks one of the 16 colours.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Compares a draw in 0 to 999999 with p times a million, so Chance(0.15) is true for draws below
  // 150000, Chance(0) is never true and Chance(1) always is.
  bool Chance(double p) { return static_cast<double>(Next() % 1000000) < p * 1000000.0; }

 private:
  std::uint64_t state_;
};

// Lets the word lists stay UTF-8 literals while every line the maker builds is UTF-16.
std::u16string U(std::string_view utf8) { return text::Utf8ToUtf16(utf8); }

// to_string yields only ASCII digits and a minus sign, so widening each char one to one gives the
// same text in UTF-16.
std::u16string Number(long long n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

// Left-pads with zeros to four digits, so 7 gives "0007"; longer numbers stay as they are, so
// 12345 gives "12345".
std::u16string FourDigits(int code) {
  std::u16string text = Number(code);
  if (text.size() < 4) text.insert(0, 4 - text.size(), u'0');
  return text;
}

// Centimetres as metres with two decimals: 1215 -> "12.15".
std::u16string Metres(long long cm) {
  // Pads the centimetre remainder to two digits, so 5 cm gives "0.05" rather than "0.5".
  std::u16string frac = Number(cm % 100);
  if (frac.size() < 2) frac.insert(0, 1, u'0');
  return Number(cm / 100) + u"." + frac;
}

// The whole file is built in memory first and then written in one call. Binary mode keeps the
// explicit CR LF from being translated.
void WriteLines(const std::filesystem::path& file, const Lines& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) {
    bytes += text::EncodeCp932(line);
    bytes += "\r\n";
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open is already in a failed state, so this one check covers opening
  // and writing alike.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// Distinct soil names in the way engineers write them: colour, admixture, soil, unit mark.
class SoilNames {
 public:
  // Joins one entry from each list and retries until the shared set has not seen the result, so
  // callers must ask for fewer names than the lists can combine (16 × 20 × 20 × 8).
  std::u16string Next(Random& random) {
    static const char* const kColours[] = {"暗灰", "明灰", "淡黄", "黄褐", "暗褐", "青灰",
                                           "緑灰", "灰白", "赤褐", "黒",   "茶褐", "灰",
                                           "褐",   "青",   "黄",   "白"};
    static const char* const kAdmixtures[] = {
        "礫混じり",     "砂混じり",   "シルト混じり", "粘土混じり", "貝殻混じり",
        "腐植物混じり", "木片混じり", "軽石混じり",   "玉石混じり", "有機質",
        "砂質",         "シルト質",   "粘土質",       "礫質",       "火山灰質",
        "凝灰質",       "風化",       "硬質",         "軟質",       "細粒"};
    static const char* const kSoils[] = {
        "粘土", "シルト", "細砂", "中砂",   "粗砂",   "砂",   "砂礫", "礫",   "ローム", "泥岩",
        "砂岩", "頁岩",   "礫岩", "凝灰岩", "腐植土", "表土", "埋土", "盛土", "玉石",   "火山灰"};
    // The empty first unit leaves about one name in eight without a unit mark.
    static const char* const kUnits[] = {"", "Ａ", "Ｂ", "Ｃ", "１", "２", "３", "ｂ"};
    for (;;) {
      std::u16string name = U(kColours[random.Below(16)]) + U(kAdmixtures[random.Below(20)]) +
                            U(kSoils[random.Below(20)]) + U(kUnits[random.Below(8)]);
      if (used_.insert(name).second) return name;
    }
  }

 private:
  // Every name returned so far, across all callers sharing this instance.
  std::unordered_set<std::u16string> used_;
};

// One line of KISHITU.TXT or XKISHITU.TXT, kept as a record so the soil table can be sorted by
// code before it is written.
struct TableRecord {
  int code;
  std::u16string name;  // as stored, perhaps with a "（…）" part
  std::u16string rest;  // fields 3 to 6
};

// Joins the parts as "code,name,rest": code 12, name N and rest "ABC,012,    ,0000" give
// "0012,N,ABC,012,    ,0000".
std::u16string RecordLine(const TableRecord& record) {
  return FourDigits(record.code) + u"," + record.name + u"," + record.rest;
}

// Three capitals from A to Z, each drawn on its own, so abbreviations may repeat.
std::u16string Abbreviation(Random& random) {
  std::u16string text;
  for (int i = 0; i < 3; ++i) text.push_back(static_cast<char16_t>(u'A' + random.Below(26)));
  return text;
}

// The first free user code the user table leaves.
int UserCodesUsed(const SurveyShape& shape) { return std::min(shape.user_lines / 2, 1800); }

// Builds the fixed header: a "$Z" line counting the entries, the entries themselves, then the "$B"
// block. It draws nothing from the generator.
Lines HeaderSection() {
  static const char* const kHeader[] = {"一般国道１３８号　富士吉田バイパス　地質調査業務",
                                        "静岡県駿東郡小山町須走字大日向",
                                        "Ｂ－１",
                                        "5",
                                        "株式会社　東海地盤コンサルタント",
                                        "主任技師　渡辺　誠",
                                        "4",
                                        "国土交通省　中部地方整備局　沼津河川国道事務所",
                                        "調査第二課",
                                        "シズオカ",
                                        "+712.35",
                                        "ＴＰ",
                                        "北緯35度21分48秒　東経138度50分06秒",
                                        "ロータリー式オイルフィード型",
                                        "66",
                                        "31.45",
                                        "鉛直",
                                        "0",
                                        "YB-1",
                                        "東部",
                                        "1993/10/04",
                                        "1993/10/15",
                                        "ＹＢＭ－０５",
                                        "渡辺　誠",
                                        "小林　健一",
                                        "中村　達也",
                                        "",
                                        "ＪＩＳ　Ａ　１２１９",
                                        "63.5kg",
                                        "75cm",
                                        "孔内水位　GL-4.20m（1993/10/15）",
                                        "1",
                                        "半自動落下装置（コーンプーリー）",
                                        "",
                                        "以上"};
  // The count comes from the array size, so "$Z" stays in step with the lines that follow; the 35
  // entries give "$Z 35".
  Lines lines{u"$Z " + Number(static_cast<long long>(std::size(kHeader)))};
  for (const char* line : kHeader) lines.push_back(U(line));
  lines.push_back(u"$B   2");
  lines.push_back(U("柱状図様式：標準"));
  lines.push_back(U("縮尺：1/100"));
  return lines;
}

// An entry: blows, and "/" with the penetration when it is not the nominal one.
std::u16string Entry(int blows, int cm, int nominal) {
  // Entry(50, 23, 30) gives "50/23", while Entry(12, 10, 10) gives just "12".
  return cm == nominal ? Number(blows) : Number(blows) + u"/" + Number(cm);
}

// A test as it is driven: three 10 cm increments whose blows add up to the whole test's, or a
// test stopped at 50 blows short of 30 cm, its increments ending where it stopped. Now and
// then an increment was not recorded.
std::array<std::u16string, 4> Test(Random& random) {
  // Index 0 holds the whole test and indices 1 to 3 the increments; entries left untouched stay
  // empty.
  std::array<std::u16string, 4> entries;
  // About 15% of tests stop at 50 blows. cm is 1 to 29, so the whole test always carries a "/cm"
  // part.
  if (random.Chance(0.15)) {
    const int cm = 1 + random.Below(29);
    entries[0] = Entry(50, cm, 30);
    int cm_left = cm;
    int blows_left = 50;
    for (std::size_t k = 1; k < 4 && cm_left > 0; ++k) {
      const int part = k < 3 ? std::min(cm_left, 10) : cm_left;
      // Each full increment gets its share of 50 by integer division and the last takes what is
      // left, so the increments add up to 50. With cm 25 this gives 20, then 20, then "10/5". With
      // cm 7 the first increment is already the last and reads "50/7", leaving entries 2 and 3
      // empty.
      const int blows = part == cm_left ? blows_left : 50 * part / cm;
      entries[k] = Entry(blows, part, 10);
      cm_left -= part;
      blows_left -= blows;
    }
    return entries;
  }
  // A completed test has 0 to 16 blows per increment, and the whole test is their sum.
  int sum = 0;
  for (std::size_t k = 1; k < 4; ++k) {
    const int blows = random.Below(17);
    sum += blows;
    // About 8% of increments are left blank, yet their blows still count in the sum written at
    // index 0.
    entries[k] = random.Chance(0.08) ? std::u16string() : Number(blows);
  }
  entries[0] = Number(sum);
  return entries;
}

// Draws 3 to 5 syllables and retries until the caller's set has not seen the result, keeping the
// L23.txt names distinct.
std::u16string L23Name(Random& random, std::unordered_set<std::u16string>& used) {
  // Syllables whose hiragana and half-width forms all exist in CP932.
  static const char16_t kSyllables[] =
      u"アイウエオカキクケコガギグゲゴサシスセソザジズゼゾタチツテト"
      u"ダデドナニヌネノハヒフヘホバビブベボパピプペポマミムメモヤユヨ"
      u"ラリルレロワン";
  // Subtracting one drops the literal's terminating null from the syllables that can be drawn.
  const int count = static_cast<int>(std::size(kSyllables)) - 1;
  for (;;) {
    std::u16string name;
    const int length = 3 + random.Below(3);
    for (int i = 0; i < length; ++i) name.push_back(kSyllables[random.Below(count)]);
    if (used.insert(name).second) return name;
  }
}

// The key as a survey may write it: as in the table, in hiragana or in half-width katakana.
std::u16string KeyVariant(const std::u16string& katakana, int form) {
  std::u16string key;
  for (char16_t c : katakana) {
    // Form 1 subtracts 0x60, the gap between the katakana and hiragana blocks, so ア U+30A2 becomes
    // あ U+3042. Form 2 appends a string because a voiced syllable such as ガ takes two half-width
    // characters. Any other form keeps the katakana.
    if (form == 1) {
      key.push_back(static_cast<char16_t>(c - 0x60));
    } else if (form == 2) {
      key += text::HalfWidthKatakana(c);
    } else {
      key.push_back(c);
    }
  }
  return key;
}

}  // namespace

// The defaults of SurveyShape are the realistic case.
SurveyShape RealisticShape() { return SurveyShape{}; }

// With 2000 user lines the user table gives out 1000 codes, which leaves NewNamePool 1000 free
// codes.
SurveyShape StressShape() {
  SurveyShape shape;
  shape.layers = 10000;
  shape.tests = 10000;
  shape.depth_text_lines = 5000;
  shape.e_records = 5000;
  shape.soil_records = 5000;
  shape.user_lines = 2000;
  shape.l23_rows = 1000;
  return shape;
}

int NewNamePool(const SurveyShape& shape) {
  // Codes 2000 to 3999 are left for user records, minus those already given out; the default 60
  // user lines use 30, which leaves 1970.
  const int free_codes = 4000 - (2000 + UserCodesUsed(shape));
  const int new_layers = static_cast<int>(shape.layers * shape.new_name_share);
  // Takes a tenth of the new-name layers, rounded up, and keeps 20 codes in reserve, with at least
  // one name. The defaults (40 layers at 0.3) give 12 new-name layers and a pool of 2; the stress
  // shape gives 3000 and 300.
  return std::max(1, std::min((new_layers + 9) / 10, free_codes - 20));
}

void MakeSurvey(const SurveyShape& shape, const std::filesystem::path& survey_file,
                const std::filesystem::path& pattern_folder) {
  // With one seed both draw from one sequence; with a table seed of its own, the tables (and
  // L23.txt) are the same whatever the survey's seed.
  Random random(shape.seed);
  Random own_table_random(shape.table_seed);
  Random& table_random = shape.table_seed == 0 ? random : own_table_random;
  // One set serves the tables and the fresh names, so a fresh name never equals a table name and
  // is new to both tables.
  SoilNames names;
  // A bare survey file name has no parent path and needs no folder made.
  std::filesystem::create_directories(pattern_folder);
  if (survey_file.has_parent_path()) std::filesystem::create_directories(survey_file.parent_path());

  // Soil table: a tenth of the records in codes no search reaches, the rest spread over the
  // three search ranges; some names carry a "（…）" part that the search ignores.
  std::vector<TableRecord> soil;
  std::vector<std::u16string> known;  // names the soil table finds
  for (int j = 0; j < shape.soil_records; ++j) {
    // The band is j % 10. Bands 0–2 take codes 1–999, 3–5 take 1000–1999, 6–8 take 5000–5499 and 9
    // takes 4000–4999; so j 3 gives 1003 and j 19 gives 4019. In large tables codes repeat.
    const int band = j % 10;
    const int code = band < 3   ? 1 + j % 999
                     : band < 6 ? 1000 + j % 1000
                     : band < 9 ? 5000 + j % 500
                                : 4000 + j % 1000;
    std::u16string name = names.Next(table_random);
    // known gets the bare name, before any "（細）" suffix is added, since the search ignores that
    // part.
    if (band != 9) known.push_back(name);
    if (j % 7 == 0) name += U("（細）");
    // The third field is the last three digits of the code: code 1003 gives "ABC,003,    ,0000",
    // with ABC a drawn abbreviation.
    soil.push_back(
        {code, name,
         Abbreviation(table_random) + u"," + FourDigits(code % 1000).substr(1) + u",    ,0000"});
  }

  // User table: codes below 2000, the user codes given out so far, then the lines from 4000
  // on before which new records go. Half of its user records were adopted by the soil table
  // already; the other half wait to be.
  std::vector<TableRecord> user;
  std::vector<std::u16string> adoptable;
  const int used_codes = UserCodesUsed(shape);
  // The lines not spent on used codes are split into low and high parts, with the odd one going to
  // the high part; the defaults give 15 and 15 around 30 used codes.
  const int low_lines = (shape.user_lines - used_codes) / 2;
  const int high_lines = shape.user_lines - used_codes - low_lines;
  for (int j = 0; j < low_lines; ++j) {
    // Low records take the codes just below 2000, ending at 1999: 15 of them run from 1985 to
    // 1999.
    user.push_back({1999 - low_lines + 1 + j, names.Next(table_random), u",,    ,0000"});
  }
  for (int j = 0; j < used_codes; ++j) {
    const std::u16string name = names.Next(table_random);
    user.push_back(
        {2000 + j, name,
         Abbreviation(table_random) + u",3" + FourDigits(j % 100).substr(2) + u",    ,0000"});
    // Records with an even j are copied into the soil table under the same code and count as
    // known. Those with an odd j become adoptable, known only to the user table.
    if (j % 2 == 0) {
      soil.push_back({2000 + j, name, user.back().rest});
      // Empties the four-space field in the soil copy, so "ABC,306,    ,0000" becomes
      // "ABC,306,,0000".
      soil.back().rest.replace(soil.back().rest.find(u"    "), 4, u"");
      known.push_back(name);
    } else {
      adoptable.push_back(name);
    }
  }
  for (int j = 0; j < high_lines; ++j) {
    // The last high line is always the 9000 END record; the others run from 4000, so 15 high lines
    // give 4000 to 4013, then END.
    user.push_back(j + 1 == high_lines
                       ? TableRecord{9000, u"END", u",,    ,0000"}
                       : TableRecord{4000 + j, names.Next(table_random), u",,    ,0000"});
  }
  // Sorting puts the adopted 2000s between the 1000s and the 4000s, and being stable keeps records
  // of equal code in the order they were drawn.
  std::stable_sort(soil.begin(), soil.end(),
                   [](const TableRecord& a, const TableRecord& b) { return a.code < b.code; });

  // Fresh names come from the survey's generator, after the tables, so with a separate table seed
  // they change with the survey seed while the tables stay the same.
  std::vector<std::u16string> fresh(static_cast<std::size_t>(NewNamePool(shape)));
  for (std::u16string& name : fresh) name = names.Next(random);

  // Layers: names the soil table knows, names only the user table knows, and new names,
  // some of them made of a name and its addition; range terms with "～" continuations.
  // Layer bottoms deepen evenly to below the deepest test and depth text, even when the
  // last layer has no name.
  const long long deepest = std::max(115 + 100LL * std::max(shape.tests - 1, 0) + 45,
                                     30 + 80LL * std::max(shape.depth_text_lines - 1, 0));
  // deepest is the larger of two depths: 45 cm below the last test's 115 + 100 i, and the last
  // depth text. step is deepest divided by layers - 1, rounded up, and at least 5 cm, so the
  // second-to-last layer already reaches deepest. The defaults give a deepest of 4060, a step of
  // 105 and bottoms from 1.05 to 42.00.
  const long long step =
      std::max(5LL, (deepest + shape.layers - 2) / std::max(shape.layers - 1, 1));
  Lines body;
  for (int i = 0; i < shape.layers; ++i) {
    std::u16string name;
    std::u16string addition;
    // About 2% of layers carry no name.
    if (random.Chance(0.02)) {
      // No soil name: the record adds no layer.
    } else if (!random.Chance(shape.new_name_share) || known.empty()) {
      name = known[static_cast<std::size_t>(random.Below(static_cast<int>(known.size())))];
    } else if (random.Chance(0.1) && !adoptable.empty()) {
      name = adoptable[static_cast<std::size_t>(random.Below(static_cast<int>(adoptable.size())))];
    } else {
      const std::size_t k = static_cast<std::size_t>(random.Below(static_cast<int>(fresh.size())));
      name = fresh[k];
      // The addition follows the index, so a given fresh name either always carries it or never
      // does.
      if (k % 4 == 0) addition = U("有機物混入");
    }
    std::u16string term;
    const int t = random.Below(10);
    // Two draws in ten give a colour term and one a "～" continuation; the rest have no term.
    if (t < 2) {
      static const char* const kTerms[] = {"暗灰", "灰", "褐", "黄褐", "青灰", "暗緑灰"};
      term = U(kTerms[random.Below(6)]);
    } else if (t == 2) {
      term = U("～");
    }
    // Each layer is six lines: its bottom in metres, the name, the addition, the term and two
    // empty fields.
    body.push_back(Metres(step * (i + 1)));
    body.push_back(name);
    body.push_back(addition);
    body.push_back(term);
    body.push_back(u"");
    body.push_back(u"");
  }
  Lines survey = HeaderSection();
  // The "$A" count is the number of layer records, nameless ones included.
  survey.push_back(u"$A  " + Number(shape.layers));
  survey.insert(survey.end(), body.begin(), body.end());

  survey.push_back(u"$C  " + Number(shape.tests) + u",1");
  for (int i = 0; i < shape.tests; ++i) {
    // Tests lie at 1.15 m and then every metre (1.15, 2.15, 3.15…); each is its depth, four
    // entries and a blank line.
    survey.push_back(Metres(115 + 100LL * i));
    for (const std::u16string& entry : Test(random)) survey.push_back(entry);
    survey.push_back(u"");
  }

  std::unordered_set<std::u16string> l23_used;
  Lines l23;
  std::vector<std::u16string> l23_names;
  for (int j = 0; j < shape.l23_rows; ++j) {
    l23_names.push_back(L23Name(table_random, l23_used));
    // A row reads "C<j>,G<j mod 10>,name,<j mod 10>", so row 12 gives "C12,G2,name,2".
    l23.push_back(u"C" + Number(j) + u",G" + Number(j % 10) + u"," + l23_names.back() + u"," +
                  Number(j % 10));
  }
  survey.push_back(u"$E " + Number(shape.e_records));
  for (int i = 0; i < shape.e_records; ++i) {
    // The key is a depth from 0.00 to 49.99 by default. When L23.txt has rows, six times in ten it
    // is replaced by an L23 name in one of the three forms.
    std::u16string key = Metres(random.Below(5000));
    if (!l23_names.empty() && random.Chance(0.6)) {
      key = KeyVariant(
          l23_names[static_cast<std::size_t>(random.Below(static_cast<int>(l23_names.size())))],
          random.Below(3));
    }
    // Each $E record is six lines: its number counting from 1, S or R, a depth, the key, an empty
    // field, and W0 to W6.
    survey.push_back(Number(i + 1));
    survey.push_back(random.Chance(0.5) ? u"S" : u"R");
    survey.push_back(Metres(random.Below(5000)));
    survey.push_back(key);
    survey.push_back(u"");
    survey.push_back(u"W" + Number(i % 7));
  }

  static const char* const kTexts[] = {
      "植物根を多く混入する。", "含水中位、指圧で容易に凹む。",   "φ2～20mmの亜角礫を混入する。",
      "下部ほど粗粒となる。",   "腐植物を混入する。有機臭あり。", "コアは短柱状～棒状。"};
  survey.push_back(u"$K " + Number(shape.depth_text_lines));
  int text_lines = 0;
  // Each block is a depth line ending in ")", an empty line, one to three texts, then a "\x01" end
  // line. The last block is cut short so exactly depth_text_lines texts are written; a count of 0
  // writes no block.
  for (int i = 0; text_lines < shape.depth_text_lines; ++i) {
    survey.push_back(Metres(30 + 80LL * i) + u")");
    survey.push_back(u"");
    const int lines = std::min(1 + random.Below(3), shape.depth_text_lines - text_lines);
    for (int k = 0; k < lines; ++k) survey.push_back(U(kTexts[random.Below(6)]));
    text_lines += lines;
    survey.push_back(u"\x01");
  }

  Lines soil_lines;
  for (const TableRecord& record : soil) soil_lines.push_back(RecordLine(record));
  Lines user_lines;
  for (const TableRecord& record : user) user_lines.push_back(RecordLine(record));
  Lines l1;
  static const char* const kRegions[] = {"ﾎｯｶｲﾄﾞｳ", "ｱｵﾓﾘ",     "ｲﾜﾃ",   "ﾐﾔｷﾞ",  "ｱｷﾀ",  "ﾔﾏｶﾞﾀ",
                                         "ﾌｸｼﾏ",    "ｲﾊﾞﾗｷ",    "ﾄﾁｷﾞ",  "ｸﾞﾝﾏ",  "ｻｲﾀﾏ", "ﾁﾊﾞ",
                                         "TOKYO",   "KANAGAWA", "ﾆｲｶﾞﾀ", "ﾄﾔﾏ",   "ｲｼｶﾜ", "ﾌｸｲ",
                                         "ﾔﾏﾅｼ",    "ﾅｶﾞﾉ",     "ｷﾞﾌ",   "ｼｽﾞｵｶ", "ｱｲﾁ",  "ﾐｴ"};
  for (std::size_t j = 0; j < std::size(kRegions); ++j) {
    // Region codes run from 01 to 24, as the last two digits of FourDigits.
    l1.push_back(FourDigits(static_cast<int>(j + 1)).substr(2) + u"," + U(kRegions[j]));
  }
  Lines l4;
  static const char* const kColours[] = {"暗", "明", "淡", "濃", "灰", "黒", "白", "褐",
                                         "茶", "赤", "橙", "黄", "緑", "青", "紫", "桃"};
  for (std::size_t j = 0; j < std::size(kColours); ++j) {
    // Colour codes run from 5 to 20, one per colour.
    l4.push_back(Number(static_cast<long long>(j) + 5) + u"," + U(kColours[j]));
  }

  // The survey is written first and L23.txt last; a write failure throws and leaves the later
  // files unwritten.
  WriteLines(survey_file, survey);
  WriteLines(pattern_folder / "KISHITU.TXT", soil_lines);
  WriteLines(pattern_folder / "XKISHITU.TXT", user_lines);
  WriteLines(pattern_folder / "L1.TXT", l1);
  WriteLines(pattern_folder / "L4.TXT", l4);
  WriteLines(pattern_folder / "L23.txt", l23);
}

}  // namespace m2v::bench
