/*
 * Rebuilds an analysis request from options text by parsing the joined lines as an ini file and
 * copying its sections into the pack. Process types go in first, because the check for a missing
 * AnalysisSettings section asks the pack which types it holds. Problems leave as exceptions, so
 * the pack can be partly filled when one is raised.
 */
#include "external/WorkflowOptionsReader.h"

#include <sstream>

#include "analysis/ProcessPack.h"
#include "core/CustomIniFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

// The options writer frames its section names with blanks ("[ ProcessTypes ]"): names match trimmed.
TStringList SectionPairs(const TKestIniFile& ini, const std::string& section) {
  TStringList names;
  ini.ReadSectionNames(names);
  TStringList pairs;
  for (int i = 0; i < names.Count(); ++i)
    if (SameText(Trim(names[i]), section)) {
      // Reads with the name as listed, blanks included; the first match wins. A missing section
      // gives an empty list, which callers can't tell from an empty section.
      ini.ReadSectionPairs(names[i], pairs);
      break;
    }
  return pairs;
}

void CopyInto(const TStringList& pairs, TProcessPack& pack) {
  for (int i = 0; i < pairs.Count(); ++i) pack.SetSetting(pairs.Names(i), pairs.ValueFromIndex(i));
}

}  // namespace

bool ReadAnalysisOptions(const TStringList& text, TProcessPack& pack, bool& containsCodingNuc) {
  const std::string joined = text.Text();
  if (Trim(joined).empty()) throw EKestError("analysis settings strings are empty");
  std::istringstream stream(joined);
  const std::unique_ptr<TKestIniFile> ini = TKestIniFile::CreateFromStream(stream);
  SectionPairs(*ini, "Kestinfo");

  const TStringList types = SectionPairs(*ini, "ProcessTypes");
  if (types.Count() == 0)
    throw EKestError("Could not find the entry [ProcessTypes] in the Kest Analysis Options strings");
  for (int i = 0; i < types.Count(); ++i) {
    // Only the word false, in any case, drops a type; an entry with an empty value is still added.
    if (SameText(Trim(types.ValueFromIndex(i)), "false")) continue;
    TProcessType code = ppNone;
    // A name that is no process type has no code to add.
    if (ProcessTypeFromName(Trim(types.Names(i)), code)) pack.AddProcessType(code);
  }

  const TStringList analysis = SectionPairs(*ini, "AnalysisSettings");
  // Either of these two process types lets a request do without analysis settings.
  if (analysis.Count() == 0 && !pack.HasProcessType(ppRizIvozBLens) && !pack.HasProcessType(ppDeduRodaBlens))
    throw EKestError("Could not find the entry [AnalysisSettings] in the Kest Analysis Options strings");
  CopyInto(analysis, pack);

  const TStringList data = SectionPairs(*ini, "DataSettings");
  if (data.Count() == 0)
    throw EKestError("Could not find entry [DataSettings] in the Kest Analysis Options strings");
  CopyInto(data, pack);

  containsCodingNuc = SameText(pack.Settings.Values("containsCodingNuc"), "True");
  return true;
}

}  // namespace kest
