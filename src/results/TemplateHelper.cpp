/*
 * Picks the caption template for a tree window and loads it into a legend generator.
 * LoadTreeTemplate gathers the facts through TreeTemplateFactsOf, lets TreeTemplateName turn them
 * into a file name and passes that name to the generator. The facts hold a bare pointer to the
 * tree pack, so the analysis has to outlive them. Without an analysis only the box kind and the
 * IQ-TREE flag can lead away from the default page.
 */
#include "results/TemplateHelper.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/TreePack.h"
#include "results/LegendGenerator.h"

namespace kest {

std::string TreeTemplateName(const TTreeTemplateFacts& f) {
  const auto holds = [&](TTreeType t) { return f.Pack && f.Pack->DoesContain(t); };
  if (f.BoxKind == 4) return "lbs_vaduzaze.htm";
  if (f.BoxKind == 2) return "Rizivoz.htm";
  if (f.HasAnalysis && f.IsSubsampling) return "ML_tree.htm";
  if (f.HasIQTreeResults) return "IQTree.htm";
  if (f.HasAnalysis && f.ClockType == ctLocal) return "Rizivoz.htm";
  if (f.HasAnalysis && f.Operation == dtdoZEZI) return "ZEZI.htm";
  if (f.Pack && f.Pack->IsAncesteral()) return "Infer_ancestral_sequences.htm";
  // Must stand before the next rule: a pack with both ttUserTree and ttClock gets the ML page, and
  // ttClock alone falls through to the molecular clock page.
  if (holds(ttUserTree) && holds(ttClock)) return "ML_tree.htm";
  if (holds(ttClock) || holds(ttClockTest)) return "Molecular_clock.htm";
  const std::string method = f.Pack ? f.Pack->NameAcronym() : "";
  if (method == "ML") return "ML_tree.htm";
  if (method == "MP") return "MP_tree.htm";
  if (f.HasAnalysis && f.Operation == dtdoGeneDupInference) return "Gene_duplication.htm";
  return "Default_tree.htm";
}

TTreeTemplateFacts TreeTemplateFactsOf(const TAnalysisInfo* info, int32_t treeBoxKind, bool usesIQTree) {
  TTreeTemplateFacts f;
  f.BoxKind = treeBoxKind;
  f.HasIQTreeResults = usesIQTree;
  if (info) {
    f.HasAnalysis = true;
    f.IsSubsampling = info->IsSubsampling;
    f.ClockType = info->ClockType;
    f.Operation = info->InitialUsrOperation;
    f.Pack = info->MyTreePack.get();
  }
  return f;
}

bool LoadTreeTemplate(const TAnalysisInfo* info, int32_t treeBoxKind, std::string& errorText,
                      TLegendGenerator& generator, bool usesIQTree) {
  const std::string name = TreeTemplateName(TreeTemplateFactsOf(info, treeBoxKind, usesIQTree));
  const bool loaded = generator.GenerateLegendFromTemplate(name);
  if (!loaded) errorText = "failed to load " + name;
  return loaded;
}

}  // namespace kest
