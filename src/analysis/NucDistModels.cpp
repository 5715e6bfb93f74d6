#include "analysis/NucDistModels.h"

#include <string_view>

namespace kest {

namespace {

constexpr bool LabelsAndCodesAreUnique() {
  for (const TNucDistModel& a : kNucDistModels)
    for (const TNucDistModel& b : kNucDistModels)
      if (&a != &b && (a.Code == b.Code || std::string_view(a.Label) == b.Label)) return false;
  return true;
}

constexpr int DefaultsOffered() {
  int n = 0;
  for (const TNucDistModel& m : kNucDistModels)
    if (m.IsDistDefault && m.InDistPickList) ++n;
  return n;
}

static_assert(LabelsAndCodesAreUnique(), "each nucleotide distance model has one record and one label");
static_assert(DefaultsOffered() == 1, "the distance pick list has one default, offered in it");

}  // namespace

const TNucDistModel* FindNucDistModel(TDistType code) {
  for (const TNucDistModel& m : kNucDistModels)
    if (m.Code == code) return &m;
  return nullptr;
}

const TNucDistModel* FindNucDistModel(const std::string& label) {
  for (const TNucDistModel& m : kNucDistModels)
    if (label == m.Label) return &m;
  return nullptr;
}

std::vector<std::string> NucDistPickList() {
  std::vector<std::string> items;
  for (const TNucDistModel& m : kNucDistModels)
    if (m.InDistPickList) items.emplace_back(m.Label);
  return items;
}

std::string NucDistDefaultLabel() {
  for (const TNucDistModel& m : kNucDistModels)
    if (m.IsDistDefault) return m.Label;
  return std::string();
}

}  // namespace kest
