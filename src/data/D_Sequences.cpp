/*
 * Stores biological sequences with their names and origin fields, translates coding DNA to amino
 * acids and back, and joins, pads and measures lists of them. A sequence has one buffer for
 * nucleotides and one for amino acids, and IsTranslated decides which one a write reaches. A list
 * passes its code table to its sequences before translating them, then flips IsDNA. The fast list
 * queues appended text as pieces per entry and looks names up in a map; BuildSequences joins the
 * pieces once appending is done. A byte classifier counts the letters that speak for nucleotide or
 * protein data.
 */
#include "data/D_Sequences.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <iterator>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "data/KestStringBuilder.h"
#include "data/ResidueEvidence.h"

namespace kest {

namespace {

char Up(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Characters first..last (1-based, inclusive) of the text, clipped to it.
std::string ClippedRange(const std::string& s, int32_t first, int32_t last) {
  // Both ends count, hence the + 1: 3 to 5 asks for three characters.
  return Copy(s, first, last - first + 1);
}

// Three characters at the 0-based position, fewer near the end.
std::string ThreeAt(const std::string& s, std::size_t p) {
  // The check matters because substr throws when p lies past the end, and UnTranslate advances p
  // in steps of three that can overshoot.
  return p < s.size() ? s.substr(p, 3) : std::string();
}

// Gives the digit of a base in the T, C, A, G order that TranslateCodon uses to index the code
// table. U counts as T, and ambiguity codes or gaps give -1.
int BaseNumber(char c) {
  switch (Up(c)) {
    case 'T':
    case 'U':
      return 0;
    case 'C':
      return 1;
    case 'A':
      return 2;
    case 'G':
      return 3;
    default:
      return -1;
  }
}

}  // namespace

// Case is dropped, so 'a' gives 'T'. Ambiguity codes map to the code for the complementary set: K
// (G or T) becomes M (A or C). Applying it twice restores an upper-case code except U, which comes
// back as T.
char IupacComplement(char c) {
  switch (Up(c)) {
    case '-':
      return '-';
    case 'A':
      return 'T';
    case 'B':
      return 'V';
    case 'C':
      return 'G';
    case 'D':
      return 'H';
    case 'G':
      return 'C';
    case 'H':
      return 'D';
    case 'K':
      return 'M';
    case 'M':
      return 'K';
    case 'N':
      return 'N';
    case 'R':
      return 'Y';
    case 'S':
      return 'S';
    case 'T':
      return 'A';
    case 'U':
      return 'A';
    case 'V':
      return 'B';
    case 'W':
      return 'W';
    case 'Y':
      return 'R';
    default:
      return '?';
  }
}

// CodeTable is not among the copied fields; TSequenceList::Translate sets it on the sequences just
// before use.
void TSequence::Assign(const TSequence& source) {
  Index = source.Index;
  SeqData = source.GetSeqData();
  TranslatedSeq = source.TranslatedSeq;
  SeqName = source.SeqName;
  Description = source.Description;
  SeqId = source.SeqId;
  IdDatabase = source.IdDatabase;
  Accession = source.Accession;
  GroupName = source.GroupName;
  Uid = source.Uid;
  SourceFile = source.SourceFile;
  MarkedSite = source.MarkedSite;
  IsTranslated = source.IsTranslated;
  Species = source.Species;
  Subspecies = source.Subspecies;
  Strain = source.Strain;
  Gene = source.Gene;
  Allele = source.Allele;
  Host = source.Host;
  Serotype = source.Serotype;
}

TSequence::TSequence() = default;

// Replaces only the buffer selected by IsTranslated; the other keeps its content. UnTranslate
// relies on this, since aligning the amino acids must leave the nucleotides in SeqData intact.
void TSequence::SetSeqData(std::string data) {
  if (IsTranslated)
    TranslatedSeq = std::move(data);
  else
    SeqData = std::move(data);
}

// Sites are 1-based and refer to SeqData even while the sequence is translated. Site 0 or one past
// the end throws.
char TSequence::GetBase(int32_t site) const {
  if (site < 1 || site > static_cast<int32_t>(SeqData.size()))
    throw EKestError(Format("site %d is outside the sequence %s", site, SeqName));
  return SeqData[site - 1];
}

void TSequence::SetBase(int32_t site, char c) {
  if (site < 1 || site > static_cast<int32_t>(SeqData.size()))
    throw EKestError(Format("site %d is outside the sequence %s", site, SeqName));
  SeqData[site - 1] = c;
}

char TSequence::TranslateCodon(char b1, char b2, char b3) const {
  // Only a whole gap codon becomes a gap. A partly gapped one such as "A-G" falls through to '?',
  // because BaseNumber rejects '-'.
  if (b1 == '-' && b2 == '-' && b3 == '-') return '-';
  const int n1 = BaseNumber(b1);
  const int n2 = BaseNumber(b2);
  const int n3 = BaseNumber(b3);
  if (n1 < 0 || n2 < 0 || n3 < 0) return '?';
  // Reads the codon as a base-4 number from 0 to 63. ATG is 16 * 2 + 4 * 0 + 3 = 35, so
  // CodeTable[35] holds its letter.
  const std::size_t code = static_cast<std::size_t>(16 * n1 + 4 * n2 + n3);
  // A table without a letter for the codon cannot translate it.
  return code < CodeTable.size() ? CodeTable[code] : '?';
}

void TSequence::Translate() {
  const std::string& data = GetSeqData();
  // The integer division drops one or two leftover bases: 8 bases give 2 amino acids. The
  // nucleotides stay in SeqData for UnTranslate.
  std::string aa(data.size() / 3, ' ');
  for (std::size_t k = 0; k < aa.size(); ++k)
    aa[k] = TranslateCodon(data[3 * k], data[3 * k + 1], data[3 * k + 2]);
  TranslatedSeq = std::move(aa);
  IsTranslated = true;
}

// Rebuilds SeqData by walking the amino acids and the stored codons in step, so gaps placed in the
// protein carry over to the DNA. "M-K" over "ATGAAA" gives "ATG---AAA"; "MK" over "ATG---AAA"
// gives "ATGAAA". The builder is scratch space and loses whatever it held.
void TSequence::UnTranslate(TKestStringBuilder& builder) {
  if (builder.TotalLength() > 0) builder.Clean();
  std::size_t p = 0;
  for (const char c : TranslatedSeq) {
    if (c == '-') {
      builder.Add("---");
      // A protein gap uses up a stored gap codon if one is here; otherwise p stays put, and the
      // codon waits for the next amino acid.
      if (ThreeAt(SeqData, p) == "---") p += 3;
      continue;
    }
    std::string codon = ThreeAt(SeqData, p);
    // Gap codons without a gap in the protein are dropped. The loop ends at the end of the data,
    // where ThreeAt returns an empty string.
    while (codon == "---") {
      p += 3;
      codon = ThreeAt(SeqData, p);
    }
    builder.Add(codon);
    p += 3;
  }
  // Codons beyond the last amino acid are kept, including an incomplete one: "ATGAA" with protein
  // "M" keeps its "AA". Gap codons here are dropped.
  while (p < SeqData.size()) {
    const std::string rest = ThreeAt(SeqData, p);
    if (rest != "---") builder.Add(rest);
    p += 3;
  }
  SeqData = builder.GenerateString();
  IsTranslated = false;
}

std::string TSequence::GetReverseComplement() const {
  const std::string& data = GetSeqData();
  std::string out(data.size(), ' ');
  const std::size_t n = data.size();
  // Writes from the back while reading from the front, so "AACG" becomes "CGTT". Characters
  // without a complement turn into '?'.
  for (std::size_t i = 0; i < n; ++i) out[n - 1 - i] = IupacComplement(data[i]);
  return out;
}

// Complements without reversing, so the result still reads in the direction of first to last.
std::string TSequence::GetComplementRange(int32_t first, int32_t last) const {
  std::string s = ClippedRange(GetSeqData(), first, last);
  for (char& c : s) c = IupacComplement(c);
  return s;
}

// Reverses without complementing; the result is upper case.
std::string TSequence::GetReverseRange(int32_t first, int32_t last) const {
  std::string s = UpperCase(ClippedRange(GetSeqData(), first, last));
  std::reverse(s.begin(), s.end());
  return s;
}

void TSequenceList::Add(std::unique_ptr<TSequence> sequence) {
  FItems.push_back(std::move(sequence));
}

// Takes ownership of the sequences and leaves their Index values as they came.
void TSequenceList::AddAll(TSequenceOwners sequences) {
  if (FItems.empty()) {
    FItems = std::move(sequences);
    return;
  }
  FItems.insert(FItems.end(), std::make_move_iterator(sequences.begin()),
                std::make_move_iterator(sequences.end()));
}

void TSequenceList::Clear() {
  while (!FItems.empty()) FItems.pop_back();
}

// Hands ownership to the caller; the swap with a fresh vector leaves this list empty.
TSequenceOwners TSequenceList::ReleaseAll() {
  TSequenceOwners out;
  out.swap(FItems);
  return out;
}

// The list keeps ownership of the returned object. An index out of range gives null here, whereas
// SetItems throws.
TSequence* TSequenceList::GetItems(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(index)].get();
}

void TSequenceList::SetItems(int32_t index, std::unique_ptr<TSequence> sequence) {
  if (index < 0 || index >= Count()) throw EKestError(Format("List index (%d) out of bounds", index));
  // The new sequence must not be null, as it is written to here. The assignment below destroys the
  // one it replaces, so pointers to that one become invalid.
  sequence->Index = index;
  FItems[static_cast<std::size_t>(index)] = std::move(sequence);
}

int32_t TSequenceList::MaxSeqLength() const {
  std::size_t m = 0;
  for (const auto& s : FItems) m = std::max(m, s->SeqData.size());
  return static_cast<int32_t>(m);
}

// Starts from the first sequence rather than zero, which would otherwise win every comparison; an
// empty list gives 0.
int32_t TSequenceList::MinSeqLength() const {
  if (FItems.empty()) return 0;
  std::size_t m = FItems.front()->SeqData.size();
  for (const auto& s : FItems) m = std::min(m, s->SeqData.size());
  return static_cast<int32_t>(m);
}

int64_t TSequenceList::MaxCurrentLength() const {
  int64_t m = 0;
  for (const auto& s : FItems) m = std::max<int64_t>(m, s->GetSeqLength());
  return m;
}

std::string TSequenceList::DataTypeName() const {
  // Translate clears only IsDNA, so a protein-coding list still reports "dna" while it shows amino
  // acids.
  return (IsProteinCoding || IsDNA) ? "dna" : "protein";
}

bool TSequenceList::HasTwoNonGapSequences() const {
  int found = 0;
  for (const auto& s : FItems) {
    // An empty sequence counts as all gaps. The scan stops at the second hit.
    if (s->SeqData.find_first_not_of('-') != std::string::npos) ++found;
    if (found >= 2) return true;
  }
  return false;
}

bool TSequenceList::HasGroupNames() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& s) { return !s->GroupName.empty(); });
}

