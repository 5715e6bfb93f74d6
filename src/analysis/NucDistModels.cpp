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

constexpr int DefaultsOffered(bool TNucDistModel::*offered, bool TNucDistModel::*isDefault) {
  int n = 0;
  for (const TNucDistModel& m : kNucDistModels)
    if (m.*isDefault && m.*offered) ++n;
  return n;
}

std::vector<std::string> Offered(bool TNucDistModel::*offered) {
  std::vector<std::string> items;
  for (const TNucDistModel& m : kNucDistModels)
    if (m.*offered) items.emplace_back(m.Label);
  return items;
}

std::string DefaultOf(bool TNucDistModel::*isDefault) {
  for (const TNucDistModel& m : kNucDistModels)
    if (m.*isDefault) return m.Label;
  return std::string();
}

static_assert(LabelsAndCodesAreUnique(), "each nucleotide distance model has one record and one label");
static_assert(DefaultsOffered(&TNucDistModel::InDistPickList, &TNucDistModel::IsDistDefault) == 1,
              "the distance pick list has one default, offered in it");
static_assert(DefaultsOffered(&TNucDistModel::InMLPickList, &TNucDistModel::IsMLDefault) == 1,
              "the likelihood pick list has one default, offered in it");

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
  return Offered(&TNucDistModel::InDistPickList);
}

std::string NucDistDefaultLabel() {
  return DefaultOf(&TNucDistModel::IsDistDefault);
}

std::vector<std::string> NucMLPickList() {
  return Offered(&TNucDistModel::InMLPickList);
}

std::string NucMLDefaultLabel() {
  return DefaultOf(&TNucDistModel::IsMLDefault);
}

}  // namespace kest
