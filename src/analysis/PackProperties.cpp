/*
 * Lets a caller read the values of a distance or tree pack by name. Each pack type has one table
 * that pairs a name with a small function; the function takes the pack, reads a field or calls a
 * method, and wraps the result as a property value. The two adapter classes at the end take their
 * names from the table of their pack type and hand it FPack and the name asked for. The tables are
 * built on first use and then shared, and they keep no pack themselves.
 */
#include "analysis/PackProperties.h"

namespace kest {

namespace {

// Keeps the code properties of the distance table alike by pairing each TDistType with
// DistTypeName and DistTypeCount. TestType in the tree table is not a distance code, so it calls
// EnumProperty with TreeTypeName and TreeTypeCount instead.
TPropertyValue DistCode(TDistType code) {
  return EnumProperty(code, DistTypeName, DistTypeCount);
}

// One entry here is enough to add a property, because both the name list and the lookup read this
// table. For example, "DistModel" leads to p.DistModel() and on through DistCode, while "BootReps"
// reads the field directly.
const TPropertyTable<TDistPack>& DistPackProperties() {
  using P = TDistPack;
  // A function-local static is constructed once, on the first call, even if several threads arrive
  // together. The entries capture nothing and get the pack as an argument, so the table does not
  // depend on how long a pack lives.
  static const TPropertyTable<P> table(std::vector<TPropertyTable<P>::TEntry>{
      {"IsValid", [](const P& p) { return BooleanProperty(p.IsValid()); }},
      {"Acronym", [](const P& p) { return StringProperty(p.Acronym()); }},
      {"Name", [](const P& p) { return StringProperty(p.Name()); }},
      {"NameWithoutDistComponent", [](const P& p) { return StringProperty(p.NameWithoutDistComponent()); }},
      {"SimpleName", [](const P& p) { return StringProperty(p.SimpleName()); }},
      {"FullDescription", [](const P& p) { return StringProperty(p.FullDescription()); }},
      {"MethodCitation", [](const P& p) { return StringProperty(p.MethodCitation()); }},
      {"PatternAssumption", [](const P& p) { return StringProperty(p.PatternAssumption()); }},
      {"BootReps", [](const P& p) { return IntegerProperty(p.BootReps); }},
      {"RandSeed", [](const P& p) { return IntegerProperty(p.RandSeed); }},
      {"ComputeGammaParameter", [](const P& p) { return BooleanProperty(p.ComputeGammaParameter()); }},
      {"ComputeInvarParameter", [](const P& p) { return BooleanProperty(p.ComputeInvarParameter()); }},
      {"ComputeGammaAndInvarParameters",
       [](const P& p) { return BooleanProperty(p.ComputeGammaAndInvarParameters()); }},
      {"NoOfGammaCategories", [](const P& p) { return IntegerProperty(p.NoOfGammaCategories()); }},
      {"GammaParameter", [](const P& p) { return FloatProperty(p.GammaParameter); }},
      {"InaRValue", [](const P& p) { return FloatProperty(p.InaRValue); }},
      {"GeneticCode", [](const P& p) { return StringProperty(p.GeneticCode()); }},
      {"ComputationType", [](const P& p) { return DistCode(p.ComputationType()); }},
      {"DistModel", [](const P& p) { return DistCode(p.DistModel()); }},
      {"DistCorrection", [](const P& p) { return DistCode(p.DistCorrection()); }},
      {"DistComponent", [](const P& p) { return DistCode(p.DistComponent()); }},
      {"VarType", [](const P& p) { return DistCode(p.VarType()); }},
      {"SelectionTestType", [](const P& p) { return DistCode(p.SelectionTestType()); }},
      {"BasicAnalysisType", [](const P& p) { return DistCode(p.BasicAnalysisType()); }},
  });
  return table;
}

// The wrapper in an entry fixes the kind of value a reader gets, and similar names can differ:
// MLInitialTreesMethod gives an integer and MLInitialTreeMethodStr a string, whereas
// MPInitialTreesMethod gives a string.
const TPropertyTable<TTreePack>& TreePackProperties() {
  using P = TTreePack;
  static const TPropertyTable<P> table(std::vector<TPropertyTable<P>::TEntry>{
      {"IsValid", [](const P& p) { return BooleanProperty(p.IsValid()); }},
      {"IsInfered", [](const P& p) { return BooleanProperty(p.IsInfered()); }},
      {"IsAncesteral", [](const P& p) { return BooleanProperty(p.IsAncesteral()); }},
      {"IsDoubleOptimized", [](const P& p) { return BooleanProperty(p.IsDoubleOptimized()); }},
      {"MaxTrees", [](const P& p) { return IntegerProperty(p.MaxTrees); }},
      {"SearchFactor", [](const P& p) { return FloatProperty(p.SearchFactor); }},
      {"SearchLevel", [](const P& p) { return IntegerProperty(p.SearchLevel); }},
      {"RandomAddReps", [](const P& p) { return IntegerProperty(p.RandomAddReps); }},
      {"BootReps", [](const P& p) { return IntegerProperty(p.BootReps); }},
      {"RandSeed", [](const P& p) { return IntegerProperty(p.RandSeed); }},
      {"TvWeight", [](const P& p) { return IntegerProperty(p.TvWeight); }},
      {"TreeFile", [](const P& p) { return StringProperty(p.TreeFile); }},
      {"NameAcronym", [](const P& p) { return StringProperty(p.NameAcronym()); }},
      {"TreeMethodName", [](const P& p) { return StringProperty(p.TreeMethodName()); }},
      {"TreeMethodCitation", [](const P& p) { return StringProperty(p.TreeMethodCitation()); }},
      {"VorelTreeMethodCitation", [](const P& p) { return StringProperty(p.VorelTreeMethodCitation()); }},
      {"SearchName", [](const P& p) { return StringProperty(p.SearchName()); }},
      {"HeuristicMethod", [](const P& p) { return StringProperty(p.HeuristicMethod()); }},
      {"FullName", [](const P& p) { return StringProperty(p.FullName()); }},
      {"TestAttributes", [](const P& p) { return StringProperty(p.TestAttributes()); }},
      {"TestType", [](const P& p) { return EnumProperty(p.TestType(), TreeTypeName, TreeTypeCount); }},
      {"MPInitialTreesMethod", [](const P& p) { return StringProperty(p.MPInitialTreesMethod()); }},
      {"MPSearchName", [](const P& p) { return StringProperty(p.MPSearchName()); }},
      {"MLInitialTreesMethod", [](const P& p) { return IntegerProperty(p.MLInitialTreesMethod()); }},
      {"MLInitialTreeMethodStr", [](const P& p) { return StringProperty(p.MLInitialTreeMethodStr()); }},
      {"GlobalClock", [](const P& p) { return BooleanProperty(p.GlobalClock()); }},
      {"GlobalClockLevel", [](const P& p) { return IntegerProperty(p.GlobalClockLevel()); }},
      {"KeepUserTreeBLens", [](const P& p) { return BooleanProperty(p.KeepUserTreeBLens()); }},
  });
  return table;
}

}  // namespace

std::vector<std::string> TDistPackProperties::PropertyNames() const {
  return DistPackProperties().Names();
}
// The result is the table's own answer for the name, and value is filled through the reference
// passed on to it.
bool TDistPackProperties::GetProperty(std::string_view name, TPropertyValue& value) const {
  return DistPackProperties().Get(FPack, name, value);
}

std::vector<std::string> TTreePackProperties::PropertyNames() const {
  return TreePackProperties().Names();
}
// IsValid, BootReps and RandSeed are in both tables, so the adapter that is asked decides which
// pack answers.
bool TTreePackProperties::GetProperty(std::string_view name, TPropertyValue& value) const {
  return TreePackProperties().Get(FPack, name, value);
}

}  // namespace kest