// Compares names exactly, including case, and returns the first match if a name occurs twice.
int32_t TSequenceList::IndexOfName(const std::string& name) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[static_cast<std::size_t>(i)]->SeqName == name) return i;
  return -1;
}

// Stores a copy, with padCount characters put in front so a sequence new to the list starts level
// with the text being appended. The first sequence of a list gets no padding.
void TSequenceList::AddSequence(const TSequence& sequence, char pad, int32_t padCount) {
  auto copy = std::make_unique<TSequence>();
  copy->Assign(sequence);
  if (!FItems.empty() && padCount > 0)
    copy->SetSeqData(std::string(static_cast<std::size_t>(padCount), pad) + copy->GetSeqData());
  copy->Index = Count();
  FItems.push_back(std::move(copy));
}

void TSequenceList::PadToMaxLength(char pad) {
  const int64_t max = MaxCurrentLength();
  for (auto& s : FItems) {
    const int64_t len = s->GetSeqLength();
    if (len < max) s->SetSeqData(s->GetSeqData() + std::string(static_cast<std::size_t>(max - len), pad));
  }
}

void TSequenceList::Assign(const TSequenceList& source) {
  // An empty source leaves this list as it is instead of clearing it.
  if (source.Count() == 0) return;
  Clear();
  for (const auto& s : source.FItems) {
    auto copy = std::make_unique<TSequence>();
    copy->Assign(*s);
    FItems.push_back(std::move(copy));
  }
  Title = source.Title;
  IsDNA = source.IsDNA;
  IsProteinCoding = source.IsProteinCoding;
  if (IsProteinCoding) CodeTable = source.CodeTable;
}

