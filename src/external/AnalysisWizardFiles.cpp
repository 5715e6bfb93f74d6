/*
 * Prepares what an IQ-TREE run needs from the settings and words the text for a run that failed.
 * AdjustIQTreeSettings changes the setting objects in place from facts about the data, and
 * IQTreeOptionEntries turns such a list into "flag=value" strings, so an adjustment counts there
 * only if it comes first. RemoveEmptyOptions and OptionValue work on string lists of the same
 * form. The functions keep no state between calls.
 */
#include "external/AnalysisWizardFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <typeinfo>

#include "analysis/AnalysisSettings.h"
#include "analysis/OptionCaptions.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"

namespace kest {

// For a code table text of "CODON1" and 300 sites the charset line reads "charset part1 = CODON1,
// 1-300;" after its indent.
bool WriteCodonPartitionFile(const std::string& fileName, const std::string& codeTable, int nSites) {
  char line[512];
  std::snprintf(line, sizeof line, "      charset part1 = %s, %d-%d;", codeTable.c_str(), 1, nSites);
  TStringList lines;
  for (const char* text : {"#NEXUS", "BEGIN SETS;"}) lines.Add(text);
  lines.Add(line);
  lines.Add("");
  lines.Add("END;");
  lines.SaveToFile(fileName);
  std::error_code ec;
  return std::filesystem::exists(fileName, ec);
}

void RemoveEmptyOptions(std::vector<std::string>& options) {
  // Runs backwards because erase shifts only the entries behind i, which are already checked. The
  // test compares before it decrements, so the unsigned index never wraps inside the body.
  for (size_t i = options.size(); i-- > 0;) {
    const size_t eq = options[i].find('=');
    // An entry without "=" counts as blank and is dropped too, and so is the "flag=" form that
    // IQTreeOptionEntries makes for a bare flag.
    const std::string value = eq == std::string::npos ? std::string() : options[i].substr(eq + 1);
    if (Trim(value).empty()) options.erase(options.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::string OptionValue(const std::vector<std::string>& options, const std::string& flag) {
  for (const std::string& entry : options) {
    const size_t eq = entry.find('=');
    // With no "=" substr takes the whole entry, so a bare flag matches too and gives the same
    // empty string as an absent one.
    if (entry.substr(0, eq) == flag) return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
  }
  return {};
}

std::vector<std::string> IQTreeOptionEntries(const TSettingList& settings) {
  std::vector<std::string> entries;
  for (const auto& owned : settings) {
    const TAnalysisSetting& s = *owned;
    // Read-only settings are skipped even when they apply, so what Lock fixes does not become an
    // entry.
    if (!s.IsApplicable() || s.FIsReadOnly || s.GetStringValue() == SectionHeaderValue) continue;
    const std::string value = Trim(s.GetStringValue());
    if (value.empty() || value == "No" || value == "Not Applicable" || value == "First Taxon") continue;
    if (const auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(&s)) {
      std::string cmd = Trim(pick->GetCmdLineValue());
      while (!cmd.empty() && (cmd.back() == ',' || cmd.back() == ' ')) cmd.pop_back();
      if (cmd.empty()) continue;
      // The added "=" leaves an empty value, the form in which TAppLink::AppendParameters
      // recognises a bare parameter.
      entries.push_back(cmd.find('=') == std::string::npos ? cmd + "=" : cmd);
    } else {
      const std::string flag = s.GetLongCmdFlag();
      if (!flag.empty()) entries.push_back(flag + "=" + value);
    }
  }
  return entries;
}

std::string IQTreeDataTypeFor(const std::string& substitutionsType, bool aminoData) {
  if (substitutionsType.empty()) return aminoData ? "AA" : "DNA";
  if (substitutionsType == "Codon") return "CODON";
  if (substitutionsType == "Amino acid") return "AA";
  if (substitutionsType == "Nucleotide") return "DNA";
  throw EKestError("Application Error - unknown data type: " + substitutionsType);
}

namespace {

std::string ClassNameOf(const TAnalysisSetting& s) {
  switch (s.SettingType()) {
    case stInteger:
      return "TIntegerAnalysisSetting";
    case stFloat:
      return "TFloatAnalysisSetting";
    case stString:
      return "TStringAnalysisSetting";
    case stPicklist:
      return "TPickListAnalysisSetting";
    case stPickListValue:
      return "TPickListValueSetting";
    case stMultiPickList:
      return "TMultiPickListSetting";
    case stNone:
      break;
  }
  return typeid(s).name();
}

// The pointer cast gives null on a mismatch, so the error can name both types. The result refers
// to the setting itself, not a copy.
template <class T>
T& Expect(TAnalysisSetting& s, const char* wanted) {
  auto* t = dynamic_cast<T*>(&s);
  if (!t) throw EKestError(std::string("Expected ") + wanted + " but got " + ClassNameOf(s));
  return *t;
}

void Disable(TAnalysisSetting& s) {
  s.FIsApplicable = false;
  s.FIsReadOnly = true;
}

void Lock(TAnalysisSetting& s) {
  s.FIsApplicable = true;
  s.FIsReadOnly = true;
}

}  // namespace

// Settings are matched by exact name and others stay untouched. An exception from Expect leaves
// the settings before the mismatch already changed.
void AdjustIQTreeSettings(TSettingList& settings, const TIQTreeSettingFacts& facts) {
  std::error_code ec;
  for (auto& owned : settings) {
    TAnalysisSetting& s = *owned;
    const std::string& name = s.Name();
    if (name == "Outgroup Sequence") {
      // The settings files keep the outgroup as text: the names go in as IQ-TREE's comma list.
      std::string joined;
      for (const std::string& n : facts.OutgroupNames) {
        // Works on a copy, because the pick list below takes the names with their blanks. "Homo
        // sapiens" and "Pan" join to "Homo_sapiens,Pan".
        std::string safe = n;
        for (char& c : safe)
          if (c == ' ') c = '_';
        joined += (joined.empty() ? "" : ",") + safe;
      }
      if (auto* pick = dynamic_cast<TPickListAnalysisSetting*>(&s)) {
        if (facts.OutgroupNames.empty()) continue;
        pick->SetPickListItems(facts.OutgroupNames);
        pick->SetItemIndex(0);
      } else if (auto* text = dynamic_cast<TStringAnalysisSetting*>(&s)) {
        if (!joined.empty()) text->SetValue(joined);
      } else {
        // Both casts have failed by now, so this call throws and serves for its message.
        Expect<TPickListAnalysisSetting>(s, "TPickListAnalysisSetting");
      }
    } else if (name == "Starting Tree") {
      auto& pick = Expect<TPickListAnalysisSetting>(s, "TPickListAnalysisSetting");
      if (!facts.UserTreeFile.empty()) {
        // The shipped lists lack the choice: the link then passes the tree itself.
        if (pick.HasItem("User Tree")) pick.SetValue("User Tree");
        Lock(pick);
      } else {
        // Without a tree file the choice has nothing to refer to. The index is set after the
        // removal so that it counts in the shortened list.
        if (pick.HasItem("User Tree")) pick.RemoveItem("User Tree");
        pick.SetItemIndex(0);
      }
    } else if (name == "Tree File") {
      auto& text = Expect<TStringAnalysisSetting>(s, "TStringAnalysisSetting");
      if (!facts.UserTreeFile.empty()) {
        text.SetValue(facts.UserTreeFile);
        Lock(text);
      } else {
        Disable(text);
      }
    } else if (name == "Alignment File") {
      auto& text = Expect<TStringAnalysisSetting>(s, "TStringAnalysisSetting");
      if (!facts.AlignmentFile.empty() && std::filesystem::exists(facts.AlignmentFile, ec))
        text.SetValue(facts.AlignmentFile);
      else
        Disable(text);
    } else if (name == "Number of Quartets") {
      auto& n = Expect<TIntegerAnalysisSetting>(s, "TIntegerAnalysisSetting");
      // Prototype mode has no sequences: the value keeps to its own minimum.
      n.FValue = std::max(25, 25 * facts.NumSeqs);
      // The fields are set directly, so the text has to follow the number: 40 sequences give 1000
      // and "1000", none give 25.
      n.FText = std::to_string(n.FValue);
      n.FMin = 25;
      n.FMax = std::numeric_limits<int>::max();
    } else if (name == NumberOfThreadsCaption) {
      auto& n = Expect<TIntegerAnalysisSetting>(s, "TIntegerAnalysisSetting");
      // Up to three processors the setting keeps its value; 8 give 4, and 5 give 2 by integer
      // division. The upper limit rises if the new value exceeds it.
      if (facts.Processors > 3) {
        n.FValue = facts.Processors / 2;
        n.FText = std::to_string(n.FValue);
        if (n.FMax < n.FValue) n.FMax = n.FValue;
      }
    }
  }
}

std::vector<std::string> MissingIQTreeLogText(const std::string& commandLine,
                                              const std::vector<std::string>& output) {
  std::vector<std::string> lines = {
      "IQ-TREE2 did not produce a result. This usually means that incompatible options were selected and "
      "IQ-TREE2 aborted the analysis. Please review the options chosen and make any necessary changes.",
      "The command-line given to IQ-TREE2 was:", "\t" + commandLine};
  // Each chunk gets one tab at its start, even if it holds several lines.
  if (!output.empty()) {
    lines.push_back("IQ-TREE2 standard out was:");
    for (const std::string& chunk : output) lines.push_back("\t" + chunk);
  }
  return lines;
}

// Only kind 0 and the kinds not listed carry messages into the text; the others have a fixed
// sentence and ignore it.
std::string IQTreeFailureMessage(uint8_t errorKind, const std::string& messages) {
  switch (errorKind) {
    case 0:
      return "Error: IQ-TREE2 analysis failed with an unknown error - " + messages;
    case 1:
      return "Error: IQ-TREE2 application did not produce any output!";
    case 3:
      return "Error: IQ-TREE2 Log file did not end properly, suggesting an unhandled exception.";
    case 4:
      return "Error: Computer reported lack of enough memory (RAM). Try freeing up memory by closing other "
             "programs and starting over.";
    case 5:
      return "Error. IQ-TREE2 needs more memory than you specified. You can try to re-run the analysis and "
             "specify a higher value for max memory (MB)";
    case 6:
      return "Error: No IQ-TREE2 log file was found.";
    case 8:
      return "Error: IQ-TREE2 has encountered a Fatal Exception.";
    case 2:
    case 7:
    case 9:
      return "Error: An error has occurred during the Alignment Process.";
    default:
      return "IQ-TREE2 analysis failed: " + messages;
  }
}

}  // namespace kest
