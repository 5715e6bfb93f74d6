// Node attributes: which attribute formats a node, and the attribute record of tree sessions.
#include <gtest/gtest.h>

#include <sstream>

#include "TreeDrawTestUtil.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"

namespace kest {
namespace {

using test::TFixedControl;

// Fills the record with distinctive values, so that a field lost or swapped in the stream shows
// up. The image is 7 bytes long, which the damaged-record test relies on for its offsets.
TNodeAttrib Full() {
  TNodeAttrib a;
  a.NodeIndex = 8;
  a.Name = "Clade X";
  a.GroupName = "Group 1";
  a.Marker = {msFilledDiamond, 0x0000FF};
  a.OverwriteMarker = a.OverwriteDownstream = true;
  a.IsAutoCompressed = a.ManualCompressed = true;
  a.LinePen = {0x112233, 3, psDash};
  a.BracketPen = {0x445566, 2, psDot};
  a.Font = {"Courier", 9, 0x778899, fsBold | fsItalic};
  a.CaptionFont = {"Times", 14, 0x123456, fsUnderline};
  a.Brush = {0x112233, bsCross};
  a.ShowTaxonName = false;
  a.ShowTaxonMarker = false;
  a.ShowNodeMarker = false;
  a.ShowCaption = a.ShowBracket = true;
  a.BranchOption = boBranchOnly;
  a.BracketStyle = brsLine;
  a.LoadJpeg({{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3}, 0, 0});
  return a;
}

std::string Bytes(const TNodeAttrib& a) {
  std::ostringstream out;
  TBinaryWriter w(out);
  a.WriteToStream(w);
  return out.str();
}

// defaultVersion applies to records that carry no version marker of their own; session is the
// version of the surrounding session file.
void Read(TNodeAttrib& a, const std::string& bytes, int defaultVersion = 11, int session = 1200) {
  std::istringstream in(bytes);
  TBinaryReader r(in);
  a.ReadFromStream(r, defaultVersion, session);
}

TEST(NodeAttribStream, EveryStoredFieldComesBack) {
  const TNodeAttrib a = Full();
  TNodeAttrib b;
  // Set to true beforehand so that a read which reset these two would be noticed.
  b.ShowSpeciesName = true;  // not stored: kept
  b.ShowImage = true;
  Read(b, Bytes(a));
  EXPECT_EQ(b.NodeIndex, 8);
  EXPECT_EQ(b.Name, a.Name);
  EXPECT_EQ(b.GroupName, a.GroupName);
  EXPECT_EQ(b.Marker, a.Marker);
  EXPECT_TRUE(b.OverwriteMarker);
  EXPECT_TRUE(b.OverwriteDownstream);
  EXPECT_TRUE(b.IsAutoCompressed);
  EXPECT_TRUE(b.ManualCompressed);
  EXPECT_EQ(b.LinePen, a.LinePen);
  EXPECT_EQ(b.BracketPen, a.BracketPen);
  EXPECT_EQ(b.Font, a.Font);
  EXPECT_EQ(b.CaptionFont, a.CaptionFont);
  EXPECT_EQ(b.Brush, a.Brush);
  EXPECT_FALSE(b.ShowTaxonName);
  EXPECT_FALSE(b.ShowTaxonMarker);
  EXPECT_FALSE(b.ShowNodeMarker);
  EXPECT_TRUE(b.ShowCaption);
  EXPECT_TRUE(b.ShowBracket);
  EXPECT_EQ(b.BranchOption, boBranchOnly);
  EXPECT_EQ(b.BracketStyle, brsLine);
  EXPECT_TRUE(b.IsJpeg);
  EXPECT_EQ(b.JpegImage, a.JpegImage);
  EXPECT_EQ(b.Bitmap, a.JpegImage);
  EXPECT_TRUE(b.ShowSpeciesName);
  EXPECT_TRUE(b.ShowImage);
  // The image goes as JPEG bytes of kind 1, the record ending with the four last switches.
  const std::string bytes = Bytes(a);
  // The last 8 bytes are the 4-byte kind and the four one-byte switches.
  const std::string kind = bytes.substr(bytes.size() - 8, 4);
  // The explicit length is needed because the text contains zero bytes, which would otherwise end
  // it after the first character.
  EXPECT_EQ(kind, std::string("\x01\x00\x00\x00", 4));
}

TEST(NodeAttribStream, RecordWithoutVersionMarker) {
  // Version 5 layout: the first integer is the node index; the group name's length is read, its bytes not.
  std::ostringstream out;
  TBinaryWriter w(out);
  // This 5 is the node index; the version, also 5, is passed to Read below. The writes that follow
  // must keep exactly this order, since the reader has no field names to go by.
  w.WriteInt32(5);
  w.WriteInt32(3);  // a group-name length whose bytes a version below 6 does not hold
  w.WriteString("Cap");
  for (int i = 0; i < 4; ++i) w.WriteInt32(3);
  w.WriteByte(boFullBranch);
  w.WriteBool(true);   // ShowCaption
  w.WriteBool(true);   // ShowBracket (v >= 5)
  w.WriteBool(false);  // IsAutoCompressed (session >= 1007)
  // The line pen and then the bracket pen.
  for (int pen = 0; pen < 2; ++pen) {
    w.WriteInt32(0x10);
    w.WriteInt32(2);
    w.WriteInt32(psSolid);
  }
  for (int font = 0; font < 2; ++font) {
    w.WriteString("Arial");
    w.WriteInt32(0);
    w.WriteInt32(10);
    w.WriteInt32(fsBold);
  }
  w.WriteInt32(0x10);
  w.WriteInt32(bsSolid);
  w.WriteByte(msOpenCircle);
  w.WriteInt32(0xFF);
  w.WriteInt32(0);  // no image
  // This older layout closes with two switches where the current one has four.
  w.WriteBool(true);
  w.WriteBool(false);
  TNodeAttrib a;
  // Shows that reading past the group name's length leaves the existing name alone.
  a.GroupName = "kept";
  Read(a, out.str(), 5);
  EXPECT_EQ(a.NodeIndex, 5);
  EXPECT_EQ(a.GroupName, "kept");
  EXPECT_EQ(a.Name, "Cap");
  EXPECT_EQ(a.BranchOption, boFullBranch);
  EXPECT_TRUE(a.ShowBracket);
  EXPECT_EQ(a.Marker, (TNodeMarker{msOpenCircle, 0xFF}));
  EXPECT_FALSE(a.ShowTaxonMarker);
  EXPECT_FALSE(a.OverwriteDownstream);
}

TEST(NodeAttribStream, DamagedRecordsFailOnceAndChangeNothing) {
  const std::string good = Bytes(Full());
  std::string longText = good;
  // The group name's length (after the marker and the node index) claims 4096 bytes.
  longText[8] = '\x00';
  // The length is stored low byte first, so 00 10 00 00 is 0x1000 = 4096, one more than the limit
  // of 4095.
  longText[9] = '\x10';
  std::string hugeImage = Bytes(Full());
  // Counted from the end: 4 switches, 4 bytes of kind, 7 image bytes and the 4-byte length itself,
  // 19 in all.
  const size_t imageAt = hugeImage.size() - 4 - 4 - 7 - 4;  // switches, kind, bytes, length
  // The largest positive 32-bit value, so the reader must compare the length with what is left in
  // the record.
  hugeImage.replace(imageAt, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"text over 4095 bytes", longText},
      {"image longer than the record", hugeImage},
      {"empty", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TNodeAttrib a;
    a.Name = "before";
    EXPECT_THROW(Read(a, k.bytes), EKestError);
    // A failed read must not leave a half-filled attribute, even when the damage comes late in the
    // record, as with the image.
    EXPECT_EQ(a.Name, "before");
    EXPECT_EQ(a.NodeIndex, 0);
  }
  TNodeAttrib a;
  try {
    // The loop above has already shown that this throws; here the text of the error is checked.
    Read(a, longText);
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "corrupt session file");
  }
}

// Node 7 joins tips 4 and 5, node 8 joins tip 3 and node 7, and node 9 is the root. The test adds
// attributes step by step and calls ApplyNodeAttributes after each change, because the indexes
// kept in the nodes are refreshed by that call.
TEST(NodeAttribApply, PrecedenceOfSubtreeAndGroupAttributes) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  TTreeCustomControl& c = f.c;
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(c.Node(i)->attribIndex, 0);  // nothing in use yet

