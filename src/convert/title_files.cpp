/*
 * Builds the two title lists from header fields and writes them as Titl01.txt and Titl02.txt.
 * MakeTitleLists copies chosen header lines into fixed slots and converts the two year fields with
 * YearText. WriteTitleFiles then writes one trimmed entry per line through DeferredOutputs.
 */
#include "convert/title_files.h"

#include <charconv>
#include <cmath>

#include "common/deferred_outputs.h"
#include "common/text_file.h"
#include "text/num_value.h"
#include "text/text_util.h"

namespace m2v::convert {
namespace {

void WriteList(common::DeferredOutputs& outputs, std::u16string_view name,
               const std::vector<std::u16string>& list, std::size_t lines) {
  common::TextWriter out = outputs.Create(name);
  // Entry 0 is skipped, and entries past the list's end are written as empty lines, so the file
  // has exactly `lines` lines.
  for (std::size_t i = 1; i <= lines; ++i) {
    out.WriteLine(i < list.size() ? text::Trim(list[i]) : std::u16string());
  }
  out.Close();
}

std::u16string FloatText(float value) {
  // Whole values below 1e15 print as integers, so 1990.0F gives "1990". Any other value gets the
  // shortest float form.
  if (value == std::trunc(value) && std::fabs(value) < 1e15f) {
    return text::DecimalText(static_cast<long long>(value));
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, result.ptr);
}

}  // namespace

std::u16string YearText(std::u16string_view field) {
  const float v = text::NumValue(field);
  // "2" gives 1990 and "50" gives 1975, while 40 and 65 themselves count from 1988. A negative
  // year gets no leading space.
  const float year = (v > 40 && v < 65) ? v + 1925 : v + 1988;
  return (year >= 0 ? u" " : u"") + FloatText(year);
}

TitleLists MakeTitleLists(const std::vector<std::u16string>& field, std::u16string region_code) {
  TitleLists lists{std::vector<std::u16string>(24), std::vector<std::u16string>(42)};
  std::vector<std::u16string>& first = lists.first;
  first[1] = field[1];
  first[4] = YearText(field[4]);
  first[5] = field[5];
  first[6] = field[6];
  first[7] = YearText(field[7]);
  first[8] = field[8];
  first[9] = field[9];
  first[10] = field[2];
  first[18] = field[31];
  first[21] = field[14];

  std::vector<std::u16string>& second = lists.second;
  second[17] = std::move(region_code);
  second[18] = field[10];
  // A leading '+' is dropped from field 11.
  second[19] = field[11].starts_with(u'+') ? field[11].substr(1) : field[11];
  second[20] = field[33];
  second[23] = field[13];
  return lists;
}

void WriteTitleFiles(const std::vector<std::u16string>& first,
                     const std::vector<std::u16string>& second, common::DeferredOutputs& outputs) {
  WriteList(outputs, u"Titl01.txt", first, 23);
  WriteList(outputs, u"Titl02.txt", second, 41);
}

}  // namespace m2v::convert
