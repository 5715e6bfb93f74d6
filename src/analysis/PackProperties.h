/*
 * Adapts the two option packs to IPropertySource, so that code knowing only that interface can
 * list a pack's property names and fetch values one at a time. Each adapter keeps a reference to
 * its pack, so a value is looked up when GetProperty is called.
 */
#pragma once
// The option packs' published properties, read by name under the class names "TDistPack" and "TTreePack".
#include "analysis/DistPack.h"
#include "analysis/TreePack.h"
#include "core/PropertySource.h"

namespace kest {

class TDistPackProperties : public IPropertySource {
 public:
  explicit TDistPackProperties(const TDistPack& pack) : FPack(pack) {}
  std::string PropertyClassName() const override { return "TDistPack"; }
  std::vector<std::string> PropertyNames() const override;
  bool GetProperty(std::string_view name, TPropertyValue& value) const override;

 private:
  // The pack must outlive this object, which holds no copy of it.
  const TDistPack& FPack;
};

class TTreePackProperties : public IPropertySource {
 public:
  explicit TTreePackProperties(const TTreePack& pack) : FPack(pack) {}
  std::string PropertyClassName() const override { return "TTreePack"; }
  std::vector<std::string> PropertyNames() const override;
  bool GetProperty(std::string_view name, TPropertyValue& value) const override;

 private:
  const TTreePack& FPack;
};

}  // namespace kest
