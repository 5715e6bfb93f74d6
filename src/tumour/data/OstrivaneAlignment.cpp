/*
 * Turns samples or candidate clones into alternating "#name" and sequence lines, starting with an
 * all-'A' "Normal", and writes them under a data header. The clone list owns its clones and drops
 * exact repeats on request. Its text export goes through a temporary alignment, so the duplicates
 * removed there stay in the list itself.
 */
#include "tumour/data/OstrivaneAlignment.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

// The list keeps ownership. Each clone has its own heap object, so the pointer survives later
// AddClone calls but not Clear or the clone's removal.
TClone* TCandidateClones::GetClone(int32_t index) const {
  return index >= 0 && index < Count() ? FClones[index].get() : nullptr;
}

int32_t TCandidateClones::NumSites() const {
  return FClones.empty() ? 0 : static_cast<int32_t>(FClones.front()->Sequence.size());
}

void TCandidateClones::AddClone(const std::string& name, const std::string& sequence) {
  FClones.push_back(std::make_unique<TClone>(name, sequence));
}

void TCandidateClones::BuildFromProfiles(const TTumorSampleProfileList& profiles) {
  Clear();
  for (int32_t i = 0; i < profiles.Count(); ++i)
    AddClone(profiles.GetProfile(i).Name, profiles.GetProfile(i).SnvString());
}

void TCandidateClones::Assign(const TCandidateClones& source) {
  if (&source == this) return;
  Clear();
  for (const auto& clone : source.FClones)
    if (clone) FClones.push_back(std::make_unique<TClone>(*clone));
}

int32_t TCandidateClones::RemoveDuplicates() {
  if (Count() <= 1) return 0;
  std::vector<std::unique_ptr<TClone>> kept;
  kept.reserve(FClones.size());
  for (auto& clone : FClones) {
    bool repeated = false;
    for (size_t j = 0; j < kept.size() && !repeated; ++j) repeated = kept[j]->Sequence == clone->Sequence;
    if (!repeated) kept.push_back(std::move(clone));
  }
  // Count() still gives the old size here, because moving clones out leaves null pointers in
  // FClones rather than shortening it. With 5 clones and 3 distinct sequences this is 5 - 3 = 2.
  const int32_t removed = Count() - static_cast<int32_t>(kept.size());
  FClones = std::move(kept);
  return removed;
}

std::unique_ptr<TStringList> TCandidateClones::ToAlignment() const {
  TOstrivaneAlignment alignment;
  alignment.BuildFromCandidateClones(*this);
  return alignment.GetStrings(true);
}

bool TOstrivaneAlignment::BuildFromProfiles(const TTumorSampleProfileList& profiles) {
  FLines.Clear();
  FLines.Add("#Normal");
  FLines.Add(std::string(profiles.NumSnvs(), 'A'));
  for (int32_t i = 0; i < profiles.Count(); ++i) {
    FLines.Add("#" + profiles.GetProfile(i).Name);
    FLines.Add(profiles.GetProfile(i).SnvString());
  }
  return true;
}

bool TOstrivaneAlignment::BuildFromCandidateClones(const TCandidateClones& clones) {
  FLines.Clear();
  FLines.Add("#Normal");
  FLines.Add(std::string(clones.NumSites(), 'A'));
  for (int32_t i = 0; i < clones.Count(); ++i) {
    FLines.Add("#" + clones.GetClone(i)->Name);
    FLines.Add(clones.GetClone(i)->Sequence);
  }
  // The "Normal" pair is always written, so 2 lines mean no clones; 3 clones give 8 lines.
  return FLines.Count() > 2;
}

std::unique_ptr<TStringList> TOstrivaneAlignment::GetStrings(bool removeDuplicates) {
  if (removeDuplicates) RemoveDuplicateSequences();
  auto text = std::make_unique<TStringList>();
  text->Add("#KEST");
  text->Add("!Title SNVs;");
  text->Add("!Format datatype=dna;");
  text->Add("");
  text->AddStrings(FLines);
  return text;
}

bool TOstrivaneAlignment::RemoveDuplicateSequences() {
  // The loop below steps over name/sequence pairs, so an odd count would leave a name without its
  // sequence.
  if (FLines.Count() % 2 != 0)
    throw EKestError("invalid ostrivane alignment strings - must be name/value pairs");
  TStringList kept;
  for (int32_t i = 0; i + 1 < FLines.Count(); i += 2) {
    bool seen = false;
    // SameText ignores case, unlike the exact test in TCandidateClones::RemoveDuplicates. The scan
    // also passes over the kept name lines, which start with '#' and so differ from a sequence of
    // SNV letters.
    for (const std::string& line : kept) seen = seen || SameText(line, FLines[i + 1]);
    if (seen) continue;
    kept.Add(FLines[i]);
    kept.Add(FLines[i + 1]);
  }
  FLines = kept;
  return FLines.Count() > 1;
}

}  // namespace kest