// True only if both lists have the same names in the same order, which makes joining by index
// valid.
bool TSequenceList::PositionsMatch(const TSequenceList& other) const {
  if (Count() != other.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[static_cast<std::size_t>(i)]->SeqName != other.FItems[static_cast<std::size_t>(i)]->SeqName)
      return false;
  return true;
}

bool TSequenceList::AppendSequences(TSequenceList& other, char pad, bool byPosition) {
  // Refuses before anything is changed. An empty list matches by position only another empty one,
  // so the filling below in effect serves appending by name.
  if (byPosition && !PositionsMatch(other)) return false;
  if (FItems.empty()) {
    for (const auto& s : other.FItems) AddSequence(*s, pad, 0);
    return true;
  }
  if (byPosition) {
    for (int32_t i = 0; i < Count(); ++i) {
      TSequence& mine = *FItems[static_cast<std::size_t>(i)];
      mine.SetSeqData(mine.GetSeqData() + other.FItems[static_cast<std::size_t>(i)]->GetSeqData());
    }
    return true;
  }
  // Taken before any text is added, since it is the left padding for new names; the existing
  // sequences should therefore be equally long. With A and B of length 4, appending A "GG" and C
  // "TT" pads C to "----TT", and the final padding brings B to 6.
  const int32_t firstLength = FItems.front()->GetSeqLength();
  for (const auto& s : other.FItems) {
    const int32_t found = IndexOfName(s->SeqName);
    if (found >= 0) {
      TSequence& mine = *FItems[static_cast<std::size_t>(found)];
      mine.SetSeqData(mine.GetSeqData() + s->GetSeqData());
    } else {
      AddSequence(*s, pad, firstLength);
    }
  }
  PadToMaxLength(pad);
  return true;
}

