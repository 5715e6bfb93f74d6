#include "tree/NexusWriter.h"

#include <cmath>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

// Scientific with 17 significant digits and three exponent digits, whatever the user's locale.
std::string Sci(long double v) {
  static const TFormatSettings kC{'.', ','};
  return FormatArgs("%.17e", {TFormatArg(static_cast<double>(v))}, kC);
}

}  // namespace

std::string NexusTaxonWord(const std::string& name) {
  // Unquoted, a NEXUS reader takes "_" for a blank while others keep it: a name holding either is quoted,
  // so that every reader gives it back as it stands.
  static const std::string kPunctuation = "()[]{}/\\,;:=*'\"`+<>_ ";
  bool plain = !name.empty();
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || kPunctuation.find(c) != std::string::npos) plain = false;
  }
  if (plain) return name;
  std::string quoted = "'";
  for (char c : name) {
    quoted += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

void TNexusWriter::Initialize(int32_t root, std::vector<TNexusTimeNode> nodes,
                              const std::vector<std::string>& names, int32_t noOfTaxa) {
  FRoot = root;
  FNodes = std::move(nodes);
  FNames = names;
  FNoOfTaxa = noOfTaxa;
  FTimeFactor = 1.0L;
  FHasTimes = false;
  FInitialized = true;
}

void TNexusWriter::InitializeWithTimes(int32_t root, std::vector<TNexusTimeNode> nodes,
                                       long double timeFactor, const std::vector<std::string>& names,
                                       int32_t noOfTaxa) {
  Initialize(root, std::move(nodes), names, noOfTaxa);
  FTimeFactor = timeFactor;
  FHasTimes = true;
}

std::string TNexusWriter::BranchLength(int32_t child) const {
  const TNexusTimeNode& c = FNodes[static_cast<size_t>(child)];
  if (c.Anc < 0) return Sci(0);
  if (c.IsTip()) {
    if (IsTipDated) return Sci(static_cast<double>(DivTimeFunc(child) - DivTimeFunc(c.Anc)));
    const double diff = static_cast<double>(FNodes[static_cast<size_t>(c.Anc)].height - c.height);
    return Sci(diff * std::fabs(static_cast<double>(FTimeFactor)));
  }
  long double diff = FNodes[static_cast<size_t>(c.Anc)].height - c.height;
  if (std::fabs(diff) <= 1e-12L) diff = 0;
  return Sci(diff * std::fabs(FTimeFactor));
}

std::string TNexusWriter::Annotation(int32_t node) const {
  const TNexusTimeNode& n = FNodes[static_cast<size_t>(node)];
  std::string s = ExportRates ? "[&rate=" + Sci(n.rate) : std::string("[&rate=NA");
  s += ",branch_length=" + Sci(n.blen);
  if (!n.IsTip()) {
    s += ",rizivoz=" + Sci(n.height);
    if (ExportRizivozStdErr) s += ",rizivoz_stderr=" + Sci(std::sqrt(n.Vh));
    const bool interval = CILowerFunc && CIUpperFunc;
    if (FHasTimes) {
      s += ",divtime=" + Sci(DivTimeFunc(node));
      if (interval) s += ",divtime_95%_CI={" + Sci(CILowerFunc(node)) + "," + Sci(CIUpperFunc(node)) + "}";
    } else if (interval) {
      s += "," + CIName + "_95%_CI={" + Sci(CILowerFunc(node)) + "," + Sci(CIUpperFunc(node)) + "}";
    }
    if (ExportDataCoverage) {
      // Halves go to the even neighbour (the default rounding mode).
      const long long pct = std::llrint(n.DataCoverage * 100.0);
      s += ",data_coverage=" + std::to_string(pct) + "%";
    }
  }
  return s + "]";
}

std::string TNexusWriter::NodeNewick(int32_t node) const {
  const TNexusTimeNode& n = FNodes[static_cast<size_t>(node)];
  if (n.IsTip()) return std::to_string(node + 1);
  return "(" + NodeNewick(n.Des1) + Annotation(n.Des1) + ":" + BranchLength(n.Des1) + "," +
         NodeNewick(n.Des2) + Annotation(n.Des2) + ":" + BranchLength(n.Des2) + ")";
}

std::unique_ptr<TStringList> TNexusWriter::BuildNexusStrings() {
  if (!FInitialized) throw EKestError("the NEXUS writer was not initialised");
  if ((FHasTimes || IsTipDated) && !DivTimeFunc) throw EKestError("the NEXUS writer has no divergence times");
  FLines.Clear();
  FIngroupNames.clear();
  FIngroupNumbers.clear();
  for (size_t i = 0; i < FNames.size(); ++i) {
    if (i < FNodes.size() && !FNodes[i].IsOutgroup) {
      FIngroupNames.push_back(NexusTaxonWord(FNames[i]));
      FIngroupNumbers.push_back(static_cast<int32_t>(i + 1));
    }
  }
  FLines.Add("#NEXUS");
  FLines.Add("");
  FLines.Add("Begin Taxa;");
  FLines.Add("\tDimensions ntax=" + std::to_string(FIngroupNames.size()) + ";");
  FLines.Add("\tTaxLabels");
  for (const auto& name : FIngroupNames) FLines.Add("\t\t" + name);
  FLines.Add("\t\t;");
  FLines.Add("End;");
  FLines.Add("");
  FLines.Add("Begin Trees;");
  FLines.Add("\tTranslate");
  for (size_t i = 0; i < FIngroupNames.size(); ++i)
    FLines.Add("\t\t" + std::to_string(FIngroupNumbers[i]) + " " + FIngroupNames[i] +
               (i + 1 < FIngroupNames.size() ? "," : ""));
  FLines.Add("\t\t;");
  const int32_t clade = FNodes[static_cast<size_t>(FRoot)].Des1;
  FLines.Add("tree TREE1 = [&R] " + NodeNewick(clade) + Annotation(clade) + ";");
  FLines.Add("End;");
  return std::make_unique<TStringList>(FLines);
}

}  // namespace kest
