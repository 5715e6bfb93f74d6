#include "analysis/AminoDistModels.h"

#include <string_view>

namespace kest {

namespace {

constexpr bool LabelsAndCodesAreUnique() {
  for (const TAminoDistModel& a : kAminoDistModels)
    for (const TAminoDistModel& b : kAminoDistModels)
      if (&a != &b && (a.Code == b.Code || std::string_view(a.Label) == b.Label)) return false;
  return true;
}

constexpr int DefaultsOffered(bool TAminoDistModel::*offered, bool TAminoDistModel::*isDefault) {
  int n = 0;
  for (const TAminoDistModel& m : kAminoDistModels)
    if (m.*isDefault && m.*offered) ++n;
  return n;
}

static_assert(LabelsAndCodesAreUnique(), "each amino-acid model has one record and one label");
static_assert(DefaultsOffered(&TAminoDistModel::InDistPickList, &TAminoDistModel::IsDistDefault) == 1,
              "the distance pick list has one default, offered in it");
static_assert(DefaultsOffered(&TAminoDistModel::InMLPickList, &TAminoDistModel::IsMLDefault) == 1,
              "the likelihood pick list has one default, offered in it");

std::vector<std::string> Offered(bool TAminoDistModel::*offered) {
  std::vector<std::string> items;
  for (const TAminoDistModel& m : kAminoDistModels)
    if (m.*offered) items.emplace_back(m.Label);
  return items;
}

std::string DefaultOf(bool TAminoDistModel::*isDefault) {
  for (const TAminoDistModel& m : kAminoDistModels)
    if (m.*isDefault) return m.Label;
  return std::string();
}

}  // namespace

const TAminoDistModel* FindAminoDistModel(const std::string& label) {
  for (const TAminoDistModel& m : kAminoDistModels)
    if (label == m.Label) return &m;
  return nullptr;
}

std::vector<std::string> AminoDistPickList() {
  return Offered(&TAminoDistModel::InDistPickList);
}

std::string AminoDistDefaultLabel() {
  return DefaultOf(&TAminoDistModel::IsDistDefault);
}

std::vector<std::string> AminoMLPickList() {
  return Offered(&TAminoDistModel::InMLPickList);
}

std::string AminoMLDefaultLabel() {
  return DefaultOf(&TAminoDistModel::IsMLDefault);
}

}  // namespace kest
