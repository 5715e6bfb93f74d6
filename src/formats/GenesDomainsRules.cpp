/*
 * Checks gene and domain edits and answers with a refusal text, empty when the edit is allowed.
 * One function parses and tests the typed values of a page; the other walks the per-site ownership
 * marks to see whether a picked bound would run into another record. Neither changes the record or
 * the marks.
 */
#include "formats/GenesDomainsRules.h"

#include "core/PascalRtl.h"
#include "data/DomainInfo.h"

namespace kest {

TDomainPageRefusal ValidateDomainPage(bool isGene, const std::string& name, const std::string& fromSiteText,
                                      const std::string& toSiteText) {
  const std::string kind = isGene ? "gene" : "domain";
  int32_t from = 0, to = 0;
  if (!TryStrToInt(Trim(fromSiteText), from))
    return {"A valid integer is required for the " + kind + " start site", dfFromSite};
  if (!TryStrToInt(Trim(toSiteText), to))
    return {"A valid integer is required for the " + kind + " end site", dfToSite};
  // Typed sites count from 1, and a single site is a valid range: 5 to 5 passes, 0 to 9 and 7 to 6
  // do not.
  const bool badRange = from < 1 || to < from;
  const bool noName = Trim(name).empty();
  const TDomainPageRefusal range{"Invalid " + kind + " start site", dfFromSite};
  const TDomainPageRefusal unnamed{isGene ? "Gene name is required" : "Domain name is required", dfName};
  // The two pages test the name and the range in opposite orders.
  if (isGene) {
    if (badRange) return range;
    if (noName) return unnamed;
  } else {
    if (noName) return unnamed;
    if (badRange) return range;
  }
  return {};
}

std::string PickedSiteRefusal(const TAllSiteDomainMark& marks, const TDomainInfo* record, int32_t fromSite,
                              int32_t toSite, int32_t site, bool isStart) {
  const TDomainInfo* parent = record ? record->ParentGene : nullptr;
  if (const TDomainInfo* owner = marks.GetDomainMark(site)) {
    // A site already held by the record itself or by its parent gene is free to pick.
    if (owner == record || (parent && owner == parent)) return {};
    return kSiteOfAnotherDomainMessage;
  }
  int32_t first = site, last = site;
  // With toSite 20, picking start 10 tests sites 10 to 20; when the other bound is unset or on the
  // wrong side, only the picked site is tested.
  if (isStart && toSite >= site) last = toSite;
  if (!isStart && fromSite >= 0 && fromSite <= site) first = fromSite;
  for (int32_t s = first; s <= last; ++s) {
    const TDomainInfo* owner = marks.GetDomainMark(s);
    // Unowned sites pass, and so do domains whose parent gene is the record, since a gene may span
    // its own domains.
    if (owner && owner != record && !(record && owner->ParentGene == record))
      return kNoncontinuousDomainMessage;
  }
  return {};
}

}  // namespace kest
