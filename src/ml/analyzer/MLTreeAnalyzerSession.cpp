// The analyzer's block in tree sessions: its settings, the RizIvoz node values, the sequences, the model, the
// ML and initial trees, the sample times and the log likelihood.
#include <istream>
#include <ostream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"

namespace kest {

namespace {

// Saves an analyzer as one sequential binary block and rebuilds it from such a block. WriteToFile
// and ReadFromFile must visit the same fields in the same order, because the block has no tags or
// offsets to recover by. Both ask a TLayout which optional parts exist, so a change of layout
// belongs there and in both methods. The reader also rebuilds the ML tree from the loaded
// sequences, tree and model, then replaces the analyzer's members.
constexpr int32_t kNodeValues = 7;

// Which parts a layout holds.
struct TLayout {
  int32_t Session, Data;
  bool Rooted() const { return Session > 1004; }
  bool SiteCount() const { return Session >= 1207; }
  bool Nodes() const { return Session >= 602; }
  bool NodeBounds() const { return Data >= 3; }
  bool InitTreeSE() const { return Session >= 608; }
  bool SampleTimes() const { return Data >= 2; }
  bool LogLikelihood() const { return Session >= 605; }
};

}  // namespace

void TMLTreeAnalyzer::WriteToFile(std::ostream& F, int32_t SessionVersion) const {
  if (!Model) throw EKestError("An analysis without a substitution model cannot be saved");
  const TTreeData* tree = InitTree.get();
  // Declared outside the branch because tree may point to it until the tree is written below. The
  // ML tree takes precedence; InitTree is the main tree only when there is no ML tree.
  TTreeData mlTree(NoOfSeqs(), true, true, false);
  if (MLTree) {
    MLTree->GetTreeData(mlTree);
    tree = &mlTree;
  }
  if (!tree) throw EKestError("An analysis without a tree cannot be saved");
  const TLayout layout{SessionVersion, DataVersion};
  TBinaryWriter w(F);
  w.WriteInt32(DataVersion);
  if (layout.Rooted()) w.WriteBool(IsRooted);
  if (layout.SiteCount()) w.WriteBool(UseSiteCount);
  w.WriteInt32(NoOfGammaCats);
  w.WriteInt32(SearchLevel);
  // This zero and the real zero below hold places in the layout; the reader consumes both and
  // drops them.
  w.WriteInt32(0);
  w.WriteBool(OptimizeClockTree);
  w.WriteInt32(RizIvozReserved);
  w.WriteInt32(RizIvozResult);
  w.WriteExtended(0);
  if (layout.Nodes()) {
    const int32_t n = static_cast<int32_t>(RizIvozNodeValues.size());
    w.WriteInt32(n);
    for (const auto& node : RizIvozNodeValues)
      for (int32_t k = 0; k < (layout.NodeBounds() ? kNodeValues : 4); ++k)
        w.WriteExtended(node[static_cast<size_t>(k)]);
  }
  // The site count is that of the stored sequences (NoOfSites may stand for another count).
  const int32_t sites = NoOfSeqs() > 0 ? static_cast<int32_t>((*Seqs)[0].size()) : 0;
  w.WriteInt32(NoOfSeqs());
  w.WriteInt32(sites);
  for (int32_t i = 0; i < NoOfSeqs(); ++i) {
    // The length is stored once for all sequences and the reader cuts the characters by it, so
    // unequal lengths cannot be represented.
    if (static_cast<int32_t>((*Seqs)[i].size()) != sites)
      throw EKestError("The sequences of the analysis differ in length");
    w.WriteBytes((*Seqs)[i].data(), static_cast<size_t>(sites));
  }
  w.WriteInt32(SessionModelType(*Model));
  Model->WriteToFile(F);
  tree->WriteToFile(w, SessionVersion);
  w.WriteInt32(InitTree ? 1 : 0);
  if (InitTree) {
    if (layout.InitTreeSE()) {
      w.WriteBool(InitTree->isSE());
      InitTree->WriteToFile(w, SessionVersion);
    } else {
      // Before the flag was kept, the reader took the flags of the ML tree.
      TTreeData shaped(NoOfSeqs(), true, true, false);
      // The flags are forced on a copy, after the assignment, so the written shape matches what
      // the reader assumes and InitTree keeps its own flags.
      shaped.Assign(*InitTree);
      shaped.SetIsBLen(true);
      shaped.SetIsSE(true);
      shaped.WriteToFile(w, SessionVersion);
    }
  }
  if (layout.SampleTimes()) {
    w.WriteInt32(static_cast<int32_t>(SampleTimes.size()));
    for (Extended t : SampleTimes) w.WriteExtended(t);
  }
  if (layout.LogLikelihood()) w.WriteExtended(GetLogLikelihood());
  for (Extended x : RizIvozScale) w.WriteExtended(x);
  // Flushing first lets errors from buffered output show up in the check that follows.
  F.flush();
  if (!F) throw EKestError("Unable to write the session data");
}

bool TMLTreeAnalyzer::ReadFromFile(std::istream& F, int32_t SessionVersion, bool ExtendedFloats,
                                   const std::vector<bool>& OutgroupFlags) {
  // The stored size of one real, used to check counts against the data: a node of seven values
  // takes 70 bytes with extended floats and 56 without.
  const int64_t realBytes = ExtendedFloats ? 10 : 8;
  // Everything is read into locals and taken over at the end: a damaged block changes nothing.
  TBinaryReader r(F);
  TLayout layout{SessionVersion, r.ReadInt32()};
  // A flag that the layout lacks keeps the analyzer's present value.
  const bool isRooted = layout.Rooted() ? r.ReadBool() : IsRooted;
  const bool useSiteCount = layout.SiteCount() ? r.ReadBool() : UseSiteCount;
  const int32_t gammaCats = r.ReadInt32();
  const int32_t searchLevel = r.ReadInt32();
  r.ReadInt32();
  const bool clockTree = r.ReadBool();
  const int32_t rizReserved = r.ReadInt32();
  const int32_t rizResult = r.ReadInt32();
  r.ReadReal(ExtendedFloats);
  std::vector<std::array<Extended, 7>> nodes;
  if (layout.Nodes()) {
    const int32_t n = r.ReadInt32();
    // From session version 701 a count of zero or less simply means no nodes; earlier versions
    // pass every count through the check.
    if (SessionVersion < 701 || n > 0) {
      const int32_t values = layout.NodeBounds() ? kNodeValues : 4;
      r.CheckCount(n, values * realBytes, "number of RizIvoz nodes");
      // Zero filling matters for nodes of four values, whose last three entries are never read.
      nodes.assign(static_cast<size_t>(n), std::array<Extended, 7>{});
      for (auto& node : nodes)
        for (int32_t k = 0; k < values; ++k) node[static_cast<size_t>(k)] = r.ReadReal(ExtendedFloats);
    }
  }
  const int32_t noOfSeqs = r.ReadInt32();
  const int32_t noOfSites = r.ReadInt32();
  if (noOfSeqs < 2 || noOfSites < 1)
    throw EKestError("Damaged session data: an analysis of " + std::to_string(noOfSeqs) + " sequences of " +
                     std::to_string(noOfSites) + " sites");
  // The product is formed in 64 bits: 100000 sequences of 50000 sites make 5000000000 characters,
  // more than an int32_t holds. The check comes before the strings are allocated.
  r.CheckCount(static_cast<int64_t>(noOfSeqs) * noOfSites, 1, "number of sequence characters");
  auto seqs = std::make_unique<TStringList>();
  for (int32_t i = 0; i < noOfSeqs; ++i) {
    std::string s(static_cast<size_t>(noOfSites), '\0');
    r.ReadBytes(s.data(), s.size());
    seqs->Add(std::move(s));
  }
  std::unique_ptr<TGammaRateVariationModel> model = NewSessionModel(r.ReadInt32());
  if (!model) throw EKestError("failed to read model type");
  // The block is read twice: the sequence summary that the block does not hold comes from the sequences,
  // then the saved parameters go back over the estimates.
  const auto modelStart = F.tellg();
  if (!model->ReadFromFile(F, ExtendedFloats)) throw EKestError("failed to read ML model data");
  model->InitParamsFromSeqs(*seqs);
  // The state bits left by the first pass are cleared because seekg does not move a stream whose
  // fail bit is set.
  F.clear();
  F.seekg(modelStart);
  if (!model->ReadFromFile(F, ExtendedFloats)) throw EKestError("failed to read ML model data");
  model->ParamsReady = true;
  // The model read the stream on its own: a new reader counts what remains.
  TBinaryReader t(F);
  auto tree = std::make_unique<TTreeData>(noOfSeqs, true, true, false);
  tree->ReadFromFile(t, SessionVersion);
  // Set after the tree is read, so these flags have the last word. Surplus flags are ignored, and
  // sequences beyond a short list keep what the tree has.
  for (size_t i = 0; i < OutgroupFlags.size() && i < static_cast<size_t>(noOfSeqs); ++i)
    tree->SetIsOutgroupMember(static_cast<int32_t>(i), OutgroupFlags[i]);
  std::unique_ptr<TTreeData> initTree;
  const int32_t hasInitTree = t.ReadInt32();
  if (hasInitTree == 1) {
    const bool isSE = layout.InitTreeSE() ? t.ReadBool() : true;
    initTree = std::make_unique<TTreeData>(noOfSeqs, true, isSE, false);
    initTree->ReadFromFile(t, SessionVersion);
  } else if (hasInitTree != 0) {
    throw EKestError("Damaged session data: the initial-tree flag " + std::to_string(hasInitTree));
  }
  std::vector<Extended> sampleTimes;
  if (layout.SampleTimes()) {
    const int32_t m = t.ReadInt32();
    // Sample times are either absent altogether or given once per sequence.
    if (m != 0 && m != noOfSeqs)
      throw EKestError("Damaged session data: " + std::to_string(m) + " sample times for " +
                       std::to_string(noOfSeqs) + " sequences");
    t.CheckCount(m, realBytes, "number of sample times");
    sampleTimes.resize(static_cast<size_t>(m));
    for (Extended& time : sampleTimes) time = t.ReadReal(ExtendedFloats);
  }
  const bool hasLogLikelihood = layout.LogLikelihood();
  const Extended logLikelihood = hasLogLikelihood ? t.ReadReal(ExtendedFloats) : 0.0;
  std::array<Extended, 4> scale{};
  for (Extended& x : scale) x = t.ReadReal(ExtendedFloats);

  // Built from the locals while a failure can still leave the members alone. Moving the
  // unique_ptrs later does not move the objects they own, so references to the sequences or model
  // would stay valid.
  auto mlTree = std::make_unique<TMLTree>(*seqs, *tree, *model, isRooted);
  mlTree->SetNoOfThreads(NoOfThreads);
  mlTree->Initialize(false, true);
  // The saved value goes in after Initialize, so it replaces whatever that call left.
  if (hasLogLikelihood) mlTree->SetLogLikelihood(logLikelihood);

  // The old ML tree is destroyed before the sequences and model are replaced, so it cannot outlive
  // objects it may refer to.
  MLTree.reset();
  // Keeping the block's data version makes a later save use the same data layout.
  DataVersion = layout.Data;
  IsRooted = isRooted;
  UseSiteCount = useSiteCount;
  NoOfGammaCats = gammaCats;
  SearchLevel = searchLevel;
  OptimizeClockTree = clockTree;
  RizIvozReserved = rizReserved;
  RizIvozResult = rizResult;
  RizIvozNodeValues = std::move(nodes);
  Seqs = std::move(seqs);
  Model = std::move(model);
  InitTree = std::move(initTree);
  SampleTimes = std::move(sampleTimes);
  RizIvozScale = scale;
  MLTree = std::move(mlTree);
  return true;
}

}  // namespace kest