void TSequenceList::TrimTrailingGaps() {
  for (auto& s : FItems) {
    const std::size_t keep = s->SeqData.find_last_not_of('-');
    // A sequence of gaps only becomes empty, while inner gaps stay: "AC-G--" becomes "AC-G".
    s->SeqData.resize(keep == std::string::npos ? 0 : keep + 1);
  }
}

void TSequenceList::Translate() {
  // The flag guards against translating amino acids a second time; UnTranslate has the mirrored
  // check.
  if (!IsDNA) return;
  for (auto& s : FItems) {
    s->CodeTable = CodeTable;
    s->Translate();
  }
  IsDNA = false;
}

void TSequenceList::UnTranslate() {
  if (IsDNA) return;
  TKestStringBuilder builder;
  for (auto& s : FItems) {
    builder.Clean();
    s->UnTranslate(builder);
  }
  IsDNA = true;
}

namespace {

// 1: a letter only nucleotide data use; 2: a letter only protein data use; N, X, gaps and the rest tell
// nothing.
struct TEvidenceTable {
  uint8_t Kind[256] = {};
  constexpr TEvidenceTable() {
    for (const char* c = "ABCDGHKMRSTUVWY"; *c; ++c) Mark(*c, 1);
    for (const char* c = "EFILPQ"; *c; ++c) Mark(*c, 2);
  }
  constexpr void Mark(char c, uint8_t kind) {
    Kind[static_cast<unsigned char>(c)] = kind;
    Kind[static_cast<unsigned char>(c - 'A' + 'a')] = kind;
  }
};
constexpr TEvidenceTable kEvidence;

}  // namespace

