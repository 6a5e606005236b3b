#pragma once

// Making a folder together with the levels above it that are missing, for files the program
// writes where a person may not have made the folder yet (a report, the user's own setting).

#include <string>

namespace m2v::common {

// Makes `folder` (drive-form, or a full host path) and every missing level above it. The
// levels are found upwards and made downwards, so that the walk stops at the first level that
// exists (a drive's root, a share's root) and never tries to make it. Throws text::Failure naming
// the level that could not be made and why (a file in its place, no right to write); the levels
// made before it stay.
void MakeFolderLevels(const std::u16string& folder);

}  // namespace m2v::common
