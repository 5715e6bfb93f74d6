#include "data/AlleleFrequency.h"

#include <cctype>
#include <cstring>

#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"

namespace kest {

namespace {

constexpr const char* kNucStates = "ATCGN";
constexpr const char* kAminoStates = "ACDEFGHIKLMNPQRSTVWYX";

}  // namespace

TAlleleFrequency::TAlleleFrequency(bool isAminoAcid, bool useReference, bool includeReference,
                                   int32_t siteCount, int32_t sequenceCount)
    : Counts(isAminoAcid ? 21 : 6, 0),
      SequenceCount(sequenceCount),
      SiteCount(siteCount),
      IsAminoAcid(isAminoAcid),
      IncludeReference(includeReference),
      UseReference(useReference) {}

uint8_t TAlleleFrequency::StateOfChar(char c, bool isAminoAcid) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (isAminoAcid) {
    const char* p = u ? std::strchr(kAminoStates, u) : nullptr;
    return p && u != 'X' ? static_cast<uint8_t>(p - kAminoStates) : 20;
  }
  const int32_t base = NucCharToIndex(u);
  return base < 0 ? 4 : static_cast<uint8_t>(base);
}

char TAlleleFrequency::CharOf(uint8_t state) const {
  if (IsAminoAcid) return state <= 20 ? kAminoStates[state] : '?';
  return state <= 4 ? kNucStates[state] : '?';
}

void TAlleleFrequency::AddState(char c) {
  ++Counts[StateOf(c)];
  CountsCurrent = false;
}

void TAlleleFrequency::SetReference(char c) {
  HasReference = true;
  ReferenceState = StateOf(c);
}

void TAlleleFrequency::UpdateMajorMinor() {
  if (CountsCurrent) return;
  const auto n = static_cast<uint8_t>(Counts.size());
  MajorState = 0;
  for (uint8_t s = 1; s < n; ++s)
    if (Counts[s] > Counts[MajorState]) MajorState = s;
  // A state tied with the major is the minor allele (a 50:50 site is the most informative one).
  MinorState = CatchAllState();
  int32_t best = 0;
  for (uint8_t s = 0; s + 1 < n; ++s)
    if (s != MajorState && Counts[s] > best) {
      best = Counts[s];
      MinorState = s;
    }
  CountsCurrent = true;
}

uint8_t TAlleleFrequency::GetMajor() {
  UpdateMajorMinor();
  return HasReference ? ReferenceState : MajorState;
}

uint8_t TAlleleFrequency::GetMinor() {
  UpdateMajorMinor();
  if (HasReference) return MajorState != ReferenceState ? MajorState : MinorState;
  return MinorState;
}

Extended TAlleleFrequency::FrequencyOf(uint8_t state) {
  if (state == CatchAllState() || state >= Counts.size()) return 0;
  const int32_t n = (UseReference && !IncludeReference) ? SequenceCount - 1 : SequenceCount;
  if (n <= 0) return 0;
  return static_cast<Extended>(Counts[state]) / n;
}

Extended TAlleleFrequency::MajorFrequency() {
  return FrequencyOf(GetMajor());
}

Extended TAlleleFrequency::MinorFrequency() {
  return FrequencyOf(GetMinor());
}

std::string TAlleleFrequency::ReportLine(int32_t site) {
  const char* label = "site=%5.0n";
  if (SiteCount >= 1000000000)
    label = "site=%15.0n";
  else if (SiteCount >= 100000000)
    label = "site=%13.0n";
  else if (SiteCount >= 10000000)
    label = "site=%11.0n";
  else if (SiteCount >= 1000000)
    label = "site=%9.0n";
  else if (SiteCount >= 100000)
    label = "site=%8.0n";
  else if (SiteCount >= 10000)
    label = "site=%7.0n";
  else if (SiteCount >= 1000)
    label = "site=%6.0n";
  std::string line = Format(label, static_cast<double>(site));
  const uint8_t major = GetMajor();
  const uint8_t minor = GetMinor();
  line += Format("  Major=%s(%5.2f%%)  Minor=%s(%5.2f%%)     ", CharOf(major), MajorFrequency() * 100,
                 CharOf(minor), MinorFrequency() * 100);
  const char* states = IsAminoAcid ? kAminoStates : kNucStates;
  const std::size_t shown = IsAminoAcid ? 21 : 5;
  for (std::size_t s = 0; s < shown; ++s) {
    if (s > 0) line += ' ';
    line += Format("%s=%-10d", states[s], Counts[s]);
  }
  return line;
}

}  // namespace kest
