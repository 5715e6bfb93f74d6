#pragma once
// Taxa, trees and byte builders for the analysis-info tests; the parts of higher folders are installed
// before any test runs.
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "data/OtuInfo.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "tree/TreeList.h"

namespace kest::test {

inline const bool kAnalysisInfoPartsInstalled = (InstallAnalysisInfoParts(), true);

// Taxa records that outlive the infos that borrow them.
struct TTaxa {
  std::vector<std::unique_ptr<TOtuInfo>> Records;
  explicit TTaxa(std::initializer_list<const char*> names) {
    int id = 0;
    for (const char* n : names) {
      auto o = std::make_unique<TOtuInfo>();
      o->Id = id++;
      o->Name = n;
      Records.push_back(std::move(o));
    }
  }
  std::unique_ptr<std::vector<TOtuInfo*>> List() const {
    auto list = std::make_unique<std::vector<TOtuInfo*>>();
    for (const auto& r : Records) list->push_back(r.get());
    return list;
  }
  TOtuInfo& operator[](size_t i) const { return *Records[i]; }
};

inline std::unique_ptr<TTreeList> TreesOf(std::initializer_list<const char*> newicks) {
  auto trees = std::make_unique<TTreeList>();
  std::string text;
  for (const char* n : newicks) text += n;
  trees->ImportFromNewick(text, nullptr);
  return trees;
}

// Little-endian bytes written by hand, independent of the writers under test.
class TBytes {
 public:
  TBytes& B(uint8_t v) {
    FText.push_back(static_cast<char>(v));
    return *this;
  }
  TBytes& I(int32_t v) { return Raw(&v, 4); }
  TBytes& L(int64_t v) { return Raw(&v, 8); }
  TBytes& D(double v) { return Raw(&v, 8); }
  TBytes& S(const std::string& s) {
    I(static_cast<int32_t>(s.size()));
    FText += s;
    return *this;
  }
  TBytes& Strings(std::initializer_list<const char*> list) {
    I(static_cast<int32_t>(list.size()));
    for (const char* s : list) S(s);
    return *this;
  }
  TBytes& Ints(std::initializer_list<int32_t> list) {
    I(static_cast<int32_t>(list.size()));
    for (int32_t v : list) I(v);
    return *this;
  }
  TBytes& Append(const std::string& bytes) {
    FText += bytes;
    return *this;
  }
  const std::string& Str() const { return FText; }

 private:
  TBytes& Raw(const void* p, size_t n) {
    // The host is little-endian (x86_64), as the layout is.
    FText.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string FText;
};

}  // namespace kest::test
