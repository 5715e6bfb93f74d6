#include "analysis/SynNonsynMethods.h"

#include <string_view>

namespace kest {

namespace {

using TFlag = bool TSynNonsynMethod::*;

constexpr bool LabelsAreUnique() {
  for (const TSynNonsynMethod& a : kSynNonsynMethods)
    for (const TSynNonsynMethod& b : kSynNonsynMethods)
      if (&a != &b && std::string_view(a.Label) == b.Label) return false;
  return true;
}

constexpr int DefaultsOffered(TFlag offered, TFlag isDefault) {
  int n = 0;
  for (const TSynNonsynMethod& m : kSynNonsynMethods)
    if (m.*isDefault && m.*offered) ++n;
  return n;
}

static_assert(LabelsAreUnique(), "each synonymous/nonsynonymous method has one record and one label");
static_assert(DefaultsOffered(&TSynNonsynMethod::InDistPickList, &TSynNonsynMethod::IsDistDefault) == 1 &&
                  DefaultsOffered(&TSynNonsynMethod::InFisherPickList, &TSynNonsynMethod::IsFisherDefault) ==
                      1 &&
                  DefaultsOffered(&TSynNonsynMethod::InZTestPickList, &TSynNonsynMethod::IsZTestDefault) == 1,
              "each pick list has one default, offered in it");

std::vector<std::string> Offered(TFlag offered) {
  std::vector<std::string> items;
  for (const TSynNonsynMethod& m : kSynNonsynMethods)
    if (m.*offered) items.emplace_back(m.Label);
  return items;
}

std::string DefaultOf(TFlag isDefault) {
  for (const TSynNonsynMethod& m : kSynNonsynMethods)
    if (m.*isDefault) return m.Label;
  return std::string();
}

}  // namespace

const TSynNonsynMethod* FindSynNonsynMethod(const std::string& label) {
  for (const TSynNonsynMethod& m : kSynNonsynMethods)
    if (label == m.Label) return &m;
  return nullptr;
}

std::vector<std::string> SynNonsynDistPickList() {
  return Offered(&TSynNonsynMethod::InDistPickList);
}

std::string SynNonsynDistDefaultLabel() {
  return DefaultOf(&TSynNonsynMethod::IsDistDefault);
}

std::vector<std::string> SynNonsynFisherPickList() {
  return Offered(&TSynNonsynMethod::InFisherPickList);
}

std::string SynNonsynFisherDefaultLabel() {
  return DefaultOf(&TSynNonsynMethod::IsFisherDefault);
}

std::vector<std::string> SynNonsynZTestPickList() {
  return Offered(&TSynNonsynMethod::InZTestPickList);
}

std::string SynNonsynZTestDefaultLabel() {
  return DefaultOf(&TSynNonsynMethod::IsZTestDefault);
}

}  // namespace kest
