/*
 * Answers every query by scanning the one constexpr model table, through the shared record helpers
 * or a plain loop, so lists, defaults and lookups follow the same rows. Nothing is cached, and the
 * compile-time checks stop the build when an edited row breaks the table's rules.
 */
#include "analysis/AminoDistModels.h"

#include "analysis/ModelRecords.h"

namespace kest {

static_assert(LabelsAreUnique(kAminoDistModels) && CodesAreUnique(kAminoDistModels),
              "each amino-acid model has one record and one label");
static_assert(OneDefaultOffered(kAminoDistModels, &TAminoDistModel::InDistPickList,
                                &TAminoDistModel::IsDistDefault) &&
                  OneDefaultOffered(kAminoDistModels, &TAminoDistModel::InMLPickList,
                                    &TAminoDistModel::IsMLDefault),
              "each pick list has one default, offered in it");

const TAminoDistModel* FindAminoDistModel(const std::string& label) {
  return FindByLabel(kAminoDistModels, label);
}

const TAminoDistModel* FindAminoDistModel(TDistType code) {
  // Returns the address of the table row itself, which lives as long as the program, so callers
  // may keep it and must not free it.
  for (const TAminoDistModel& m : kAminoDistModels)
    if (m.Code == code) return &m;
  return nullptr;
}

std::vector<std::string> AminoDistPickList() {
  return LabelsOffered(kAminoDistModels, &TAminoDistModel::InDistPickList);
}

std::string AminoDistDefaultLabel() {
  return DefaultLabel(kAminoDistModels, &TAminoDistModel::IsDistDefault);
}

std::vector<std::string> AminoMLPickList() {
  return LabelsOffered(kAminoDistModels, &TAminoDistModel::InMLPickList);
}

std::string AminoMLDefaultLabel() {
  return DefaultLabel(kAminoDistModels, &TAminoDistModel::IsMLDefault);
}

}  // namespace kest
