#pragma once

// The code table L4.TXT, and the header step on "$Z": title lists, the L1.TXT code of the
// region, the soil table made sure of, CNT.TXT and the title list files.

#include <string>
#include <string_view>

#include "coding/pattern_folder.h"
#include "common/deferred_outputs.h"
#include "convert/source_file.h"
#include "convert/x3_record.h"

namespace m2v::convert {

// Rows of L4.TXT (code, one-character name). Throws text::Failure when the table cannot
// be read, ends inside a row, or has more than 50 rows.
CodeTable LoadL4Table(const coding::PatternFile& term_table);

// Field 1 of the first L1.TXT row whose field 2 equals the region narrowed, upper-cased and
// trimmed; empty when none does.
std::u16string LookupL1(const coding::PatternFile& region_table, std::u16string_view region);

// The header step. Does nothing and returns false when the source has no header. The
// outputs' folder is the checked destination path, whose folder names go into CNT.TXT.
bool HeaderStep(const Survey& survey, common::DeferredOutputs& outputs,
                const coding::PatternFolder& tables);

}  // namespace m2v::convert
