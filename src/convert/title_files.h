#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/deferred_outputs.h"

namespace m2v::convert {

// " 1990" for "2": era years 41..64 count from 1925, all others from 1988.
std::u16string YearText(std::u16string_view field);

// The two title lists of the header lines: entry i of `first` is line i of Titl01.txt,
// entry i of `second` line i of Titl02.txt (entry 0 unused).
struct TitleLists {
  std::vector<std::u16string> first;
  std::vector<std::u16string> second;
};

// The lists made of the "$Z" lines (field[i] is header line i, field.size() > 33) and the
// L1.TXT code of the region.
TitleLists MakeTitleLists(const std::vector<std::u16string>& field, std::u16string region_code);

// Writes Titl01.txt (entries 1..23 of first) and Titl02.txt (entries 1..41 of second)
// through `outputs`, one trimmed entry a line. Throws text::Failure when a file cannot be
// written.
void WriteTitleFiles(const std::vector<std::u16string>& first,
                     const std::vector<std::u16string>& second, common::DeferredOutputs& outputs);

}  // namespace m2v::convert