uint8_t TResidueEvidence::Kind(char c) {
  return kEvidence.Kind[static_cast<unsigned char>(c)];
}

namespace {

// Counts until a blank, control byte or either stop character and returns the position of that
// byte, or end. The unsigned value keeps bytes from 0x80 up from comparing as negative and ending
// the run.
const char* AddRunScalar(const char* p, const char* end, char stop, char otherStop, int64_t& nucleotide,
                         int64_t& protein) {
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c <= ' ' || *p == stop || *p == otherStop) break;
    const uint8_t kind = kEvidence.Kind[c];
    nucleotide += kind & 1;
    protein += kind >> 1;
  }
  return p;
}

#if defined(__x86_64__) || defined(__i386__)
// Two nibble tables classify 32 bytes at once: the low nibble's entry holds a bit per kind and letter row
// (bits 0/2 for rows 0x40 and 0x60, bits 1/3 for 0x50 and 0x70), the high nibble's entry keeps its row's
// bits.
__attribute__((target("avx2,popcnt"))) const char* AddRunAvx2(const char* p, const char* end, char stop,
                                                              char otherStop, int64_t& nucleotide,
                                                              int64_t& protein) {
  // 'Q' is 0x51: kLow[1] = 9 and kHigh[5] = 10 share bit 3, a protein bit. 'A' is 0x41: 9 and
  // kHigh[4] = 5 share bit 0, a nucleotide bit. These entries must agree with the letters in
  // TEvidenceTable, or the count would depend on the CPU.
  alignas(16) static constexpr int8_t kLow[16] = {8, 9, 3, 3, 3, 6, 6, 3, 1, 6, 0, 1, 4, 1, 0, 0};
  alignas(16) static constexpr int8_t kHigh[16] = {0, 0, 0, 0, 5, 10, 5, 10, 0, 0, 0, 0, 0, 0, 0, 0};
  // The byte shuffle looks up within each 128-bit half separately, so both halves need the table.
  const __m256i low = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kLow)));
  const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kHigh)));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i above = _mm256_set1_epi8(0x21);
  const __m256i marker = _mm256_set1_epi8(stop);
  const __m256i otherMarker = _mm256_set1_epi8(otherStop);
  const __m256i nucleotideBits = _mm256_set1_epi8(0x03);
  const __m256i proteinBits = _mm256_set1_epi8(0x0C);
  const __m256i zero = _mm256_setzero_si256();
  int64_t n = 0;
  int64_t q = 0;
  for (; p + 32 <= end; p += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // AVX2 has no unsigned byte comparison; max(x, 0x21) == x holds exactly for bytes above a
    // blank.
    const __m256i fine = _mm256_cmpeq_epi8(_mm256_max_epu8(x, above), x);
    const __m256i bad =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(fine, zero), _mm256_cmpeq_epi8(x, marker)),
                        _mm256_cmpeq_epi8(x, otherMarker));
    const auto badLanes = static_cast<uint32_t>(_mm256_movemask_epi8(bad));
    // The lanes before the first that ends the run (all 32 when none does).
    const uint32_t keep = badLanes ? (1u << __builtin_ctz(badLanes)) - 1 : ~0u;
    // The shift works on 16-bit units and drags in bits from the neighbouring byte, which the mask
    // removes.
    const __m256i row = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
    const __m256i bits = _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
                                          _mm256_shuffle_epi8(high, row));
    const auto notNucleotide = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(bits, nucleotideBits), zero)));
    const auto notProtein = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(bits, proteinBits), zero)));
    n += __builtin_popcount(~notNucleotide & keep);
    q += __builtin_popcount(~notProtein & keep);
    if (badLanes) {
      nucleotide += n;
      protein += q;
      return p + __builtin_ctz(badLanes);
    }
  }
  nucleotide += n;
  protein += q;
  // Fewer than 32 bytes remain, too few for another full load.
  return AddRunScalar(p, end, stop, otherStop, nucleotide, protein);
}
#endif

}  // namespace

