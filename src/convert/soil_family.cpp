/*
 * Sorts a layer's name into the family it is drawn by, using substring searches only, and gives
 * each family its legend label. SoilFamilyOf tries fill, rock, organic and volcanic words in that
 * order, so a name with words from two groups takes the earlier group. Only when none of those
 * match does it look for the rightmost main-soil word. SoilFamilyName maps a family back to its
 * label, with "その他" as the fallback.
 */
#include "convert/soil_family.h"

#include <initializer_list>

namespace m2v::convert {
namespace {

// True as soon as any of the words occurs anywhere in the name.
bool HasAny(std::u16string_view name, std::initializer_list<std::u16string_view> words) {
  for (std::u16string_view word : words) {
    if (name.find(word) != std::u16string_view::npos) return true;
  }
  return false;
}

}  // namespace

SoilFamily SoilFamilyOf(std::u16string_view name, std::u16string_view code) {
  // A nameless layer is kOther before any word is searched for.
  if (name.empty() || code == u"0000") return SoilFamily::kOther;
  if (HasAny(name, {u"盛土", u"埋土", u"埋め土", u"盛り土"})) return SoilFamily::kFill;
  if (HasAny(name, {u"岩"})) return SoilFamily::kRock;
  if (HasAny(name, {u"腐植", u"泥炭", u"ピート", u"有機"})) return SoilFamily::kOrganic;
  if (HasAny(name, {u"火山灰", u"ローム", u"スコリア", u"軽石", u"凝灰", u"しらす", u"シラス"})) {
    return SoilFamily::kVolcanicAsh;
  }
  // The main soil is the word that stands last; 砂利 is gravel, not sand.
  struct Word {
    std::u16string_view text;
    SoilFamily family;
  };
  constexpr Word kMainSoils[] = {
      {u"礫", SoilFamily::kGravel},   {u"砂利", SoilFamily::kGravel},
      {u"玉石", SoilFamily::kGravel}, {u"砂", SoilFamily::kSand},
      {u"シルト", SoilFamily::kSilt}, {u"粘土", SoilFamily::kClay},
      {u"粘性土", SoilFamily::kClay},
  };
  SoilFamily family = SoilFamily::kOther;
  // End of the rightmost main-soil word found so far; 0 means none yet, and every match ends past
  // 0. In 砂質シルト, 砂 ends at 1 and シルト at 5, so silt wins; in シルト混じり砂, シルト ends at 3 and 砂 at 7, so
  // sand wins.
  std::size_t last_end = 0;
  for (const Word& word : kMainSoils) {
    const std::size_t at = name.rfind(word.text);
    if (at == std::u16string_view::npos) continue;
    const std::size_t end = at + word.text.size();
    // On a tie (砂 inside 砂利) the longer word, listed first, keeps it.
    if (end > last_end) {
      last_end = end;
      family = word.family;
    }
  }
  return family;
}

std::u16string_view SoilFamilyName(SoilFamily family) {
  switch (family) {
    case SoilFamily::kGravel:
      return u"礫";
    case SoilFamily::kSand:
      return u"砂";
    case SoilFamily::kSilt:
      return u"シルト";
    case SoilFamily::kClay:
      return u"粘土";
    case SoilFamily::kOrganic:
      return u"有機質土";
    case SoilFamily::kVolcanicAsh:
      return u"火山灰";
    case SoilFamily::kRock:
      return u"岩";
    case SoilFamily::kFill:
      return u"盛土・埋土";
    case SoilFamily::kOther:
      break;
  }
  // kOther, and any value the switch does not name, reach this label.
  return u"その他";
}

}  // namespace m2v::convert
