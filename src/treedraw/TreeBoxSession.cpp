// The tree box's section of tree session files. One field list serves both directions: writing fills a
// plain record from the box and writes it; reading reads the whole record, checks it, and only then
// replaces the box's content, so a damaged file leaves the box as it was.
#include <cmath>
#include <sstream>

#include "core/BinaryStream.h"
#include "core/DrawingStyles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "tree/TreeProcs.h"
#include "treedraw/TreeBox.h"

namespace kest {

namespace {

// Longest text, in bytes, that a session file may hold here. TReader::Str refuses more, and
// WriteToFile checks its texts against the same limit, so the two must change together.
constexpr int32_t kMaxText = 4095;
// The smallest attribute record (its fixed fields), for checking counts against the bytes left.
constexpr int64_t kMinAttribBytes = 40;

// ReadFromFile turns nearly every EKestError raised while reading into this one, so the user sees
// a single message whichever check failed.
[[noreturn]] void Corrupt() {
  throw EKestError("corrupt session file");
}

// Plain copy of the section, passed through Fields in both directions. A field that an older file
// lacks is skipped on reading and keeps the default given here, so the defaults are part of the
// file's meaning. While writing, the unique_ptrs only borrow objects that the box still owns; see
// TRelease in WriteToFile.
struct TBoxSection {
  int32_t NoOfTrees = 0, NoOfOTUs = 0;
  std::unique_ptr<TTreeList> List;
  // 0 when there is no consensus tree, otherwise 1, plus 2 if it has branch lengths, plus 4 if it
  // has standard errors. A tree with lengths but no errors gives 3.
  int32_t ConsensusFlags = 0;
  std::unique_ptr<TTreeData> Consensus;
  bool ConsensusHasValue = false, ConsensusHasValue2 = false;
  int32_t TreeIndex = 0;
  // One byte per tree, NoOfTrees + 1 in all: entry 0 belongs to the consensus tree and entry j to
  // tree j of the list.
  std::vector<uint8_t> LayoutDone, DataReady;
  int32_t FreqDecimals = 0, ValueDecimals = 0, Value2Decimals = 0, BLenDecimals = 0, CondenseValue = 50,
          ConsensusValue = 50;
  double BLenScale = 0;
  int32_t TreeWidth = 0, TopologyWidth = 0, PixelsPerOTU = 0, PixelsPerGroupMember = 0, Radius = 0,
          StartAngle = 0, CenterMargin = 0, StatsCutoff = 0;
  uint8_t StatsPosition = 0;
  int32_t StatsOffsetX = 0, StatsOffsetY = 0;
  double BLenCutoff = 0;
  uint8_t BLenPosition = 0;
  double ScaleTick = 0, ScaleTickStep = 0, TimeTick = 0, TimeTickStep = 0, TimeFactor = 0, LatestTime = 0;
  std::string ScaleText, ScaleCaption, TimeText, TimeScaleCaption;
  bool IsCondensed = false, HeightsAreTimes = false, TopologyOnly = false, HorzTaxonName = false,
       AlignCaption = false, ShowNames = true, ShowMarker = true, ShowBLen = false, ShowStats = false,
       ShowScale = true, ShowTimeScale = true, ShowSamplingTimeScale = false;
  uint8_t TreeStyle = 0, BranchStyle = 0;
  int32_t ParkedCondenseValue = 50;
  int32_t Attribs = 1;  // A: 1 + the subtree attributes of every tree
  int32_t SectionVersion = TTreeBox::kSectionVersion;
  bool ShowRoot = true;
  TTreePen OldBranchPen, BranchPen;
  TTreeFont OTUFont;
  TTreeBrush BranchBrush;
  // Pairs of tree number and attribute, flattened over all trees; number 0 is the consensus tree.
  std::vector<std::pair<int32_t, std::unique_ptr<TNodeAttrib>>> Subtree;
  std::vector<std::vector<std::unique_ptr<TNodeAttrib>>> Autos;
  int32_t FlagRows = 3;
  std::vector<std::vector<uint8_t>> AutoFlags;
  // One entry per OTU: an index into Groups, or -1.
  std::vector<int32_t> GroupIndex;
  std::vector<std::unique_ptr<TNodeAttrib>> Groups;
  bool UseSubtreeAttribs = true, UseGroupAttribs = false;
  TTreePen ScalePen;
  TTreeFont StatsFont, ScaleFont, CharStateFont;
  bool IsLinearized = false, IsTimes = false;
  double FocusedTime = 0;
  std::vector<int32_t> Calibrated;
  bool HasTimeFactor = false;
  double TimeFactor2 = 0;
  bool IsRelativeTime = false, ShowDivergenceTimes = false;
  uint8_t TimesPosition = 0;
  int32_t TimesOffsetX = 0, TimesOffsetY = 0, DivTimeDecimals = 1;
  TTreeFont TimesFont, BLenFont;
  bool SamplingTimeMode = false, ShowHeightErrBar = false, IsGeneDups = false, ShowGeneDupMarkers = false,
       ShowSpeciationMarkers = false, HasGeneDups = false, HasSpeciations = false;
};

// Writing side of the field list. TWriter and TReader must offer the same method names and
// parameters because Fields is compiled against both; limits and sizes that only a reader needs
// are ignored here.
class TWriter {
 public:
  static constexpr bool Reading = false;
  TWriter(TBinaryWriter& w, int32_t session) : W(w), Session(session) {}
  void I32(int32_t& v) { W.WriteInt32(v); }
  void U8(uint8_t& v) { W.WriteByte(v); }
  void Bool(bool& v) { W.WriteBool(v); }
  void F64(double& v) { W.WriteDouble(v); }
  void Str(std::string& s) { W.WriteString(s); }
  // Styles take four bytes from session 703 on and a single byte before. ReadStyle is given the
  // same session number on the other side.
  void Style(int32_t v) { Session >= 703 ? W.WriteInt32(v) : W.WriteByte(static_cast<uint8_t>(v)); }
  void Pen(TTreePen& p) {
    W.WriteInt32(static_cast<int32_t>(p.Color));
    W.WriteInt32(p.Width);
    Style(p.Style);
  }
  void Font(TTreeFont& f) {
    W.WriteString(f.Name);
    W.WriteInt32(static_cast<int32_t>(f.Color));
    W.WriteInt32(f.Size);
    Style(f.Style);
  }
  void Brush(TTreeBrush& b) {
    W.WriteInt32(static_cast<int32_t>(b.Color));
    Style(b.Style);
  }
  // No length is written. The reader works it out from counts it already has, so the vector must
  // hold exactly as many bytes as Fields passes as the second argument.
  void Bytes(std::vector<uint8_t>& v, int64_t) {
    if (!v.empty()) W.WriteBytes(v.data(), v.size());
  }
  void Count(int32_t& n, int64_t, int64_t) { W.WriteInt32(n); }
  void List(std::unique_ptr<TTreeList>& l) { l->WriteToFile(W); }
  void Tree(std::unique_ptr<TTreeData>& t, int32_t, int32_t) { t->WriteToFile(W); }
  void Attrib(std::unique_ptr<TNodeAttrib>& a, int32_t) { a->WriteToStream(W); }
  TBinaryWriter& W;
  int32_t Session;
};

// Reading side of the field list. Lengths and counts are checked against the bytes left before
// memory is taken for them, so a damaged number ends in Corrupt and not in a huge allocation.
class TReader {
 public:
  static constexpr bool Reading = true;
  TReader(TBinaryReader& r, int32_t session) : R(r), Session(session) {}
  void I32(int32_t& v) { v = R.ReadInt32(); }
  void U8(uint8_t& v) { v = R.ReadByte(); }
  void Bool(bool& v) { v = R.ReadBool(); }
  void F64(double& v) { v = R.ReadDouble(); }
  // A length of zero or less gives an empty text. The length is tested against kMaxText and
  // against the bytes left before the string is resized.
  void Str(std::string& s) {
    const int32_t n = R.ReadInt32();
    if (n > kMaxText) Corrupt();
    s.clear();
    if (n < 1) return;
    if (!R.Has(n)) Corrupt();
    s.resize(static_cast<size_t>(n));
    R.ReadBytes(s.data(), s.size());
  }
  int32_t Style() { return ReadStyle(R, Session); }
  void Pen(TTreePen& p) { ReadPen(R, p, Session); }
  void Font(TTreeFont& f) { ReadFont(R, f, Session); }
  void Brush(TTreeBrush& b) {
    b.Color = static_cast<TColor>(R.ReadInt32());
    b.Style = IntToBrushStyle(Style());
  }
  void Bytes(std::vector<uint8_t>& v, int64_t n) {
    if (n < 0 || !R.Has(n)) Corrupt();
    v.resize(static_cast<size_t>(n));
    if (n > 0) R.ReadBytes(v.data(), v.size());
  }
  // A count read from the file: at most limit, and its elements fit in the bytes left.
  void Count(int32_t& n, int64_t elementBytes, int64_t limit) {
    // The product is taken in 64 bits, so a large count cannot wrap round and pass. With 40-byte
    // elements a count of 3 needs 120 bytes left in the file.
    n = R.ReadInt32();
    if (n < 0 || n > limit || !R.Has(static_cast<int64_t>(n) * elementBytes)) Corrupt();
  }
  void List(std::unique_ptr<TTreeList>& l) {
    l = std::make_unique<TTreeList>();
    l->ReadFromFile(R, Session);
  }
  // The tree is built from the flags before its data is read: bit 2 asks for branch lengths and
  // bit 4 for standard errors, as WriteToFile sets them.
  void Tree(std::unique_ptr<TTreeData>& t, int32_t n, int32_t flags) {
    t = std::make_unique<TTreeData>(n, (flags & 2) != 0, (flags & 4) != 0, true);
    t->ReadFromFile(R, Session);
  }
  // Two versions are passed on: sv is the version of this section and Session that of the whole
  // file.
  void Attrib(std::unique_ptr<TNodeAttrib>& a, int32_t sv) {
    a = std::make_unique<TNodeAttrib>();
    a->ReadFromStream(R, sv, Session);
  }
  TBinaryReader& R;
  int32_t Session;
};

// The order of the calls is the file format, so a field may be added only behind a version test
// and never moved. Two numbers steer it: session, known from the start, and the section version,
// read part way through. Checks run only when reading, each before the value is used for a size or
// an index.
template <class A>
void Fields(A& a, TBoxSection& s) {
  constexpr bool reading = A::Reading;
  const int32_t session = a.Session;
  a.I32(s.NoOfTrees);
  a.I32(s.NoOfOTUs);
  // The upper bound also keeps later sums such as 2 * NoOfOTUs - 1 and NoOfTrees + 1 well inside
  // 32 bits.
  if (reading && (s.NoOfTrees < 0 || s.NoOfOTUs < 0 || s.NoOfTrees > (1 << 24) || s.NoOfOTUs > (1 << 24)))
    Corrupt();
  a.List(s.List);
  // The list carries its own counts, which must agree with the two above. An empty list is not
  // asked for its number of OTUs, since a section may hold a consensus tree alone.
  if (reading &&
      (s.List->GetCount() != s.NoOfTrees || (s.NoOfTrees > 0 && s.List->GetNoOfOTUs() != s.NoOfOTUs)))
    Corrupt();
  a.I32(s.ConsensusFlags);
  // Any value but 0 means that a consensus tree follows.
  if (s.ConsensusFlags != 0) {
    if (reading && s.NoOfOTUs < 2) Corrupt();
    a.Tree(s.Consensus, s.NoOfOTUs, s.ConsensusFlags);
    a.Bool(s.ConsensusHasValue);
    a.Bool(s.ConsensusHasValue2);
  }
  a.I32(s.TreeIndex);
  // 0 selects the consensus tree, which must then exist; 1 to NoOfTrees select a tree of the list.
  // With 5 trees, 5 is accepted and 6 is refused.
  if (reading && (s.TreeIndex < 0 || s.TreeIndex > s.NoOfTrees || (s.TreeIndex == 0 && !s.Consensus)))
    Corrupt();
  a.Bytes(s.LayoutDone, s.NoOfTrees + 1);
  a.Bytes(s.DataReady, s.NoOfTrees + 1);
  for (int32_t* v : {&s.FreqDecimals, &s.ValueDecimals, &s.Value2Decimals, &s.BLenDecimals, &s.CondenseValue,
                     &s.ConsensusValue})
    a.I32(*v);
  a.F64(s.BLenScale);
  for (int32_t* v : {&s.TreeWidth, &s.TopologyWidth, &s.PixelsPerOTU, &s.PixelsPerGroupMember, &s.Radius,
                     &s.StartAngle, &s.CenterMargin, &s.StatsCutoff})
    a.I32(*v);
  a.U8(s.StatsPosition);
  a.I32(s.StatsOffsetX);
  a.I32(s.StatsOffsetY);
  // Three unused doubles keep their place in the layout: written as 0, read and dropped.
  for (int i = 0; i < 3; ++i) {
    double reserved = 0;
    a.F64(reserved);
  }
  a.F64(s.BLenCutoff);
  a.U8(s.BLenPosition);
  for (double* v :
       {&s.ScaleTick, &s.ScaleTickStep, &s.TimeTick, &s.TimeTickStep, &s.TimeFactor, &s.LatestTime})
    a.F64(*v);
  for (std::string* v : {&s.ScaleText, &s.ScaleCaption, &s.TimeText, &s.TimeScaleCaption}) a.Str(*v);
  a.U8(s.TreeStyle);
  a.U8(s.BranchStyle);
  for (bool* v :
       {&s.IsCondensed, &s.HeightsAreTimes, &s.TopologyOnly, &s.HorzTaxonName, &s.AlignCaption, &s.ShowNames,
        &s.ShowMarker, &s.ShowBLen, &s.ShowStats, &s.ShowScale, &s.ShowTimeScale, &s.ShowSamplingTimeScale})
    a.Bool(*v);
  a.I32(s.ParkedCondenseValue);
  // The attribute count is stored twice, here and again after the section version. The writer puts
  // the same number in both places; the reader cannot choose between them until it knows the
  // version.
  int32_t first = s.Attribs;
  a.I32(first);
  for (int i = 0; i < 5; ++i) {
    int32_t reserved = 0;
    a.I32(reserved);
  }
  // All fields above this one have the same layout in every section version, because the version
  // is known only from here on.
  a.I32(s.SectionVersion);
  const int32_t sv = s.SectionVersion;
  int32_t again = s.Attribs;
  a.I32(again);
  // The second count holds from section version 1 on; a file of version 0 uses the first.
  if (reading) s.Attribs = sv >= 1 ? again : first;
  a.Bool(s.ShowRoot);
  uint8_t reserved = 0;
  a.U8(reserved);
  // Read only to get past it: WriteToFile stores the branch pen in both places and ReadFromFile
  // takes the second.
  a.Pen(s.OldBranchPen);
  a.Pen(s.BranchPen);
  a.Font(s.OTUFont);
  a.Brush(s.BranchBrush);
  // This must be if constexpr: TWriter has no member R, so an ordinary if would not compile for
  // it.
  if constexpr (reading) {
    // The stored number is one more than the entries that follow, so 1 means none. Each entry
    // needs at least 44 bytes, 4 for the tree number and 40 for the attribute: a stored 3 asks for
    // 88 bytes left.
    if (s.Attribs < 1 || !a.R.Has((s.Attribs - 1) * (4 + kMinAttribBytes))) Corrupt();
    s.Subtree.resize(static_cast<size_t>(s.Attribs - 1));
  }
  for (auto& [tree, attrib] : s.Subtree) {
    a.I32(tree);
    // The number later indexes the box's per-tree lists, so it must lie between 0 and NoOfTrees.
    if (reading && (tree < 0 || tree > s.NoOfTrees)) Corrupt();
    a.Attrib(attrib, sv);
  }
  // Files of earlier sessions have neither the automatic attributes nor the flag rows; both
  // vectors then stay empty and ReadFromFile copies nothing.
  if (session >= 1007) {
    int32_t lists = static_cast<int32_t>(s.Autos.size());
    // Every list takes at least the 4 bytes of its own count, which bounds the number of lists
    // before they are allocated.
    a.Count(lists, 4, s.NoOfTrees + 1);
    if (reading) s.Autos.resize(static_cast<size_t>(lists));
    for (auto& list : s.Autos) {
      int32_t count = static_cast<int32_t>(list.size());
      a.Count(count, kMinAttribBytes, 1 << 24);
      if (reading) list.resize(static_cast<size_t>(count));
      for (auto& attrib : list) a.Attrib(attrib, sv);
    }
    // The flags form a table of up to three rows with one byte per tree and one for the consensus.
    // With 3 rows and 5 trees the second Count makes sure that 18 bytes are left.
    int32_t rows = s.FlagRows, width = s.NoOfTrees + 1;
    a.Count(rows, 0, 3);
    a.Count(width, rows, s.NoOfTrees + 1);
    s.FlagRows = rows;
    if (reading) s.AutoFlags.resize(static_cast<size_t>(rows));
    // When writing, a row goes out with its own size and not with width, so each vector of flags
    // must hold NoOfTrees + 1 entries.
    for (auto& row : s.AutoFlags) a.Bytes(row, width);
  }
  if (sv >= 6) {
    // No count is stored for the group indices; there is one for each OTU. The space is checked
    // before the vector is sized.
    if constexpr (reading) {
      if (!a.R.Has(static_cast<int64_t>(s.NoOfOTUs) * 4)) Corrupt();
      s.GroupIndex.resize(static_cast<size_t>(s.NoOfOTUs));
    }
    for (int32_t& g : s.GroupIndex) a.I32(g);
    int32_t groups = static_cast<int32_t>(s.Groups.size());
    a.Count(groups, kMinAttribBytes, 1 << 24);
    if (reading) s.Groups.resize(static_cast<size_t>(groups));
    for (auto& attrib : s.Groups) a.Attrib(attrib, sv);
    // The indices come before the groups in the file, so they can be checked only now. With 2
    // groups the values -1, 0 and 1 are accepted.
    if (reading)
      for (int32_t g : s.GroupIndex)
        if (g < -1 || g >= groups) Corrupt();
  }
  if (sv >= 8) {
    a.Bool(s.UseSubtreeAttribs);
    a.Bool(s.UseGroupAttribs);
  }
  a.Pen(s.ScalePen);
  a.Font(s.StatsFont);
  a.Font(s.ScaleFont);
  a.Font(s.CharStateFont);
  if (sv >= 2) a.Bool(s.IsLinearized);
  if (sv >= 13) {
    a.Bool(s.IsTimes);
    a.F64(s.FocusedTime);
    int32_t k = static_cast<int32_t>(s.Calibrated.size());
    // The limit is one entry for each of the 2n - 1 nodes and one more. With 10 OTUs there may be
    // 20 entries, each with a value from -1 to 19.
    a.Count(k, 4, std::max(0, 2 * s.NoOfOTUs - 1) + 1);
    if (reading) s.Calibrated.resize(static_cast<size_t>(k));
    for (int32_t& c : s.Calibrated) {
      a.I32(c);
      if (reading && (c < -1 || c > 2 * s.NoOfOTUs - 1)) Corrupt();
    }
    a.Bool(s.HasTimeFactor);
    // The factor is in the file only if the flag just before it is set, so the flag must be read
    // first.
    if (s.HasTimeFactor) a.F64(s.TimeFactor2);
    a.Bool(s.IsRelativeTime);
    a.Bool(s.ShowDivergenceTimes);
    a.U8(s.TimesPosition);
    a.I32(s.TimesOffsetX);
    a.I32(s.TimesOffsetY);
    a.I32(s.DivTimeDecimals);
    a.Font(s.TimesFont);
    // This one field depends on the session and not on the section version, although it stands in
    // the middle of the version 13 block. Reading it for an older session would shift all that
    // follows.
    if (session >= 1003) a.Bool(s.SamplingTimeMode);
    a.Font(s.BLenFont);
    a.Bool(s.ShowHeightErrBar);
  }
  if (sv >= 15)
    for (bool* v :
         {&s.IsGeneDups, &s.ShowGeneDupMarkers, &s.ShowSpeciationMarkers, &s.HasGeneDups, &s.HasSpeciations})
      a.Bool(*v);
}

// Tells whether the node links make one binary tree. Tips are 0 to n - 1 and inner node k has
// index n + k, so there are 2n - 1 nodes. A tree of 0 or 1 tips has no links to check.
bool FormsTree(const TTreeData& t) {
  const int n = t.NoOfOTUs();
  if (n < 2) return n >= 0;
  std::vector<int> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int k = 0; k < n - 1; ++k) {
    const TNodeInfo p = t.GetNode(k);
    for (int d : {p.des1, p.des2}) {
      // Refuses a child out of range, a node that is its own child and a node that already has a
      // parent. The range test comes first because d is used as an index in the last one.
      if (d < 0 || d >= 2 * n - 1 || d == n + k || parent[static_cast<size_t>(d)] >= 0) return false;
      parent[static_cast<size_t>(d)] = n + k;
    }
  }
  // The n - 1 inner nodes give 2n - 2 different children, so exactly one node is left without a
  // parent. It must be an inner node, hence the loop starts at n.
  int roots = 0;
  for (int v = n; v < 2 * n - 1; ++v) roots += parent[static_cast<size_t>(v)] < 0;
  if (roots != 1) return false;
  // Every node climbs to the root within 2n steps (no cycle).
  for (int v = 0; v < 2 * n - 1; ++v) {
    // One root does not rule out a loop beside it. With 4 tips, let 6 have children 0 and 1, 4
    // have 5 and 2, and 5 have 4 and 3: node 6 is the only root, yet climbing from tip 2 goes
    // round between 4 and 5 until the step limit stops it.
    int q = v, steps = 0;
    while (parent[static_cast<size_t>(q)] >= 0 && steps++ < 2 * n) q = parent[static_cast<size_t>(q)];
    if (steps >= 2 * n) return false;
  }
  return true;
}

// The text as a number written with the point, trying the separators a file of another locale may hold.
std::string AsNumberText(const std::string& text) {
  if (text.empty()) return text;
  // The order decides how a text is understood. First it is taken as it stands, then with commas
  // as points, then with commas dropped, then with points dropped. If only the point is accepted,
  // "0,5" succeeds on the second try as 0.5 and "1,234.5" on the third as 1234.5.
  const std::string tries[] = {text, StringReplace(text, ",", ".", rfReplaceAll),
                               StringReplace(text, ",", "", rfReplaceAll),
                               StringReplace(text, ".", "", rfReplaceAll)};
  for (const std::string& t : tries) {
    Extended x = 0;
    // A text that is already a number is returned unchanged, so its digits are not formatted anew.
    if (TryStrToFloat(t, x)) return t == text ? text : FloatToStr(x);
  }
  throw EKestError(Format("Unable to interpret \"%s\" as a floating-point number.", text));
}

}  // namespace

