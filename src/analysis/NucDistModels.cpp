/*
 * Answers model lookups and pick-list queries by walking kNucDistModels, with the shared record
 * templates doing the work except in the lookup by code.
 */
#include "analysis/NucDistModels.h"

#include "analysis/ModelRecords.h"

namespace kest {

// Both lookups return the first match, so a repeated code or label would hide the later record;
// the build stops instead.
static_assert(LabelsAreUnique(kNucDistModels) && CodesAreUnique(kNucDistModels),
              "each nucleotide distance model has one record and one label");
// DefaultLabel returns the first marked record, so each list needs exactly one: gdMCL for
// distances, gdTamuraNei for likelihood.
static_assert(OneDefaultOffered(kNucDistModels, &TNucDistModel::InDistPickList,
                                &TNucDistModel::IsDistDefault) &&
                  OneDefaultOffered(kNucDistModels, &TNucDistModel::InMLPickList,
                                    &TNucDistModel::IsMLDefault),
              "each pick list has one default, offered in it");

const TNucDistModel* FindNucDistModel(TDistType code) {
  for (const TNucDistModel& m : kNucDistModels)
    if (m.Code == code) return &m;
  return nullptr;
}

const TNucDistModel* FindNucDistModel(const std::string& label) {
  return FindByLabel(kNucDistModels, label);
}

std::vector<std::string> NucDistPickList() {
  return LabelsOffered(kNucDistModels, &TNucDistModel::InDistPickList);
}

std::string NucDistDefaultLabel() {
  return DefaultLabel(kNucDistModels, &TNucDistModel::IsDistDefault);
}

std::vector<std::string> NucMLPickList() {
  return LabelsOffered(kNucDistModels, &TNucDistModel::InMLPickList);
}

std::string NucMLDefaultLabel() {
  return DefaultLabel(kNucDistModels, &TNucDistModel::IsMLDefault);
}

}  // namespace kest
