/*
 * Saves a tree explorer window to one binary stream and reads it back. WriteTreeSession and
 * ReadTreeSession walk the same fields in the same order, and since most parts carry no tag or
 * length, a change to one side needs the same change in the other. The reader also takes older
 * layouts by testing the version before fields that came later. Taxon markers and outgroup travel
 * in the record, not through the boxes: CollectMarkersAndOutgroup fills them before a write and
 * ApplyMarkersAndOutgroup hands them out after a read. The parsimony helpers turn coded rows into
 * the byte strings the stream holds, and back.
 */
#include "treeexplorer/TreeSessionFile.h"

#include <istream>
#include <optional>
#include <ostream>
#include <utility>

#include "analysis/AnalysisInfo.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "divtime/RizIvozComputer.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "treedraw/TreeBox.h"
#include "treedraw/VaduzazeBox.h"

namespace kest {

// Defaulted here and not in the header, because the unique_ptr members need their classes complete
// to destroy them and the header only declares those classes.
TTreeSessionContent::TTreeSessionContent() = default;
TTreeSessionContent::~TTreeSessionContent() = default;
TTreeSessionContent::TTreeSessionContent(TTreeSessionContent&&) noexcept = default;
TTreeSessionContent& TTreeSessionContent::operator=(TTreeSessionContent&&) noexcept = default;

// The pointer is borrowed and may be null. After a read, index 1 gives a box even when the file
// held no bootstrap trees, so a non-null result does not mean there are trees in it.
TTreeBox* TTreeSessionContent::Box(int32_t index) const {
  switch (index) {
    case 0:
      return OriBox.get();
    case 1:
      return BootBox.get();
    case 2:
      return VaduzazeBox.get();
    case 3:
      return LbsBox.get();
    default:
      return nullptr;
  }
}

// Both lists are rebuilt from nothing, so without an original box they end up empty. Taxa are
// numbered from 1, so the marker of taxon i lands at Markers[i - 1].
void TTreeSessionContent::CollectMarkersAndOutgroup() {
  Outgroup.clear();
  Markers.clear();
  if (!OriBox) return;
  for (int32_t i = 1; i <= OriBox->NoOfOTUs(); ++i) {
    if (OriBox->GetOutgroupMember(i)) Outgroup.push_back(i);
    Markers.push_back(OriBox->GetTaxonMarker(i));
  }
}

// Needs OriBox and one marker for each of its taxa, as collecting or reading leaves them. A box
// with another taxon count is passed over, since the stored indices would not fit it.
void TTreeSessionContent::ApplyMarkersAndOutgroup() {
  for (TTreeBox* box : {OriBox.get(), BootHasTrees ? BootBox.get() : nullptr, VaduzazeBox.get()}) {
    if (!box || box->NoOfOTUs() != OriBox->NoOfOTUs()) continue;
    for (int32_t i = 1; i <= box->NoOfOTUs(); ++i) {
      box->SetOutgroupMember(i, false);
      box->SetTaxonMarker(i, Markers[static_cast<size_t>(i - 1)]);
    }
    // Set only after the loop above has cleared every taxon, so members the box had before do not
    // stay beside the stored ones.
    for (int32_t t : Outgroup) box->SetOutgroupMember(t, true);
  }
}

// Each row comes out with exactly the length WriteTreeSession checks for: sites missing from a
// short row become zero and those past the site count are dropped. Three amino-acid sites give 12
// bytes, three nucleotide sites give 3.
void StoreParsimonyRows(TTreeSessionContent& content, const TParsimRows& rows, int32_t sites,
                        bool nucleotide) {
  content.ParsimonyKind = 1;
  content.ParsimonySites = sites;
  content.ParsimonyDataKind = nucleotide ? 4 : 20;
  content.ParsimonySeqs.clear();
  for (const TParsimRow& row : rows) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(sites) * (nucleotide ? 1 : 4));
    for (int32_t s = 0; s < sites; ++s) {
      const auto k = static_cast<size_t>(s);
      if (nucleotide) {
        bytes.push_back(static_cast<char>(k < row.Bytes.size() ? row.Bytes[k] : 0));
      } else {
        const uint32_t w = k < row.Words.size() ? row.Words[k] : 0;
        // Lowest byte first, whatever the byte order of the machine: 0x00020001 is stored as 01 00
        // 02 00.
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((w >> (8 * b)) & 0xFF));
      }
    }
    content.ParsimonySeqs.push_back(std::move(bytes));
  }
}