  // Adds an attribute for a node and returns its index in the list, the value expected later in
  // attribIndex.
  auto sub = [&](int node, bool downstream) {
    auto a = std::make_unique<TNodeAttrib>();
    a->NodeIndex = node;
    a->Name = "S" + std::to_string(node);
    a->OverwriteDownstream = downstream;
    return c.SubtreeAttribList().Add(std::move(a));
  };
  sub(8, false);
  // A second attribute on the same node: the one added later wins, and the nodes below 8 inherit
  // it.
  const int later = sub(8, false);
  c.ApplyNodeAttributes();
  EXPECT_EQ(c.Node(8)->attribIndex, later);
  for (int i : {3, 4, 5, 7}) EXPECT_EQ(c.Node(i)->attribIndex, later) << i;
  EXPECT_EQ(c.Node(6)->attribIndex, 0);
  EXPECT_EQ(c.Node(8)->name, "S8");
  struct {
    int node;
    // Tip 3 reports the caption of node 8 above it, while inner node 7 has none although it uses
    // the same attribute.
    const char* caption;
  } captions[] = {{8, "S8"}, {3, "S8"}, {7, ""}, {1, ""}, {9, ""}};
  for (const auto& k : captions) EXPECT_EQ(c.GetSubtreeCaption(k.node), k.caption) << k.node;

