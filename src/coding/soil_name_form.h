#pragma once

// One spelling of a soil name for comparing names, never for writing them: the same soil
// written in full- or half-width characters, with blanks, with another admixture word
// (「まじり」「混り」…), another separator or a trailing 「層」 has the same normal form. The
// tables and the run keep comparing names exactly; this only tells a person that a new name
// may be a variant of a known one.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace m2v::coding {

// Cut before the first "（" as the search cuts a record's name; full-width digits, letters and
// signs narrowed, half-width katakana (with their voicing marks) widened; blanks removed;
// 「混じり」「まじり」「混り」「交じり」「交り」 as 「混じり」; 「，」「、」"," as 「・」; one
// trailing 「層」 set aside unless it is the whole name.
std::u16string SoilNameNormalForm(std::u16string_view name);

// A record of a soil table that a search can find.
struct KnownSoilName {
  std::u16string table;  // "KISHITU.TXT" or "XKISHITU.TXT"
  int line = 0;          // 1-based line where the record starts
  std::u16string code;
  std::u16string name;  // cut before "（", as the search compares it
};

// The names of both tables by normal form, in the order the run searches them: the soil
// table before the user table, in each the ranges 5000-5499, 1000-3999, 1-999, and within a
// range the file's order.
class SoilNameVariants {
 public:
  // From the tables' CP932 bytes (empty for a missing table). A table the record reader
  // cannot read to its end gives the records before the failure.
  SoilNameVariants(std::string_view soil_table, std::string_view user_table);

  // The first known record whose normal form is that of `name`, but whose name is not `name`
  // itself and whose code is not `code` (the name's own, once learned); none when no record is.
  std::optional<KnownSoilName> Find(std::u16string_view name, std::u16string_view code) const;

  // A record the run appends to the soil table after the records read (an adoption or a new
  // name), at the next line of that table.
  void Appended(std::u16string code, std::u16string name);

 private:
  struct Entry {
    KnownSoilName known;
    int order = 0;  // table and range: lower is searched first
  };
  void Add(Entry entry);

  int soil_lines_ = 0;
  std::unordered_map<std::u16string, std::vector<Entry>> by_form_;
};

// 「土質名「シルトまじり砂」は既知の「シルト混じり砂」（KISHITU.TXT 12 行、コード 5012）の表記違い
// かもしれません。」 and what the new code is: to be given (`forecast`) or given.
std::u16string VariantNameMessage(std::u16string_view name, const KnownSoilName& known,
                                  std::u16string_view new_code, bool forecast);

}  // namespace m2v::coding
