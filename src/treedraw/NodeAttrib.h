#pragma once
// How one cluster, taxon group or automatically compressed cluster of a tree is drawn, the ordered lists
// the tree display keeps of them, and their record in tree sessions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tree/Node.h"
#include "treedraw/TreeCanvas.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;

// Image bytes in their file format; the size is known once a window has decoded them.
struct TAttribImage {
  std::vector<uint8_t> Bytes;
  int Width = 0;
  int Height = 0;
  bool Empty() const { return Bytes.empty(); }
  bool operator==(const TAttribImage&) const = default;
};

// Pens and fonts as session records store them; styles are one byte in sessions before 703. A font's
// empty name leaves the name as it was; a name over 4095 bytes is a damaged record.
int32_t ReadStyle(TBinaryReader& in, int32_t sessionVersion);
void ReadPen(TBinaryReader& in, TTreePen& pen, int32_t sessionVersion);
void ReadFont(TBinaryReader& in, TTreeFont& font, int32_t sessionVersion);

class TNodeAttrib {
 public:
  static constexpr int32_t kStreamVersion = 11;
  static constexpr int32_t kMaxText = 4095;

  int32_t NodeIndex = 0;
  std::string Name;
  TNodeMarker Marker;
  bool OverwriteMarker = false;
  bool OverwriteDownstream = false;
  TGraphicAlign ImagePosition = gaRight;
  std::string GroupName;
  int32_t CaptionExtent = 0;
  bool IsAutoCompressed = false;
  bool IsAutoHighlight = false;
  TTreePen LinePen;
  TTreePen BracketPen;
  TTreeFont Font;
  TTreeFont CaptionFont;
  TTreeBrush Brush;
  bool ManualCompressed = false;
  // The switches that are always copied together.
  bool ShowTaxonName = true;
  bool ShowSpeciesName = false;
  bool ShowTaxonMarker = true;
  bool ShowNodeMarker = true;
  bool ShowCaption = false;
  bool ShowBracket = false;
  bool ShowImage = false;
  TBranchOption BranchOption = boHalfBranch;
  TBracketStyle BracketStyle = brsSquare;
  TAttribImage Bitmap;
  TAttribImage JpegImage;
  bool IsJpeg = false;

  TNodeAttrib();
  void Assign(const TNodeAttrib& source);
  void AssignGraphAttrib(const TNodeAttrib& source);
  void SetFont(const TTreeFont& font) { Font = font; }
  TColor LineColor() const { return LinePen.Color; }
  void SetLineColor(TColor c) {
    LinePen.Color = c;
    Brush.Color = c;
  }
  bool IsCompressed() const { return ManualCompressed || IsAutoCompressed; }
  bool ShowsCaption() const;
  bool HasImage() const { return !Bitmap.Empty(); }
  void LoadBitmap(TAttribImage image);
  void LoadJpeg(TAttribImage image);
  void ClearImage();
  TTreeFont BoldFontCopy() const;
  bool SameFont(const TTreeFont& font) const { return Font == font; }

  // Reads the record of sessionVersion; raises EKestError for a damaged record and then keeps its values.
  bool ReadFromStream(TBinaryReader& in, int32_t defaultVersion, int32_t sessionVersion);
  void WriteToStream(TBinaryWriter& out) const;
};

class TNodeAttribList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TNodeAttrib* Items(int i) const { return FItems.at(static_cast<size_t>(i)).get(); }
  int Add(std::unique_ptr<TNodeAttrib> attrib);
  void Delete(int i);
  // Hands item i over and leaves an empty slot; the caller removes the slots once done.
  std::unique_ptr<TNodeAttrib> Extract(int i) { return std::move(FItems.at(static_cast<size_t>(i))); }
  void DeleteAll() { FItems.clear(); }
  int IndexOfGroupName(const std::string& name) const;
  bool SameFont(int i, const TTreeFont& font) const { return Items(i)->SameFont(font); }

 private:
  std::vector<std::unique_ptr<TNodeAttrib>> FItems;
};

}  // namespace kest