const char* TResidueEvidence::AddRun(const char* p, const char* end, char stop, char otherStop) {
#if defined(__x86_64__) || defined(__i386__)
  // Checked once per process. AddRunAvx2 is compiled for these instructions and would fault on a
  // CPU without them.
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  if (avx2) return AddRunAvx2(p, end, stop, otherStop, Nucleotide, Protein);
#endif
  return AddRunScalar(p, end, stop, otherStop, Nucleotide, Protein);
}

void TResidueEvidence::Add(std::string_view residues) {
  // A byte that ends a run is a blank or control byte, of no kind.
  const char* end = residues.data() + residues.size();
  // Null as both stops adds no condition, since control bytes end a run anyway. The ++p steps over
  // the byte that ended it.
  for (const char* p = residues.data(); p < end; ++p) p = AddRun(p, end, '\0', '\0');
}

// Pools the letters of all sequences into one verdict, so a short or ambiguous sequence does not
// decide alone.
bool TSequenceList::IsNucleotideData() const {
  TResidueEvidence evidence;
  for (const auto& s : FItems) evidence.Add(s->SeqData);
  return evidence.IsNucleotide();
}

void TFastSequenceList::Clear() {
  // The map holds plain pointers to the sequences, so it is emptied before they are destroyed.
  FNameMap.clear();
  FPending.clear();
  FPendingSizes.clear();
  FCurrentLength = 0;
  TSequenceList::Clear();
}

// Uses the queued sizes because the text is not in the sequences until BuildSequences runs.
int64_t TFastSequenceList::MaxCurrentLength() const {
  int64_t m = 0;
  for (const int64_t n : FPendingSizes) m = std::max(m, n);
  return m;
}

int32_t TFastSequenceList::IndexOfName(const std::string& name) const {
  const auto it = FNameMap.find(name);
  return it == FNameMap.end() ? -1 : it->second->Index;
}

// FPending and FPendingSizes run parallel to FItems, and the size must grow with the piece. The
// index is not checked.
void TFastSequenceList::AddPiece(int32_t index, std::string piece) {
  const auto i = static_cast<std::size_t>(index);
  FPendingSizes[i] += static_cast<int64_t>(piece.size());
  FPending[i].push_back(std::move(piece));
}

void TFastSequenceList::PadToMaxLength(char pad) {
  const int64_t max = MaxCurrentLength();
  for (std::size_t i = 0; i < FPendingSizes.size(); ++i)
    if (FPendingSizes[i] < max)
      AddPiece(static_cast<int32_t>(i), std::string(static_cast<std::size_t>(max - FPendingSizes[i]), pad));
}

void TFastSequenceList::Assign(const TSequenceList& source) {
  if (source.Count() == 0) return;
  TSequenceList::Assign(source);
  FNameMap.clear();
  // The copied text is queued as the first piece, because BuildSequences overwrites an entry's
  // data with its pieces. Index is renumbered since IndexOfName returns it as the position.
  FPending.assign(FItems.size(), {});
  FPendingSizes.assign(FItems.size(), 0);
  FCurrentLength = FItems.front()->GetSeqLength();
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    TSequence& s = *FItems[i];
    s.Index = static_cast<int32_t>(i);
    AddPiece(s.Index, s.GetSeqData());
    FNameMap.emplace(s.SeqName, &s);
  }
}

