#pragma once
// What every table of model records gives: the labels a flag offers, in record order, the one a flag makes
// the default, and the compile-time checks that labels and codes are unique and each list has one default it
// offers.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

template <class R, std::size_t N>
constexpr bool LabelsAreUnique(const R (&records)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (std::string_view(records[i].Label) == records[j].Label) return false;
  return true;
}

template <class R, std::size_t N>
constexpr bool CodesAreUnique(const R (&records)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (records[i].Code == records[j].Code) return false;
  return true;
}

template <class R, std::size_t N>
constexpr bool OneDefaultOffered(const R (&records)[N], bool R::*offered, bool R::*isDefault) {
  int defaults = 0;
  bool allOffered = true;
  for (const R& r : records)
    if (r.*isDefault) {
      ++defaults;
      allOffered = allOffered && r.*offered;
    }
  return defaults == 1 && allOffered;
}

template <class R, std::size_t N>
std::vector<std::string> LabelsOffered(const R (&records)[N], bool R::*offered) {
  std::vector<std::string> labels;
  for (const R& r : records)
    if (r.*offered) labels.emplace_back(r.Label);
  return labels;
}

template <class R, std::size_t N>
std::string DefaultLabel(const R (&records)[N], bool R::*isDefault) {
  for (const R& r : records)
    if (r.*isDefault) return r.Label;
  return std::string();
}

template <class R, std::size_t N>
const R* FindByLabel(const R (&records)[N], const std::string& label) {
  for (const R& r : records)
    if (label == r.Label) return &r;
  return nullptr;
}

}  // namespace kest
