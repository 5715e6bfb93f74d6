#pragma once
// The checks of the gene and domain editor: the page's typed values before an OK close, and a site picked
// as the first or last site of a record, which must not make records overlap.
#include <cstdint>
#include <string>

namespace kest {

class TAllSiteDomainMark;
class TDomainInfo;

// The box that a refused page sends the focus to.
enum TDomainField { dfNone, dfFromSite, dfToSite, dfName };

struct TDomainPageRefusal {
  std::string Message;  // empty when the page is valid
  TDomainField Field = dfNone;
};

// The first failing test of the gene page (isGene) or the domain page, in the page's order.
TDomainPageRefusal ValidateDomainPage(bool isGene, const std::string& name, const std::string& fromSiteText,
                                      const std::string& toSiteText);

constexpr const char* kSiteOfAnotherDomainMessage =
    "Selected site is used by another domain.  Please choose another site.";
constexpr const char* kNoncontinuousDomainMessage =
    "Current site selection leads to a Noncontinuous domain. Please choose another site.";

// Why site (0-based) cannot become the first (isStart) or last site of record, whose other bound is
// fromSite or toSite (-1 for none); empty when it can.
std::string PickedSiteRefusal(const TAllSiteDomainMark& marks, const TDomainInfo* record, int32_t fromSite,
                              int32_t toSite, int32_t site, bool isStart);

}  // namespace kest
