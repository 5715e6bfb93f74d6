#pragma once
// A machine, a data kind and program switches for building option layouts, and the row list form the
// layout goldens use.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <string>
#include <vector>

#include "analysis/AnalysisPrefModel.h"
#include "core/ActiveDataType.h"
#include "core/AnalysisCodes.h"
#include "core/AppFlags.h"

namespace kest::test {

enum TLayoutData { ldNucleotide, ldCoding, ldProtein, ldDistance };

inline const char* LayoutDataName(TLayoutData d) {
  static const char* names[] = {"nucleotide", "coding", "protein", "distance"};
  return names[d];
}

class TFakeRunningAnalyses : public IRunningAnalyses {
 public:
  bool MultithreadedCalcRunning() const override { return Multithreaded; }
  int NumSingleThreadMLRuns() const override { return SingleThreadRuns; }
  bool Multithreaded = false;
  int SingleThreadRuns = 0;
};

// Sets the processor count, the active data kind and the switches for its lifetime; all restored after.
class TLayoutMachine {
 public:
  explicit TLayoutMachine(int processors = 16, TLayoutData data = ldNucleotide) {
    SetProcessors(processors);
    SetData(data);
  }
  ~TLayoutMachine() {
    SetNumberOfCoresQuery({});
    SetActiveSeqDataKindQuery({});
    SetIsDeveloper(false);
    SetIsPrototyperMode(false);
    SetIsSubsamplingEnabled(false);
  }
  TLayoutMachine(const TLayoutMachine&) = delete;
  TLayoutMachine& operator=(const TLayoutMachine&) = delete;

  void SetProcessors(int n) {
    SetNumberOfCoresQuery([n] { return n; });
  }
  void SetData(TLayoutData data) {
    Data = data;
    TActiveSeqDataKind kind;
    kind.HasSeqData = data != ldDistance;
    kind.IsAmino = data == ldProtein;
    kind.IsCoding = data == ldCoding;
    SetActiveSeqDataKindQuery([kind] { return kind; });
  }
  // Inputs as the analysis info sets them.
  void Prepare(TAnalysisPrefModel& model, TDistTreeDlgOption op, int sites = 1234) const {
    model.Operation = op;
    model.NoOfSites = sites;
    model.NoOfTaxa = 5;
    if (Data == ldDistance) {
      model.SetIsDistanceData(true);
    } else {
      model.SetIsDistanceData(false);
      model.SetIsNucleotide(Data != ldProtein);
      model.SetIsCoding(Data == ldCoding);
    }
    TStringList taxa;
    for (const char* t : {"t1", "t2", "t3", "t4", "t5"}) taxa.Add(t);
    model.SetTaxaNames(taxa);
  }

  TLayoutData Data = ldNucleotide;
};

// Chooses the item of a pick-list row as the window's combo box does.
inline void Choose(TAnalysisPrefModel& model, const std::string& name, const std::string& item) {
  auto* row = dynamic_cast<TPickListAnalysisSetting*>(model.FindRow(name));
  ASSERT_NE(row, nullptr) << name;
  const auto& items = row->PickList();
  auto it = std::find(items.begin(), items.end(), item);
  ASSERT_NE(it, items.end()) << name << " has no " << item;
  model.OnPickListChosen(name, static_cast<int>(it - items.begin()));
}

// One row: name, shown value, read-only, applicable, indent, pick-list name.
inline nlohmann::ordered_json RowOf(const TAnalysisSetting& s) {
  const auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(&s);
  return nlohmann::ordered_json::array({s.Name(), s.GetStringValue(), s.FIsReadOnly, s.IsApplicable(),
                                        s.FIndentLevel, pick ? pick->FPickListName : ""});
}

inline std::vector<std::string> RowLines(const TAnalysisPrefModel& model) {
  std::vector<std::string> lines;
  for (const auto& s : model.FAllSettings) lines.push_back(RowOf(*s).dump());
  return lines;
}

inline std::vector<std::string> ShownNames(const TAnalysisPrefModel& model) {
  std::vector<std::string> names;
  for (const TAnalysisSetting* s : model.FShownSettings) names.push_back(s->Name());
  return names;
}

}  // namespace kest::test