  // Group 0 holds D and E: its attribute starts at node 7 unless 8 overwrites downstream.
  auto g = std::make_unique<TNodeAttrib>();
  g->GroupName = "DE";
  g->Marker = {msOpenSquare, 0x00FF00};
  c.GroupAttribList().Add(std::move(g));
  c.Node(4)->groupIndex = c.Node(5)->groupIndex = 0;
  c.UseGroupAttribs = true;
  c.ApplyNodeAttributes();
  // Node 7 was given no group; it gets group 0 because both of its tips belong to it.
  EXPECT_EQ(c.Node(7)->groupIndex, 0);
  // Group attributes show up as negative indexes, so group 0 is -1 and 0 stays free for nodes
  // without an attribute.
  EXPECT_EQ(c.Node(7)->attribIndex, -1);
  EXPECT_EQ(c.Node(4)->attribIndex, -1);
  EXPECT_EQ(c.Node(7)->marker, (TNodeMarker{msOpenSquare, 0x00FF00}));
  EXPECT_EQ(c.GetNodeAttrib(c.Node(4))->GroupName, "DE");
  EXPECT_EQ(c.GetGroupName(4), "DE");
  EXPECT_EQ(c.GetGroupName(1), "");

  // With this switch on, the attribute of node 8 also replaces the group's attribute on the nodes
  // below it.
  c.SubtreeAttribList().Items(later)->OverwriteDownstream = true;
  c.ApplyNodeAttributes();
  EXPECT_EQ(c.Node(7)->attribIndex, later);
  EXPECT_EQ(c.Node(4)->attribIndex, later);

  c.SubtreeAttribList().Items(later)->ManualCompressed = true;
  c.ApplyNodeAttributes();
  EXPECT_TRUE(c.Node(8)->compressed);
  EXPECT_TRUE(c.Node(7)->hidden);
  // Three tips of 8 each need 24, less than the 72 of room, so 72 is used.
  EXPECT_EQ(c.Node(8)->subtreeHeight, std::max(8 * 3, 72));
  // Node 8 drawn as a triangle: its row is its room (72) plus a group member's (8) in the rectangular
  // style, its room alone in the curved one; C and 7 mark the far edge, at 8's height of 3 (x 400).
  struct {
    TBranchStyle style;
    int y8, yC, y7, yRoot;
  } rows[] = {{bsRectangular, 184, 172, 196, 128}, {bsCurved, 180, 168, 192, 144}};
  for (const auto& k : rows) {
    c.BranchStyle = k.style;
    c.BuildTree();
    // The far edge reaches 12 to either side of node 8, half of 8 * 3: a row of 184 puts C at 172
    // and node 7 at 196, which is also the lowest tip.
    EXPECT_EQ(c.Node(8)->y, k.y8);
    EXPECT_EQ(c.Node(3)->y, k.yC);
    EXPECT_EQ(c.Node(7)->y, k.y7);
    EXPECT_EQ(c.Root->y, k.yRoot);
    EXPECT_EQ(c.Node(3)->x, 400);
    EXPECT_EQ(c.Node(7)->x, 400);
    EXPECT_EQ(c.LowestTipY, 8 * 3 / 2 + k.y8);
  }
  c.BranchStyle = bsRectangular;
  // Turning subtree attributes off must undo the compression and show the hidden nodes again.
  c.SetUseSubtreeAttrib(false);
  EXPECT_FALSE(c.Node(8)->compressed);
  EXPECT_FALSE(c.Node(7)->hidden);
}

TEST(NodeAttribApply, CaptionRoomAndMarkerSizes) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  TTreeCustomControl& c = f.c;
  struct {
    // The compressed case needs 54 even though its bracket and caption switches are both off.
    const char* name;
    bool bracket, caption, compressed, marker;
    int room;
  } cases[] = {
      // h = 12, q = 6, "Cap " = 24 wide, bracket pen 1.
      {"nothing", false, false, false, false, 0},
      {"bracket", true, false, false, false, 6 + 1 + 6},
      {"bracket and caption", true, true, false, false, 6 + 1 + 24 + 6},
      {"compressed with marker", false, false, true, true, 24 + 24 + 6},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TNodeAttrib a;
    a.Name = "Cap";
    a.ShowBracket = k.bracket;
    a.ShowCaption = k.caption;
    a.ManualCompressed = k.compressed;
    if (k.marker) a.Marker = {msFilledCircle, 0};
    // Writes its result into CaptionExtent of the attribute passed in.
    c.ComputeCaptionRoom(a);
    EXPECT_EQ(a.CaptionExtent, k.room);
  }
  struct {
    TMarkerShape shape;
    int size;
  } markers[] = {{msOpenCircle, 3}, {msFilledSquare, 6}, {msOpenDiamond, 5}, {msNone, 0}};
  for (const auto& k : markers) {
    // Each call replaces the marker of the same tip, so the last case also shows that msNone takes
    // the size back to 0.
    c.SetTaxonMarker(1, {k.shape, 0});
    EXPECT_EQ(c.GetMarkerSize(c.Node(1)), k.size) << k.shape;
  }
  // Nodes are numbered from 1; index 0 is no node and yields an empty marker.
  EXPECT_EQ(c.GetTaxonMarker(0).Shape, msNone);
}

}  // namespace
}  // namespace kest