// Fills the record from the box, passes it through Fields into a memory buffer and copies that to
// the stream in one piece. Without a tree list it writes nothing at all.
void TTreeBox::WriteToFile(TBinaryWriter& out, int32_t sessionVersion) {
  if (!FTreeList) return;
  // The tree data is brought up to date before the record borrows the trees and copies the flags
  // below.
  StoreTreeData();
  if (FSource == "PartitionList")
    for (int j = 1; j <= FNoOfTrees; ++j) CompleteTreeData(j);
  if (FConsensusTree) CompleteTreeData(0);
  TBoxSection s;
  s.NoOfTrees = FNoOfTrees;
  s.NoOfOTUs = NoOfOTUs();
  // From here the record and the box both hold the same list. Nothing may throw before the guard
  // below exists.
  s.List.reset(FTreeList.get());
  // Gives the borrowed pointers up again. It is declared after s and so destroyed before it, on a
  // normal return as well as on an exception; without it the record would delete the box's own
  // trees and attributes.
  struct TRelease {
    TBoxSection& s;
    TTreeBox& box;
    // Every kind of pointer that the record borrows needs its line here, so a new one in
    // TBoxSection must be added too.
    ~TRelease() {
      (void)s.List.release();
      (void)s.Consensus.release();
      for (auto& [tree, a] : s.Subtree) (void)a.release();
      for (auto& list : s.Autos)
        for (auto& a : list) (void)a.release();
      for (auto& a : s.Groups) (void)a.release();
    }
  } release{s, *this};
  if (FConsensusTree) {
    s.ConsensusFlags = 1 | (FConsensusTree->isBLen() ? 2 : 0) | (FConsensusTree->isSE() ? 4 : 0);
    s.Consensus.reset(FConsensusTree.get());
    s.ConsensusHasValue = FConsensusHasValue;
    s.ConsensusHasValue2 = FConsensusHasValue2;
  }
  s.TreeIndex = FTreeIndex;
  s.LayoutDone = FLayoutDone;
  s.DataReady = FDataReady;
  s.FreqDecimals = FreqDecimals;
  s.ValueDecimals = ValueDecimals;
  s.Value2Decimals = Value2Decimals;
  s.BLenDecimals = BLenDecimals;
  s.CondenseValue = CondenseValue;
  s.ConsensusValue = FConsensusValue;
  s.BLenScale = FBLenScale;
  s.TreeWidth = FTreeWidth;
  s.TopologyWidth = TopologyWidth;
  s.PixelsPerOTU = FPixelsPerOTU;
  s.PixelsPerGroupMember = FPixelsPerGroupMember;
  s.Radius = Radius;
  s.StartAngle = StartAngle;
  s.CenterMargin = FCenterMargin;
  s.StatsCutoff = FStatsCutoff;
  s.StatsPosition = static_cast<uint8_t>(StatsPosition);
  s.StatsOffsetX = StatsOffset.x;
  s.StatsOffsetY = StatsOffset.y;
  s.BLenCutoff = FBLenCutoff;
  s.BLenPosition = static_cast<uint8_t>(BLenPosition);
  s.ScaleTick = ScaleTick;
  s.ScaleTickStep = ScaleTickStep;
  s.TimeTick = TimeTick;
  s.TimeTickStep = TimeTickStep;
  s.TimeFactor = TimeFactor;
  s.LatestTime = LatestTime;
  s.ScaleText = ScaleText;
  s.ScaleCaption = ScaleCaption;
  s.TimeText = TimeText;
  s.TimeScaleCaption = TimeScaleCaption;
  s.TreeStyle = static_cast<uint8_t>(FTreeStyle);
  s.BranchStyle = static_cast<uint8_t>(BranchStyle);
  s.IsCondensed = isCondensed;
  s.HeightsAreTimes = HeightsAreTimes;
  s.TopologyOnly = FShowTopologyOnly;
  s.HorzTaxonName = HorzTaxonName;
  s.AlignCaption = AlignCaption;
  s.ShowNames = ShowOTUName();
  s.ShowMarker = ShowOTUMarker();
  s.ShowBLen = FShowBLen;
  s.ShowStats = FShowStats;
  s.ShowScale = ShowScale;
  s.ShowTimeScale = ShowTimeScale;
  s.ShowSamplingTimeScale = ShowSamplingTimeScale;
  s.ParkedCondenseValue = FParkedCondenseValue;
  // Every tree's subtree attributes, the displayed tree's from the control's list.
  for (int j = 0; j <= FNoOfTrees; ++j) {
    // The displayed tree starts at item 1: item 0 of the control's list is the base attribute,
    // which ReadFromFile rebuilds from the name, marker, font and pen fields. The stored lists of
    // the other trees have no such entry and start at 0; a null list adds nothing.
    if (j == FShownAttribTree) {
      for (int i = 1; i < FAttribList.Count(); ++i) s.Subtree.emplace_back(j, FAttribList.Items(i));
    } else if (FTreeAttribs[static_cast<size_t>(j)]) {
      for (int i = 0; i < FTreeAttribs[static_cast<size_t>(j)]->Count(); ++i)
        s.Subtree.emplace_back(j, FTreeAttribs[static_cast<size_t>(j)]->Items(i));
    }
  }
  s.Attribs = 1 + static_cast<int32_t>(s.Subtree.size());
  s.SectionVersion = kSectionVersion;
  s.ShowRoot = ShowRoot;
  s.OldBranchPen = s.BranchPen = BranchPen;
  s.OTUFont = OTUFont;
  s.BranchBrush = BranchBrush;
  // One list is added for each tree, even an empty one, because its position is the only record of
  // the tree it belongs to.
  for (int j = 0; j <= FNoOfTrees; ++j) {
    s.Autos.emplace_back();
    const TNodeAttribList& list =
        j == FShownAttribTree ? FAutoAttribList : *FAutoAttribs[static_cast<size_t>(j)];
    for (int i = 0; i < list.Count(); ++i) s.Autos.back().emplace_back(list.Items(i));
  }
  // The order of the rows must match the array of pointers in ReadFromFile.
  s.AutoFlags = {FAutoGroups, FAutoClusters, FAutoSimilar};
  // Nodes count from 1, so node i ends up in entry i - 1.
  for (int i = 1; i <= NoOfOTUs(); ++i) s.GroupIndex.push_back(Node(i)->groupIndex);
  for (int i = 0; i < FGroupAttribList.Count(); ++i) s.Groups.emplace_back(FGroupAttribList.Items(i));
  s.UseSubtreeAttribs = UseSubtreeAttribs;
  s.UseGroupAttribs = UseGroupAttribs;
  s.ScalePen = ScalePen;
  s.StatsFont = StatsFont;
  s.ScaleFont = ScaleFont;
  s.CharStateFont = CharStateFont;
  s.IsLinearized = isLinearized;
  s.IsTimes = FIsTimes;
  // 0 stands for no focused time; ReadFromFile sets a time only if the stored one is greater than
  // 0.
  s.FocusedTime = FocusIndex > 0 && NodeTimeFunc ? GetFocusedNodeTime() : 0;
  s.Calibrated = CalibratedNodes;
  s.HasTimeFactor = TimeFactor > 0;
  s.TimeFactor2 = TimeFactor;
  s.IsRelativeTime = isRelativeTime;
  s.ShowDivergenceTimes = ShowDivergenceTimes;
  s.TimesPosition = static_cast<uint8_t>(TimesPosition);
  s.TimesOffsetX = TimesOffset.x;
  s.TimesOffsetY = TimesOffset.y;
  s.DivTimeDecimals = DivTimeDecimals;
  s.TimesFont = TimesFont;
  s.SamplingTimeMode = SamplingTimeMode;
  s.BLenFont = BLenFont;
  s.ShowHeightErrBar = ShowHeightErrBar;
  s.IsGeneDups = IsGeneDups;
  s.ShowGeneDupMarkers = ShowGeneDupMarkers;
  s.ShowSpeciationMarkers = ShowSpeciationMarkers;
  s.HasGeneDups = HasGeneDups;
  s.HasSpeciations = GetNumSpeciations() > 0;
  // The reader refuses longer texts; refuse them here before a byte is written.
  for (const std::string* t :
       {&s.ScaleText, &s.ScaleCaption, &s.TimeText, &s.TimeScaleCaption, &s.OTUFont.Name, &s.StatsFont.Name,
        &s.ScaleFont.Name, &s.CharStateFont.Name, &s.TimesFont.Name, &s.BLenFont.Name})
    if (t->size() > static_cast<size_t>(kMaxText))
      throw EKestError("Application Error: a text of the tree display is too long for the session file");
  // Written to memory first, so that a failure leaves nothing half written.
  std::ostringstream buffer;
  TBinaryWriter w(buffer);
  TWriter a(w, sessionVersion);
  Fields(a, s);
  const std::string bytes = buffer.str();
  out.WriteBytes(bytes.data(), bytes.size());
  // Set last, so a failed write leaves the former value.
  FSectionVersionWritten = kSectionVersion;
}

