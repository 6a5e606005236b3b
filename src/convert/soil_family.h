#pragma once

// The family a layer is drawn by in the borehole log: its colour, its hatch and its line in
// the legend.

#include <string_view>

namespace m2v::convert {

enum class SoilFamily {
  kGravel,
  kSand,
  kSilt,
  kClay,
  kOrganic,
  kVolcanicAsh,
  kRock,
  kFill,
  kOther,
};
inline constexpr int kSoilFamilyCount = 9;

// The family the layer's name says, whatever table gave its code (a user code is drawn by
// its name too). Made ground, rock, organic soil and volcanic soil are told by their words
// wherever they stand; otherwise the last of 礫, 砂, シルト, 粘土 in the name is the main soil,
// as Japanese names put it last (砂質シルト is a silt, シルト混じり砂 a sand). A layer without a
// name (code "0000") and a name with none of the words are kOther.
SoilFamily SoilFamilyOf(std::u16string_view name, std::u16string_view code);

// The family's name in the legend.
std::u16string_view SoilFamilyName(SoilFamily family);

}  // namespace m2v::convert
