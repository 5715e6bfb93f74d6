/*
 * Answers label lookups, pick lists and default labels for the synonymous/nonsynonymous methods by
 * handing the shared record table and a pointer to the wanted flag member to common helpers, after
 * compile-time checks on that table.
 */
#include "analysis/SynNonsynMethods.h"

#include "analysis/ModelRecords.h"

namespace kest {

namespace {

using M = TSynNonsynMethod;
static_assert(LabelsAreUnique(kSynNonsynMethods), "each synonymous/nonsynonymous method has one label");
// A default flag on two records, or on one outside its list, stops the build; Fisher's list, for
// example, offers two records and marks the Nei-Gojobori proportion one.
static_assert(OneDefaultOffered(kSynNonsynMethods, &M::InDistPickList, &M::IsDistDefault) &&
                  OneDefaultOffered(kSynNonsynMethods, &M::InFisherPickList, &M::IsFisherDefault) &&
                  OneDefaultOffered(kSynNonsynMethods, &M::InZTestPickList, &M::IsZTestDefault),
              "each pick list has one default, offered in it");

}  // namespace

const TSynNonsynMethod* FindSynNonsynMethod(const std::string& label) {
  return FindByLabel(kSynNonsynMethods, label);
}

std::vector<std::string> SynNonsynDistPickList() {
  return LabelsOffered(kSynNonsynMethods, &M::InDistPickList);
}

std::string SynNonsynDistDefaultLabel() {
  return DefaultLabel(kSynNonsynMethods, &M::IsDistDefault);
}

std::vector<std::string> SynNonsynFisherPickList() {
  return LabelsOffered(kSynNonsynMethods, &M::InFisherPickList);
}

std::string SynNonsynFisherDefaultLabel() {
  return DefaultLabel(kSynNonsynMethods, &M::IsFisherDefault);
}

std::vector<std::string> SynNonsynZTestPickList() {
  return LabelsOffered(kSynNonsynMethods, &M::InZTestPickList);
}

std::string SynNonsynZTestDefaultLabel() {
  return DefaultLabel(kSynNonsynMethods, &M::IsZTestDefault);
}

}  // namespace kest
