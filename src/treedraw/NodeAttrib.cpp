/*
 * Holds the drawing attributes of tree nodes and turns them to and from their session record.
 * ReadFromStream and WriteToStream follow the same field order with small helpers for text, pens
 * and fonts, and version numbers decide which fields a record has. Reading fills a temporary
 * object and hands it over through Assign only at the end. An image has two slots, and IsJpeg
 * tells which of them is written. The list owns its attributes until Extract gives one away.
 */
#include "treedraw/NodeAttrib.h"

#include <algorithm>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"

namespace kest {

namespace {

const char* const kCorrupt = "corrupt session file";

// The length is tested before the string is allocated, so a damaged value such as 2000000000
// raises an error instead of claiming that much memory. Zero reads nothing and gives an empty
// string.
std::string ReadText(TBinaryReader& in, int32_t length) {
  if (length < 0 || length > TNodeAttrib::kMaxText) throw EKestError(kCorrupt);
  in.CheckCount(length, 1, "text length");
  std::string s(static_cast<size_t>(length), '\0');
  if (length > 0) in.ReadBytes(s.data(), s.size());
  return s;
}

// Cuts the text at kMaxText because ReadText refuses anything longer: 5000 bytes are stored as
// their first 4095 and can be read back.
void WriteText(TBinaryWriter& out, const std::string& s) {
  out.WriteString(s.size() > static_cast<size_t>(TNodeAttrib::kMaxText) ? s.substr(0, TNodeAttrib::kMaxText)
                                                                        : s);
}

void WritePen(TBinaryWriter& out, const TTreePen& pen) {
  out.WriteInt32(static_cast<int32_t>(pen.Color));
  out.WriteInt32(pen.Width);
  out.WriteInt32(pen.Style);
}

void WriteFont(TBinaryWriter& out, const TTreeFont& font) {
  WriteText(out, font.Name);
  out.WriteInt32(static_cast<int32_t>(font.Color));
  out.WriteInt32(font.Size);
  out.WriteInt32(font.Style);
}

}  // namespace

// Styles are one byte in sessions before 703.
int32_t ReadStyle(TBinaryReader& in, int32_t sessionVersion) {
  // Session 702 has one byte here and 703 has four. Reading the wrong width would shift every
  // field that follows.
  return sessionVersion < 703 ? in.ReadByte() : in.ReadInt32();
}

void ReadPen(TBinaryReader& in, TTreePen& pen, int32_t s) {
  pen.Color = static_cast<TColor>(in.ReadInt32());
  pen.Width = in.ReadInt32();
  pen.Style = IntToPenStyle(ReadStyle(in, s));
}

void ReadFont(TBinaryReader& in, TTreeFont& font, int32_t s) {
  const std::string face = ReadText(in, in.ReadInt32());
  if (!face.empty()) font.Name = face;
  font.Color = static_cast<TColor>(in.ReadInt32());
  font.Size = in.ReadInt32();
  // The mask drops bits outside the four known styles.
  font.Style = ReadStyle(in, s) & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
}

TNodeAttrib::TNodeAttrib() {
  CaptionFont.Size = Font.Size;
}

// Copies only the look. Node index, name, marker, image bytes and compression stay as they are.
void TNodeAttrib::AssignGraphAttrib(const TNodeAttrib& s) {
  ImagePosition = s.ImagePosition;
  LinePen = s.LinePen;
  BracketPen = s.BracketPen;
  Font = s.Font;
  CaptionFont = s.CaptionFont;
  Brush = s.Brush;
  ShowTaxonName = s.ShowTaxonName;
  ShowSpeciesName = s.ShowSpeciesName;
  ShowTaxonMarker = s.ShowTaxonMarker;
  ShowNodeMarker = s.ShowNodeMarker;
  ShowCaption = s.ShowCaption;
  ShowBracket = s.ShowBracket;
  ShowImage = s.ShowImage;
  BranchOption = s.BranchOption;
  BracketStyle = s.BracketStyle;
}

// GroupName, CaptionExtent and IsAutoHighlight are not copied, so a group keeps its own name when
// it takes over another group's attributes.
void TNodeAttrib::Assign(const TNodeAttrib& s) {
  NodeIndex = s.NodeIndex;
  ManualCompressed = s.ManualCompressed;
  IsAutoCompressed = s.IsAutoCompressed;
  Name = s.Name;
  Marker = s.Marker;
  IsJpeg = s.IsJpeg;
  Bitmap = s.Bitmap;
  JpegImage = s.JpegImage;
  AssignGraphAttrib(s);
  OverwriteMarker = s.OverwriteMarker;
  OverwriteDownstream = s.OverwriteDownstream;
}

// A manually compressed cluster goes by ShowTaxonName and any other by ShowCaption. With
// ManualCompressed on and ShowTaxonName off the result is false even if ShowCaption is on.
bool TNodeAttrib::ShowsCaption() const {
  if (Name.empty()) return false;
  return ManualCompressed ? ShowTaxonName : ShowCaption;
}

void TNodeAttrib::LoadBitmap(TAttribImage image) {
  Bitmap = std::move(image);
  // Tested before IsJpeg is reset, so that the JPEG bytes do not stay behind a plain bitmap.
  if (IsJpeg) JpegImage = {};
  IsJpeg = false;
}

void TNodeAttrib::LoadJpeg(TAttribImage image) {
  JpegImage = std::move(image);
  // The bytes go into both slots because HasImage looks at Bitmap alone.
  Bitmap = JpegImage;
  IsJpeg = true;
}

void TNodeAttrib::ClearImage() {
  Bitmap = {};
  if (IsJpeg) JpegImage = {};
  IsJpeg = false;
}

TTreeFont TNodeAttrib::BoldFontCopy() const {
  TTreeFont f = Font;
  f.Style |= fsBold;
  return f;
}

bool TNodeAttrib::ReadFromStream(TBinaryReader& in, int32_t defaultVersion, int32_t sessionVersion) {
  // Read into a copy so that a damaged record leaves this one as it was; unstored fields keep their values.
  TNodeAttrib a;
  a.Assign(*this);
  // Assign skips these fields. Without this line a record with an empty group name would blank
  // GroupName at the end.
  a.GroupName = GroupName;
  a.CaptionExtent = CaptionExtent;
  a.IsAutoHighlight = IsAutoHighlight;
  const int32_t s = sessionVersion;
  int32_t v = defaultVersion;
  const int32_t first = in.ReadInt32();
  // A first number of -11 or less is a negated version with the node index after it; anything
  // greater is the node index itself. So -11 gives version 11, while 25 gives node 25 and leaves
  // defaultVersion in force.
  if (first <= -11) {
    v = -first;
    a.NodeIndex = in.ReadInt32();
  } else {
    a.NodeIndex = first;
  }
  const int32_t groupLength = in.ReadInt32();
  if (v >= 6 && groupLength >= 1) a.GroupName = ReadText(in, groupLength);
  const int32_t nameLength = in.ReadInt32();
  if (nameLength >= 1) a.Name = ReadText(in, nameLength);
  // These four numbers are passed over; WriteToStream fills them with the name length.
  for (int i = 0; i < 4; ++i) in.ReadInt32();
  // The remainder keeps the value inside the enum: byte 6 becomes option 2.
  a.BranchOption = static_cast<TBranchOption>(in.ReadByte() % 4);
  a.ShowCaption = in.ReadBool();
  if (v >= 7) a.ShowNodeMarker = in.ReadBool();
  if (v >= 5) a.ShowBracket = in.ReadBool();
  if (v >= 6) a.BracketStyle = static_cast<TBracketStyle>(in.ReadByte() % 3);
  if (v >= 9) a.ManualCompressed = in.ReadBool();
  if (s >= 1007) a.IsAutoCompressed = in.ReadBool();
  ReadPen(in, a.LinePen, s);
  ReadPen(in, a.BracketPen, s);
  ReadFont(in, a.Font, s);
  if (v >= 1) ReadFont(in, a.CaptionFont, s);
  a.Brush.Color = static_cast<TColor>(in.ReadInt32());
  a.Brush.Style = IntToBrushStyle(ReadStyle(in, s));
  if (v >= 4) {
    const uint8_t shape = in.ReadByte();
    // An unknown shape turns into msNone and reading goes on, whereas an unknown image kind
    // further down raises an error.
    a.Marker.Shape = shape <= msFilledDiamond ? static_cast<TMarkerShape>(shape) : msNone;
    a.Marker.Color = static_cast<TColor>(in.ReadInt32());
    const int32_t n = in.ReadInt32();
    if (n < 0) throw EKestError(kCorrupt);
    if (n >= 1) {
      // The extra 4 bytes are the image kind that follows the image. Widening to 64 bits first
      // keeps the sum from overflowing when n is close to the int32 limit.
      in.CheckCount(static_cast<int64_t>(n) + 4, 1, "image length");
      TAttribImage image;
      image.Bytes.resize(static_cast<size_t>(n));
      in.ReadBytes(image.Bytes.data(), image.Bytes.size());
      const int32_t kind = in.ReadInt32();
      if (kind == 1)
        a.LoadJpeg(std::move(image));
      else if (kind == 0)
        a.LoadBitmap(std::move(image));
      else
        throw EKestError(kCorrupt);
    }
  }
  if (v >= 5) {
    a.ShowTaxonName = in.ReadBool();
    a.ShowTaxonMarker = in.ReadBool();
  }
  if (v >= 10) a.OverwriteMarker = in.ReadBool();
  if (v >= 11) a.OverwriteDownstream = in.ReadBool();
  // Reached only after the whole record has been read, so an error thrown above leaves this object
  // untouched.
  Assign(a);
  GroupName = a.GroupName;
  return true;
}

void TNodeAttrib::WriteToStream(TBinaryWriter& out) const {
  // Written negative so that the reader can tell a version from a node index.
  out.WriteInt32(-kStreamVersion);
  out.WriteInt32(NodeIndex);
  WriteText(out, GroupName);
  WriteText(out, Name);
  const int32_t nameLength = static_cast<int32_t>(std::min<size_t>(Name.size(), kMaxText));
  for (int i = 0; i < 4; ++i) out.WriteInt32(nameLength);
  out.WriteByte(static_cast<uint8_t>(BranchOption));
  out.WriteBool(ShowCaption);
  out.WriteBool(ShowNodeMarker);
  out.WriteBool(ShowBracket);
  out.WriteByte(static_cast<uint8_t>(BracketStyle));
  out.WriteBool(ManualCompressed);
  out.WriteBool(IsAutoCompressed);
  WritePen(out, LinePen);
  WritePen(out, BracketPen);
  WriteFont(out, Font);
  WriteFont(out, CaptionFont);
  // The reader takes this number as Brush.Color. SetLineColor likewise gives line and brush one
  // colour.
  out.WriteInt32(static_cast<int32_t>(LinePen.Color));
  out.WriteInt32(Brush.Style);
  out.WriteByte(static_cast<uint8_t>(Marker.Shape));
  out.WriteInt32(static_cast<int32_t>(Marker.Color));
  const TAttribImage& image = IsJpeg ? JpegImage : Bitmap;
  // The kind is written only after actual bytes; the reader skips it too when the length is 0.
  out.WriteInt32(static_cast<int32_t>(image.Bytes.size()));
  if (!image.Empty()) {
    out.WriteBytes(image.Bytes.data(), image.Bytes.size());
    out.WriteInt32(IsJpeg ? 1 : 0);
  }
  out.WriteBool(ShowTaxonName);
  out.WriteBool(ShowTaxonMarker);
  out.WriteBool(OverwriteMarker);
  out.WriteBool(OverwriteDownstream);
}

int TNodeAttribList::Add(std::unique_ptr<TNodeAttrib> attrib) {
  FItems.push_back(std::move(attrib));
  return Count() - 1;
}

void TNodeAttribList::Delete(int i) {
  // An index out of range is ignored. Later items move down by one, so indexes kept elsewhere
  // change their meaning.
  if (i >= 0 && i < Count()) FItems.erase(FItems.begin() + i);
}

int TNodeAttribList::IndexOfGroupName(const std::string& name) const {
  // The first match wins. Empty slots left by Extract must be removed before this search, as each
  // item is dereferenced.
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->GroupName == name) return i;
  return -1;
}

}  // namespace kest