// The new entry receives only the name and index; the text goes to the queue. The source sequence
// gets its index in this list written back.
void TFastSequenceList::AddPadded(TSequence& sequence, char pad, int64_t count) {
  auto entry = std::make_unique<TSequence>();
  entry->SeqName = sequence.SeqName;
  entry->Index = Count();
  sequence.Index = entry->Index;
  // Both slots must exist before AddPiece indexes them.
  FPending.emplace_back();
  FPendingSizes.push_back(0);
  AddPiece(entry->Index, std::string(static_cast<std::size_t>(count), pad) + sequence.GetSeqData());
  // The map stores the object's address, which stays the same when the owning pointer moves into
  // FItems.
  FNameMap.emplace(entry->SeqName, entry.get());
  FItems.push_back(std::move(entry));
}

bool TFastSequenceList::AppendSequences(TSequenceList& other, char pad, bool byPosition) {
  if (byPosition && !PositionsMatch(other)) return false;
  if (FItems.empty()) {
    for (int32_t i = 0; i < other.Count(); ++i) AddPadded(*other.GetItems(i), pad, 0);
  } else if (byPosition) {
    for (int32_t i = 0; i < Count(); ++i) AddPiece(i, other.GetItems(i)->GetSeqData());
  } else {
    for (int32_t i = 0; i < other.Count(); ++i) {
      TSequence& s = *other.GetItems(i);
      const int32_t found = IndexOfName(s.SeqName);
      if (found >= 0) {
        s.Index = found;
        AddPiece(found, s.GetSeqData());
      } else {
        // FCurrentLength is still the width before this append: at width 4, a new name gets 4 pad
        // characters before its text. It is raised only after the whole block is in.
        AddPadded(s, pad, FCurrentLength);
      }
    }
    PadToMaxLength(pad);
  }
  FCurrentLength = std::max(FCurrentLength, MaxCurrentLength());
  return true;
}

// Joins the queued pieces in order of arrival and replaces the entry's text with them, so it
// belongs after the last append.
void TFastSequenceList::BuildSequences() {
  const std::size_t n = std::min(FItems.size(), FPending.size());
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::string>& pieces = FPending[i];
    // Skipping keeps the existing text, which an empty join would erase.
    if (pieces.empty()) continue;
    std::string joined;
    joined.reserve(static_cast<std::size_t>(FPendingSizes[i]));
    for (const std::string& piece : pieces) joined += piece;
    FItems[i]->SetSeqData(std::move(joined));
    // Frees the pieces before the next entry is joined, which limits how much text is held twice.
    // FPendingSizes keeps its totals.
    pieces.clear();
    pieces.shrink_to_fit();
  }
}

int64_t TFastSequenceList::PendingSize(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(FPendingSizes.size())) return -1;
  return FPendingSizes[static_cast<std::size_t>(index)];
}

// Reports a '*' as 1-based sequence number and site, ignoring the last two positions, where a
// closing stop may stand. In 10 characters, offset 7 is reported as site 8 and offset 8 is passed
// over. Without a hit both outputs are -1.
bool FindFirstStopSymbol(const TSequenceList& list, int32_t& seqNo, int32_t& site) {
  for (int32_t s = 0; s < list.Count(); ++s) {
    const std::string& data = list.GetItems(s)->GetSeqData();
    const std::size_t searched = data.size() > 2 ? data.size() - 2 : 0;
    // The first '*' is enough: if it lies in the ignored tail, none comes earlier.
    const std::size_t at = data.find('*');
    if (at != std::string::npos && at < searched) {
      seqNo = s + 1;
      site = static_cast<int32_t>(at) + 1;
      return true;
    }
  }
  seqNo = -1;
  site = -1;
  return false;
}

}  // namespace kest