// Works in two stages: read and check everything into the record, then move it into the box.
// Checks that can refuse the file belong in the first stage, before ClearTree. It returns true or
// throws.
bool TTreeBox::ReadFromFile(TBinaryReader& in, int32_t sessionVersion) {
  TBoxSection s;
  TReader a(in, sessionVersion);
  try {
    Fields(a, s);
  } catch (const EKestError& e) {
    // A message about an unreadable number is more useful than the general one, so it passes
    // through unchanged.
    if (std::string(e.what()).rfind("Unable to interpret", 0) == 0) throw;
    Corrupt();
  }
  // Matching counts say nothing about the links inside a tree, so each one is checked before the
  // box walks it. The list counts from 0 here, while TreeIndex counts from 1.
  for (int j = 0; j < s.NoOfTrees; ++j)
    if (!FormsTree((*s.List)[j])) Corrupt();
  if (s.Consensus && !FormsTree(*s.Consensus)) Corrupt();
  // Fields lets a section with fewer than two OTUs or without any tree through; such a section
  // cannot be shown and is refused here.
  if (s.NoOfOTUs < 2 || (s.NoOfTrees == 0 && !s.Consensus)) Corrupt();
  // Converted before the box is cleared, because AsNumberText throws on a text that it cannot
  // read.
  const std::string scaleText = AsNumberText(s.ScaleText), timeText = AsNumberText(s.TimeText);

  // The whole section is good: it replaces the box's content.
  if (NoOfOTUs() > 0 || FTreeList) ClearTree();
  // The stored group indices count from 0, so the list must be empty before the groups of the file
  // are added.
  FGroupAttribList.DeleteAll();
  FNoOfTrees = s.NoOfTrees;
  SetNoOfOTUs(s.NoOfOTUs);
  FTreeList = std::move(s.List);
  // s.List is null after the move; the list is reached through this reference from here on.
  TTreeList& l = *FTreeList;
  FSource = "KTS";
  isSE = l.GetIsSE();
  isStats = l.GetIsStats();
  isRooted = l.isRooted;
  FStatsName = l.StatsName;
  MaxStats = l.MaxStats;
  FreqName = l.FreqName;
  isValue = !l.ValueName.empty();
  isValue2 = !l.Value2Name.empty();
  KeepRoot = false;
  InitTree();
  for (int i = 1; i <= NoOfOTUs(); ++i) {
    TNode* v = Node(i);
    v->name = l.GetOTUName(i - 1);
    SetInputName(i, v->name);
    v->mappedName.clear();
    v->otuInfo = nullptr;
  }
  if (s.Consensus) {
    FConsensusTree = std::move(s.Consensus);
    FConsensusHasValue = s.ConsensusHasValue;
    FConsensusHasValue2 = s.ConsensusHasValue2;
    // With no trees in the list, these two flags cannot come from it and are set for the consensus
    // tree instead.
    if (l.GetCount() == 0) {
      isSE = FConsensusTree->isSE();
      isStats = true;
    }
  }
  FTreeIndex = s.TreeIndex;
  FLayoutDone = s.LayoutDone;
  FDataReady = s.DataReady;
  FreqDecimals = s.FreqDecimals;
  ValueDecimals = s.ValueDecimals;
  Value2Decimals = s.Value2Decimals;
  BLenDecimals = s.BLenDecimals;
  CondenseValue = s.CondenseValue;
  FConsensusValue = s.ConsensusValue;
  FBLenScale = s.BLenScale;
  FTreeWidth = s.TreeWidth;
  TopologyWidth = s.TopologyWidth;
  FPixelsPerOTU = s.PixelsPerOTU;
  FPixelsPerGroupMember = s.PixelsPerGroupMember;
  Radius = s.Radius;
  StartAngle = s.StartAngle;
  FCenterMargin = s.CenterMargin;
  FStatsCutoff = s.StatsCutoff;
  // A byte above the largest accepted value is brought down to it and not refused: 200 becomes
  // bipBelowBranch. The other enum fields are treated in the same way.
  StatsPosition = static_cast<TBranchInfoPosition>(std::min<uint8_t>(s.StatsPosition, bipBelowBranch));
  StatsOffset = {s.StatsOffsetX, s.StatsOffsetY};
  FBLenCutoff = s.BLenCutoff;
  BLenPosition = static_cast<TBranchInfoPosition>(std::min<uint8_t>(s.BLenPosition, bipBelowBranch));
  ScaleTick = s.ScaleTick;
  ScaleTickStep = s.ScaleTickStep;
  TimeTick = s.TimeTick;
  TimeTickStep = s.TimeTickStep;
  TimeFactor = s.TimeFactor;
  LatestTime = s.LatestTime;
  ScaleText = scaleText;
  ScaleCaption = s.ScaleCaption;
  TimeText = timeText;
  TimeScaleCaption = s.TimeScaleCaption;
  // Must come before isCondensed and FShowTopologyOnly are replaced below, since it parks the
  // values they hold now. For the consensus tree FConsensusValue also takes the place of the
  // CondenseValue set above.
  if (FTreeIndex == 0) {
    FParkedCondensed = isCondensed;
    FParkedTopologyOnly = FShowTopologyOnly;
    FParkedRooted = isRooted;
    CondenseValue = FConsensusValue;
  }
  FTreeStyle = static_cast<TTreeStyle>(std::min<uint8_t>(s.TreeStyle, tsCircle));
  BranchStyle = static_cast<TBranchStyle>(std::min<uint8_t>(s.BranchStyle, bsStraight));
  isCondensed = s.IsCondensed;
  HeightsAreTimes = s.HeightsAreTimes;
  FShowTopologyOnly = s.TopologyOnly;
  HorzTaxonName = s.HorzTaxonName;
  AlignCaption = s.AlignCaption;
  // Item 0 of the control's list is the base attribute. It is not among the stored subtree
  // attributes, so its parts are set one by one from the general fields.
  TNodeAttrib& base = *FAttribList.Items(0);
  base.ShowTaxonName = s.ShowNames;
  base.ShowTaxonMarker = s.ShowMarker;
  FShowBLen = s.ShowBLen;
  FShowStats = s.ShowStats;
  ShowScale = s.ShowScale;
  ShowTimeScale = s.ShowTimeScale;
  ShowSamplingTimeScale = s.ShowSamplingTimeScale;
  FParkedCondenseValue = s.ParkedCondenseValue;
  FSectionVersionRead = s.SectionVersion;
  ShowRoot = s.ShowRoot;
  BranchPen = s.BranchPen;
  OTUFont = s.OTUFont;
  base.Font.Name = OTUFont.Name;
  base.Font.Color = OTUFont.Color;
  base.Font.Size = OTUFont.Size;
  base.LinePen.Width = BranchPen.Width;
  base.LinePen.Color = BranchPen.Color;
  base.LinePen.Style = BranchPen.Style;
  BranchBrush = s.BranchBrush;
  // The displayed tree's attributes go into the per-tree lists as well, which is why this is done
  // before LoadTreeIndex. A list is created only for a tree that has attributes.
  for (auto& [tree, attrib] : s.Subtree) {
    auto& list = FTreeAttribs[static_cast<size_t>(tree)];
    if (!list) list = std::make_unique<TNodeAttribList>();
    list->Add(std::move(attrib));
  }
  for (size_t j = 0; j < s.Autos.size(); ++j)
    for (auto& attrib : s.Autos[j]) FAutoAttribs[j]->Add(std::move(attrib));
  std::vector<uint8_t>* rows[] = {&FAutoGroups, &FAutoClusters, &FAutoSimilar};
  // The file may hold fewer than three rows; vectors without a row keep their content. The second
  // bound keeps the copy inside the box's own vector.
  for (size_t r = 0; r < s.AutoFlags.size(); ++r)
    for (size_t j = 0; j < s.AutoFlags[r].size() && j < rows[r]->size(); ++j)
      (*rows[r])[j] = s.AutoFlags[r][j];
  for (size_t i = 0; i < s.GroupIndex.size(); ++i)
    Node(static_cast<int>(i) + 1)->groupIndex = s.GroupIndex[i];
  for (auto& attrib : s.Groups) FGroupAttribList.Add(std::move(attrib));
  UseSubtreeAttribs = s.UseSubtreeAttribs;
  UseGroupAttribs = s.UseGroupAttribs;
  ScalePen = s.ScalePen;
  StatsFont = s.StatsFont;
  ScaleFont = s.ScaleFont;
  CharStateFont = s.CharStateFont;
  isLinearized = s.IsLinearized;

  // The displayed tree as it was saved: neither completed nor rooted again. Its tips take their outgroup
  // marks back too (they are stored per tree; without them a saved outgroup was lost).
  LoadTreeIndex(FTreeIndex);
  for (int i = 1; i <= NoOfOTUs(); ++i) Node(i)->outgroup = TreeAt(FTreeIndex)->GetIsOutgroupMember(i - 1);
  Ready = true;
  RebuildAfterLoad(FTreeIndex);
  // Saved automatic attributes on the displayed tree switch this on; their absence does not switch
  // it off.
  AutoCompressionOn = AutoCompressionOn || FAutoAttribList.Count() > 0;
  if (GetIsBranchLength()) {
    SBL = 0;
    // The root's own length does not count towards the sum.
    for (int i = 1; i <= GetNoOfNodes(); ++i)
      if (Node(i) != Root) SBL += Node(i)->blen;
    // When heights are times or the tree is linearized, the root's height serves as the distance;
    // otherwise the longer of the two sides below the root does.
    MaxDistance = HeightsAreTimes || isLinearized || FIsTimes
                      ? Root->height
                      : std::max(Root->des1->downDistance, Root->des2->downDistance);
    // If twice the scaled distance is still less than the tree's width, both stored widths shrink
    // to a quarter. At a scale of 100 and a distance of 1 the limit is 200, so a width of 400
    // becomes 100.
    if (FBLenScale > 0 && Round(FBLenScale * MaxDistance * 2) < TreeWidth()) {
      FTreeWidth = static_cast<int32_t>(Round(FTreeWidth * 0.25));
      TopologyWidth = static_cast<int32_t>(Round(TopologyWidth * 0.25));
    }
  }
  ComputeNodeHeights();
  // The test keeps the record's defaults from overwriting the box's settings when the file is too
  // old to hold these fields.
  if (s.SectionVersion >= 13) {
    FIsTimes = s.IsTimes;
    if (s.FocusedTime > 0) SetTimeOfFocusedNode(s.FocusedTime);
    if (!s.Calibrated.empty()) CalibratedNodes = s.Calibrated;
    // Replaces the TimeFactor set earlier from the general fields.
    if (s.HasTimeFactor) TimeFactor = s.TimeFactor2;
    isRelativeTime = s.IsRelativeTime;
    ShowDivergenceTimes = s.ShowDivergenceTimes;
    TimesPosition = static_cast<TBranchInfoPosition>(std::min<uint8_t>(s.TimesPosition, bipBelowBranch));
    TimesOffset = {s.TimesOffsetX, s.TimesOffsetY};
    DivTimeDecimals = s.DivTimeDecimals;
    TimesFont = s.TimesFont;
    SamplingTimeMode = s.SamplingTimeMode;
    BLenFont = s.BLenFont;
    ShowHeightErrBar = s.ShowHeightErrBar;
  }
  if (s.SectionVersion >= 15) {
    IsGeneDups = s.IsGeneDups;
    ShowGeneDupMarkers = s.ShowGeneDupMarkers;
    ShowSpeciationMarkers = s.ShowSpeciationMarkers;
    HasGeneDups = s.HasGeneDups;
    if (l.HasSpeciesNames())
      for (int i = 1; i <= NoOfOTUs(); ++i) Node(i)->speciesName = l.GetSpeciesName(i - 1);
    // Only trees of the list take node events back; for the consensus tree, index 0, the step is
    // skipped.
    if (FTreeIndex > 0) {
      const TTreeData& t = *TreeAt(FTreeIndex);
      for (int k = NoOfOTUs() + 1; k <= GetNoOfNodes(); ++k) {
        TNode* v = Node(k);
        // Three ways of counting meet here. With 4 tips the first inner node is 5: its events are
        // at index 4, counted over all nodes from 0, and its coverage at index 0, counted over
        // inner nodes only.
        v->isGeneDup = t.GetIsGeneDupEvent(k - 1);
        v->isSpeciation = t.GetIsSpeciationEvent(k - 1);
        v->dataCoverage = t.GetDataCoverage(k - NoOfOTUs() - 1);
        // The saved flag is kept and also becomes true if any node of the displayed tree is a
        // duplication.
        HasGeneDups = HasGeneDups || v->isGeneDup;
      }
    }
  }
  return true;
}

}  // namespace kest