// The inverse of StoreParsimonyRows. A record of another parsimony kind gives no rows.
TParsimRows ParsimonyRowsOf(const TTreeSessionContent& content) {
  TParsimRows rows;
  if (content.ParsimonyKind != 1) return rows;
  const bool nucleotide = content.ParsimonyDataKind == 4;
  for (const std::string& bytes : content.ParsimonySeqs) {
    TParsimRow row;
    if (nucleotide) {
      row.Bytes.assign(bytes.begin(), bytes.end());
    } else {
      // Only whole groups of four make a word: 10 bytes give the words at 0 and 4, and the last
      // two bytes are left out.
      for (size_t k = 0; k + 3 < bytes.size(); k += 4) {
        uint32_t w = 0;
        // The cast to uint8_t comes first because a signed char of 0x80 would widen to 0xFFFFFF80
        // and fill the higher bytes of the word.
        for (int b = 0; b < 4; ++b) w |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[k + b])) << (8 * b);
        row.Words.push_back(w);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Both ends of a range count. Version 580 gives "Kest 5" and 1210 gives "Kest 12", while 800 to
// 999 lie in no range and give "Unknown".
std::string SessionReleaseName(int32_t v) {
  const struct {
    int32_t From, To, Release;
  } ranges[] = {{500, 550, 4}, {551, 600, 5},    {601, 699, 6},
                {700, 799, 7}, {1002, 1199, 11}, {1200, 1299, 12}};
  for (const auto& r : ranges)
    if (v >= r.From && v <= r.To) return Format("Kest %d", r.Release);
  if (v >= 1000 && v <= 1001) return "Kest 10";
  return "Unknown";
}

// Meant for the TooOld result, after which the record's Version holds the number to pass here.
std::string OldSessionMessage(int32_t version, const std::string& downloadAddress) {
  const std::string r = SessionReleaseName(version);
  std::string text =
      "This session file was created with " + r + " and cannot be opened by this version of Kest. " +
      "Please use " + r +
      " to open this session file. You can then export the tree to a .nwk file which can be opened " +
      "in this version of Kest.";
  if (!downloadAddress.empty()) text += " " + r + " can be downloaded from " + downloadAddress;
  return text;
}

namespace {

// Nested readers that take the stream itself leave a TBinaryReader's byte count behind: Fresh() measures
// it again after each of them.
class TIn {
 public:
  explicit TIn(std::istream& s) : S(s) { Fresh(); }
  TBinaryReader& operator*() { return *FR; }
  TBinaryReader* operator->() { return &*FR; }
  void Fresh() { FR.emplace(S); }
  std::istream& S;

 private:
  // An optional, so that Fresh() can drop the old reader and build a new one in place on the same
  // stream.
  std::optional<TBinaryReader> FR;
};

// The computer's reader leaves its nodes unlinked; the stored descendant indices link them again, so that
// a session read and saved again keeps its node tree. Links that do not make a forest are refused.
void LinkRizIvozNodes(TRizIvozComputer& z) {
  const int32_t count = z.GetNodeCount();
  for (int32_t i = 0; i < count; ++i) {
    TRizIvozTreeNode* p = z.GetNode(i);
    for (auto [id, des] : {std::pair{p->des1Id, &p->des1}, std::pair{p->des2Id, &p->des2}}) {
      // -1 stands for no descendant on that side.
      if (id == -1) continue;
      // Refusing a node that already has a parent keeps each node to one parent at most. It also
      // catches a node naming the same descendant twice, as the first link has set anc by then.
      if (id < 0 || id >= count || id == i || z.GetNode(id)->anc)
        throw EKestError("Damaged session data: a RizIvoz node out of range");
      *des = z.GetNode(id);
      (*des)->anc = p;
    }
  }
  // The walk starts from the nodes without a parent. With one parent at most, no node is pushed
  // twice, so the loop ends.
  std::vector<TRizIvozTreeNode*> stack;
  for (int32_t i = 0; i < count; ++i)
    if (!z.GetNode(i)->anc) stack.push_back(z.GetNode(i));
  int32_t reached = 0;
  while (!stack.empty()) {
    TRizIvozTreeNode* p = stack.back();
    stack.pop_back();
    ++reached;
    for (TRizIvozTreeNode* d : {p->des1, p->des2})
      if (d) stack.push_back(d);
  }
  // Nodes in a cycle all have parents, so no walk gets to them. If node 0 names 1 and node 1 names
  // 0, the stack starts empty and 0 of 2 nodes are reached.
  if (reached != count) throw EKestError("Damaged session data: the RizIvoz nodes form a cycle");
}

// A consensus counts even when the box lists no trees. A null box holds none.
bool HoldsTrees(const TTreeBox* box) {
  return box && (box->NoOfTrees() > 0 || box->isConsensus());
}

std::unique_ptr<TTreeBox> ReadBox(TBinaryReader& r, uint8_t kind, int32_t v, ITreeCanvas* canvas) {
  auto box = std::make_unique<TTreeBox>(kind, canvas);
  if (!box->ReadFromFile(r, v)) throw EKestError("corrupt session file");
  return box;
}

}  // namespace

// Some checks, such as those on the parsimony sequences, run after bytes have gone out, so an
// exception can leave a partial stream behind that the caller has to discard.
void WriteTreeSession(std::ostream& out, TTreeSessionContent& c) {
  if (!c.OriBox) throw EKestError("Application Error: a tree session needs the original tree box");
  TBinaryWriter w(out);
  const int32_t n = c.OriBox->NoOfOTUs();
  const bool boot = HoldsTrees(c.BootBox.get());
  const bool matrix = !c.Distances.empty();
  // An empty vaduzaze box is no part of the session.
  const bool vaduzaze = HoldsTrees(c.VaduzazeBox.get());
  // Index 1 passes even without bootstrap trees, because the reader makes an empty bootstrap box
  // in that case and the index still finds one.
  if ((c.CurrentBox == 2 && !vaduzaze) || (c.CurrentBox == 3 && !c.LbsBox) || c.CurrentBox < 0 ||
      c.CurrentBox > 3)
    throw EKestError("Application Error: the current tree box is not part of the session");
  if (matrix && static_cast<int32_t>(c.Distances.size()) != n)
    throw EKestError("Application Error: the distance matrix does not match the taxa of the tree");
  w.WriteInt32(kTreeSessionMagic);
  w.WriteInt32(kTreeSessionVersion);
  w.WriteInt32(kTreeSessionPlatform);
  // The reader tests the same bits: bootstrap trees and an outgroup without a matrix give 1 + 4 =
  // 5.
  w.WriteInt32((boot ? 1 : 0) | (matrix ? 2 : 0) | (c.Outgroup.empty() ? 0 : 4));
  c.OriBox->WriteToFile(w);
  if (boot) c.BootBox->WriteToFile(w);
  // Only the part below the diagonal is written, so four taxa take 6 values. The reader mirrors
  // them.
  for (int32_t i = 1; i < n && matrix; ++i)
    for (int32_t j = 0; j < i; ++j)
      w.WriteDouble(c.Distances[static_cast<size_t>(i)][static_cast<size_t>(j)]);
  if (!c.Outgroup.empty()) {
    w.WriteInt32(static_cast<int32_t>(c.Outgroup.size()));
    for (int32_t t : c.Outgroup) w.WriteInt32(t);
  }
  // No count goes before the markers. The reader expects one for each taxon, so a missing one is
  // written as a default marker.
  for (int32_t i = 0; i < n; ++i) {
    const TNodeMarker m =
        i < static_cast<int32_t>(c.Markers.size()) ? c.Markers[static_cast<size_t>(i)] : TNodeMarker{};
    w.WriteByte(static_cast<uint8_t>(m.Shape));
    w.WriteInt32(static_cast<int32_t>(m.Color));
  }
  w.WriteInt32(c.CurrentBox);
  w.WriteBool(c.LbsBox != nullptr);
  if (c.LbsBox) c.LbsBox->WriteToFile(w);
  w.WriteInt32(vaduzaze ? 1 : 0);
  if (vaduzaze) c.VaduzazeBox->WriteToFile(w);
  w.WriteInt32(c.OriTreeIndex);
  w.WriteInt32(c.BootTreeIndex);
  // The layout has four numbers here. All get the same value, and the reader keeps the first and
  // skips three.
  for (int k = 0; k < 4; ++k) w.WriteInt32(c.Arrangement);
  w.WriteInt32(c.ParsimonyKind);
  if (c.ParsimonyKind == 1) {
    // The sequences belong to the taxa of the current box, which need not be the original one. The
    // reader sizes them by the same box.
    const TTreeBox* current = c.Box(c.CurrentBox);
    const size_t taxa = current ? static_cast<size_t>(current->NoOfOTUs()) : 0;
    const size_t width = static_cast<size_t>(c.ParsimonySites) * (c.ParsimonyDataKind == 20 ? 4 : 1);
    if (c.ParsimonySeqs.size() != taxa)
      throw EKestError("Application Error: one parsimony sequence per taxon is needed");
    w.WriteInt32(c.ParsimonySites);
    w.WriteInt32(c.ParsimonyDataKind);
    for (const std::string& s : c.ParsimonySeqs) {
      if (s.size() != width) throw EKestError("Application Error: a parsimony sequence of the wrong length");
      w.WriteBytes(s.data(), s.size());
    }
  }
  w.WriteInt32(c.Analysis ? 1 : 0);
  if (c.Analysis) {
    c.Analysis->WriteToSession(out, kTreeSessionVersion);
    const TTreePack* tp = c.Analysis->MyTreePack.get();
    const TDistPack* dp = c.Analysis->MyDistPack.get();
    w.WriteInt32(tp ? 1 : 0);
    if (tp) tp->WriteToFile(out);
    w.WriteInt32(dp ? 1 : 0);
    if (dp) dp->WriteToFile(out);
    // A number the reader takes and drops. The gamma value after it is there only with a distance
    // pack, a condition both sides must share.
    w.WriteInt32(0);
    if (dp) w.WriteDouble(dp->GammaParameter);
  }
  w.WriteInt32(c.Analyzer ? 1 : 0);
  if (c.Analyzer) c.Analyzer->WriteToFile(out, kTreeSessionVersion);
  // No flag goes before this block, and the reader expects it from version 702 on, so something
  // has to be written even without a computer.
  if (c.RizIvoz)
    c.RizIvoz->WriteToFile(w);
  else
    TRizIvozComputer().WriteToFile(w);
  if (!out) throw EKestError("Disk write failure while saving the tree session");
}

TSessionReadResult ReadTreeSession(std::istream& s, TTreeSessionContent& c, const std::string& dataFileName,
                                   ITreeCanvas* canvas) {
  TIn in(s);
  // A stream shorter than four bytes is reported as not a session, not as damaged.
  if (!in->Has(4) || in->ReadInt32() != kTreeSessionMagic) return TSessionReadResult::NotASession;
  const int32_t v = in->ReadInt32();
  // Stored before the version is judged, so that the caller can name the old release after TooOld.
  c.Version = v;
  if (v <= 603) return TSessionReadResult::TooOld;
  if (v > kTreeSessionVersion)
    throw EKestError(Format("This tree session file has version %d, newer than this program reads", v));
  c.WideFloats = false;
  if (v >= 1001) {
    const int32_t platform = in->ReadInt32();
    // Versions before 1001 store no platform number and count as narrow. The platform written
    // here, 1, gives wide.
    c.WideFloats = platform != 0 && platform != 2 && platform != 8;
  }
  const bool wide = c.WideFloats;
  const int32_t flags = in->ReadInt32();
  c.OriBox = ReadBox(*in, 0, v, canvas);
  const int32_t n = c.OriBox->NoOfOTUs();
  c.BootHasTrees = (flags & 1) != 0;
  // Made even without stored trees, so that a current box of 1 passes the check below.
  c.BootBox = c.BootHasTrees ? ReadBox(*in, 1, v, canvas) : std::make_unique<TTreeBox>(1, canvas);
  if (c.BootHasTrees && c.BootBox->NoOfOTUs() != n)
    throw EKestError("Damaged session data: the bootstrap trees have other taxa");
  if (flags & 2) {
    if (n < 2) throw EKestError("Damaged session data: a distance matrix without taxa");
    // Counted in 64 bits: 100000 taxa need 4,999,950,000 distances, more than an int32_t holds.
    // The check comes before the matrix is allocated.
    in->CheckCount(static_cast<int64_t>(n) * (n - 1) / 2, 8, "number of distances");
    c.Distances.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = 0; j < i; ++j)
        c.Distances[static_cast<size_t>(i)][static_cast<size_t>(j)] =
            c.Distances[static_cast<size_t>(j)][static_cast<size_t>(i)] = in->ReadDouble();
  }
  if (flags & 4) {
    const int32_t count = in->ReadInt32();
    if (count > n) throw EKestError(Format("Damaged session data: %d outgroup taxa of %d", count, n));
    in->CheckCount(count, 4, "number of outgroup taxa");
    for (int32_t k = 0; k < count; ++k) {
      const int32_t t = in->ReadInt32();
      if (t < 1 || t > n) throw EKestError(Format("Damaged session data: outgroup taxon %d of %d", t, n));
      c.Outgroup.push_back(t);
    }
  }
  // A marker takes one shape byte and four colour bytes.
  in->CheckCount(n, v >= 300 ? 5 : 1, "number of taxon markers");
  c.Markers.resize(static_cast<size_t>(n));
  for (TNodeMarker& m : c.Markers) {
    const uint8_t shape = in->ReadByte();
    if (shape > static_cast<uint8_t>(msFilledDiamond))
      throw EKestError(Format("Damaged session data: marker shape %d", shape));
    m.Shape = static_cast<TMarkerShape>(shape);
    m.Color = static_cast<TColor>(in->ReadInt32());
  }
  c.CurrentBox = in->ReadInt32();
  if (c.CurrentBox < 0 || c.CurrentBox > 3)
    throw EKestError(Format("Damaged session data: current box %d", c.CurrentBox));
  // The version test must stay first: in an older file ReadBool would eat a byte of the next
  // field.
  if (v >= 1201 && in->ReadBool()) {
    auto lbs = std::make_unique<TCustomVaduzazeBox>(nullptr, 4, canvas);
    try {
      lbs->ReadVaduzazeBox(*in, v, wide);
    } catch (const EKestError& e) {
      throw EKestError(std::string("Failed to read TCustomVaduzazeBox: ") + e.what());
    }
    c.LbsBox = std::move(lbs);
  }
  if (v >= 602 && in->ReadInt32() == 1) c.VaduzazeBox = ReadBox(*in, 2, v, canvas);
  // Can be tested only here, once the boxes behind indices 2 and 3 have had their turn.
  if (!c.Box(c.CurrentBox))
    throw EKestError(Format("Damaged session data: box %d is not there", c.CurrentBox));
  c.OriTreeIndex = in->ReadInt32();
  c.BootTreeIndex = in->ReadInt32();
  c.Arrangement = in->ReadInt32();
  for (int k = 0; k < 3; ++k) in->ReadInt32();
  c.ParsimonyKind = in->ReadInt32();
  if (c.ParsimonyKind == 1) {
    c.ParsimonySites = in->ReadInt32();
    c.ParsimonyDataKind = in->ReadInt32();
    if (c.ParsimonyDataKind != 4 && c.ParsimonyDataKind != 20)
      throw EKestError(Format("Damaged session data: parsimony data kind %d", c.ParsimonyDataKind));
    const int32_t taxa = c.Box(c.CurrentBox)->NoOfOTUs();
    const int64_t width = static_cast<int64_t>(c.ParsimonySites) * (c.ParsimonyDataKind == 20 ? 4 : 1);
    // Limiting the width to the bytes left keeps the product with the taxon count, formed next,
    // within 64 bits.
    if (c.ParsimonySites < 0 || (taxa > 0 && width > in->Remaining()))
      throw EKestError("Damaged session data: the parsimony sequences end early");
    in->CheckCount(static_cast<int64_t>(taxa) * width, 1, "number of parsimony bytes");
    c.ParsimonySeqs.assign(static_cast<size_t>(taxa), std::string(static_cast<size_t>(width), '\0'));
    for (std::string& q : c.ParsimonySeqs)
      if (!q.empty()) in->ReadBytes(q.data(), q.size());
  } else if (c.ParsimonyKind != 0 && c.ParsimonyKind != 2) {
    throw EKestError(Format("Damaged session data: parsimony kind %d", c.ParsimonyKind));
  }
  if (v >= 500 && in->ReadInt32() == 1) {
    auto info = std::make_unique<TAnalysisInfo>();
    info->DataFilename = dataFileName;
    info->ReadFromSession(s, v);
    in.Fresh();
    if (in->ReadInt32() == 1) {
      auto pack = std::make_unique<TTreePack>();
      if (!pack->ReadFromFile(s)) throw EKestError("Damaged session data: the tree options do not read");
      info->MyTreePack = std::move(pack);
      in.Fresh();
    }
    if (in->ReadInt32() == 1) {
      auto pack = std::make_unique<TDistPack>();
      if (!pack->ReadFromFile(s)) throw EKestError("Damaged session data: the distance options do not read");
      info->MyDistPack = std::move(pack);
      in.Fresh();
    }
    if (v >= 501) {
      in->ReadInt32();
      // Read only when a distance pack was there. Reading it regardless would shift everything
      // after it by eight bytes.
      if (info->MyDistPack) info->MyDistPack->GammaParameter = in->ReadDouble();
    }
    info->SessionVersion = v;
    c.Analysis = std::move(info);
  }
  if (v >= 600 && in->ReadInt32() == 1) {
    auto a = std::make_unique<TMLTreeAnalyzer>(nullptr, nullptr, nullptr);
    if (!a->ReadFromFile(s, v, wide, {}))
      throw EKestError("Damaged session data: the likelihood analyzer does not read");
    // The analyzer read from the stream itself, and the RizIvoz block below goes through this
    // reader again.
    in.Fresh();
    c.Analyzer = std::move(a);
  }
  // Files older than 702 get a fresh computer, so after Ok this member is set for every version.
  c.RizIvoz = std::make_unique<TRizIvozComputer>();
  if (v >= 702) {
    c.RizIvoz->ReadFromFile(*in, v, wide);
    LinkRizIvozNodes(*c.RizIvoz);
  }
  return TSessionReadResult::Ok;
}

}  // namespace kest
