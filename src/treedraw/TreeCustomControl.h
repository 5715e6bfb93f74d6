#pragma once
// The tree display's engine: the node records of one tree, its preparation, layout in every style, the
// picture's size and scales, the topology operations and the node attributes. The window control forwards
// to it and draws what it lays out; text is measured through a canvas.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/FreshMemory.h"
#include "core/KestConsts.h"
#include "tree/Node.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeCanvas.h"
#include "treedraw/TreeLabelSearch.h"

namespace kest {

// Grows without clearing, for working copies whose every element is written before it is read.
template <class T>
using TWorkArray = std::vector<T, TUninitAllocator<T>>;

class TTreeData;
class TCalibrationTime;
class TStringList;
class TSimpleTreeNode;
class TAbstractTreeRenderer;
struct TTreeDrawState;
struct TTreePaintData;

struct TTreePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const TTreePoint&) const = default;
};

struct TTreeHitIndex;

// What changed in a tree display: its drawing options (the controls that show them follow), or only what
// the information tables read of it (the focus, labels, groups).
enum class TBoxChange { Options, Info };

class TTreeCustomControl : public ITreeLabelSearch {
  // The box's session section stores the layout state as it is, past the setters' rules.
  friend class TTreeBox;

 public:
  // Virtual keys the control handles.
  enum { VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40 };

  explicit TTreeCustomControl(uint8_t boxKind = 0, ITreeCanvas* canvas = nullptr);
  ~TTreeCustomControl() override;
  TTreeCustomControl(const TTreeCustomControl&) = delete;
  TTreeCustomControl& operator=(const TTreeCustomControl&) = delete;

  // Node i counted from 1.
  TNode* Node(int i) const { return const_cast<TNode*>(FNodes.data()) + (i - 1); }
  TNode* Root = nullptr;
  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  int32_t GetNoOfNodes() const { return 2 * FNoOfOTUs - 1; }
  // Sets the tip count of the next InitTree.
  void SetNoOfOTUs(int32_t n) { FNoOfOTUs = n; }

  // Life of the records.
  virtual void InitTree();
  virtual void ClearTree();
  void ClearTreeIfAny();
  virtual void PrepareTree();
  virtual void BuildTree();
  void Relayout();
  virtual void GetTreeData(TTreeData& tree, bool inTimeUnits = false);
  // The tree without its outgroup, and the names of the tips kept.
  void GetTreeDataAndNames(TTreeData& tree, std::vector<std::string>& names, bool inTimeUnits = false);
  virtual void AssignTreeAttrib(const TTreeCustomControl& source);
  // Fills the records from a tree as the tree box loads one: names, outgroup flags, node pairs, lengths,
  // errors, supports, data coverage and internal labels; then sets Ready, ready for PrepareTree.
  void LoadTreeData(const TTreeData& tree, const std::vector<std::string>& names);

  // Per-node data.
  void ComputeSubtreeHeights(TNode* node);
  int32_t GetTreeHeight() const;
  int32_t GetNoOfVisibleTips() const;
  double GetMaxPathLength() const;
  double GetMinBranchLength() const;
  int32_t GetSuggestedBLenDecimals() const;
  virtual void SetTaxonName(int n, const std::string& text);
  virtual void SetBranchLength(int n, double value);
  std::string GetOTUName(int n) const;
  // Tip n's name as the tree gave it, whatever it was renamed to since.
  const std::string& InputName(int n) const { return FInputNames[static_cast<size_t>(n - 1)]; }
  void SetInputName(int n, const std::string& name) { FInputNames[static_cast<size_t>(n - 1)] = name; }
  int IndexOfOTUName(const std::string& text) const;
  std::string GetNodeName(int n) const;
  void SetInternalNodeLabel(int n, const std::string& text);
  std::string GetClusterText(int n) const;
  std::string GetClusterNumbers(int n) const;
  void GetDesIndices(int n, int& des1, int& des2) const;
  void AddTipNames(int n, std::vector<std::string>& list) const;
  int32_t GetCompressedSize(const TNode* node) const;
  // The focused node's name ("node-%d" for an unnamed internal node) and its group's name.
  void GetFocusedNodeName(std::string& name, std::string& groupName) const;
  std::string GetSubtreeCaption(int n) const;
  std::string GetGroupName(int n) const;
  void SetTaxonMarker(int n, const TNodeMarker& marker);
  TNodeMarker GetTaxonMarker(int n) const;

  // Layout. The circle's layout measures its labels for the tree size that the preparation and Relayout
  // take right after it: an override must not move the circle's nodes after the base layout.
  virtual void SetPositions();
  void SetTreeSize();
  virtual void ComputeScaleTick();
  void SetTimeFactor(double x);
  void SetLatestTime(double x);
  void SetTimeOfFocusedNode(double t);
  double GetScaleUnit() const;
  double GetTreeWidthInUnits() const;
  int32_t GetLeftMargin() const { return LeftMargin; }
  int32_t GetTopMargin() const { return TopMargin; }
  double GetNodeTime(int n) const;
  double GetFocusedNodeTime() const;
  std::string FormatSampleDate(double x) const;
  std::string GetTimeText(bool asDate, double x) const;
  std::string GetFocusedTimeText(bool asDate) const;

  // Topology.
  // How the supports received become those shown: in percent of max (as received where max is 0), a
  // negative one shown as none unless kept; the root's own and the last record's set or left.
  struct TSupportRule {
    double max = 0;
    bool negativeKept = false, rootSet = false, lastSet = false;
  };
  virtual TSupportRule SupportRule() const;
  // Called after the supports are set.
  virtual void JoinRootSupports() {}
  void ComputeSupportValues();
  virtual void MoveRootTo(TNode* node, bool midpoint);
  virtual void MoveRootOffChild();
  virtual void MoveRoot();
  virtual void MakeRootOnMidPoint();
  virtual void MakeRootByOutgroup(bool rearrange);
  virtual void MakeRootByTaxa(const TStringList& names, bool rearrange);
  virtual void FlipCluster();
  virtual void FlipAllCluster();
  void SortInInputOrder();
  void SortBalanced();
  void SortByYear();
  void SortByContinent();
  void SortByGroup();
  void ComputeNodeHeights();
  void FocusOnRoot();
  bool IsRootFocused() const;
  void SetOutgroupMember(int index, bool value);
  bool GetOutgroupMember(int index) const;
  bool HasOutgroup() const;
  int FindOutgroupRootIndex();
  bool IsOutgroupInFirstCluster() const;
  bool InSecondRootCluster(int index) const;
  void GetRootSideTaxa(std::vector<std::string>& list) const;
  bool IsInCompressedCluster(const TNode* node) const;
  TNode* FindCompressedAncestor(TNode* node) const;

  // Focus.
  void FocusOnNode(int n);
  void FocusOnBranch(int n);
  void ClearFocus();
  // The keys of the focus; false when the key went to the scroll box's own handling.
  bool KeyDown(int key, bool shiftHeld);

  // Hit tests, find and in-place editing (TreeHitTest.cpp). x, y are canvas points: the scroll position
  // turns them into picture points, and node positions get the margins.
  int GetNodeAtPoint(int x, int y);
  int GetBranchAtPoint(int x, int y);
  bool FocusOnNodeAtPoint(int x, int y);
  bool FocusOnBranchAtPoint(int x, int y);
  void FocusOnName(int n);
  void FocusOnValue(int n);
  bool IsNameFocused() const { return FocusedNameIndex > 0; }
  int FindTaxonIndex(const std::string& name) const;
  int FindMrca(int i, int j) const;
  int FindMrcaOfNames(const std::string& a, const std::string& b) const;
  // Raises "failed to find <name> in the tree" for a name not in the tree.
  int FindMrcaOfTaxa(const std::vector<std::string>& names) const;
  // Raises "missing taxa names for finding mrca" when either name is empty.
  int FindMrcaOfCalibration(const TCalibrationTime& calibration) const;
  bool IsGeneDupFocused() const { return NodeFocused && FocusIndex > 0 && Node(FocusIndex)->isGeneDup; }
  bool IsSpeciationFocused() const { return NodeFocused && FocusIndex > 0 && Node(FocusIndex)->isSpeciation; }
  bool GetClusterEdgeTips(int n, int& first, int& last) const;
  bool GetClusterEdgeNames(int n, std::string& first, std::string& last) const;
  void GetFocusedNodeLabel(bool fromCluster, std::string& text) const;
  int FindTaxonName(const std::string& query, bool anywhere, int& focused, bool newSearch,
                    bool highlightAll) override;
  int FindNodeLabel(const std::string& query, bool anywhere, int& focused, bool newSearch,
                    bool highlightAll) override;
  std::vector<TNodeDisplayInfo> GetTipDisplayInfos(int n) const;
  std::vector<TNodeDisplayInfo> GetInternalDisplayInfos(int n) const;
  void ClearSearchHighlights();
  bool NameHitTest(int x, int y);
  bool BranchValueHitTest(int x, int y);
  int BranchLengthLabelAt(int x, int y);
  int TimeLabelAt(int x, int y);
  // In picture coordinates.
  TRect BranchLengthLabelRect(int n);
  TRect TimeLabelRect(int n);
  // Whether the canvas point lies on a label the user may edit; IsNearLabel tries the points around it.
  bool IsOverLabel(int x, int y);
  bool IsNearLabel(int x, int y, int radius);
  // The same answers by walking every node, for checking the index.
  int GetNodeAtPointByScan(int x, int y) const;
  int GetBranchAtPointByScan(int x, int y) const;
  // How many straight branches the last query tested exactly (the index keeps it to a few).
  int BranchTestsOfLastHit() const { return FBranchTests; }
  bool IsOverLabelByScan(int x, int y);
  TRect GetNamePosition(int n);
  void ScrollToTaxon(const std::string& name);
  std::vector<std::string> GetNodeTable() const;
  void InvalidateHitIndex();
  // Where the in-place editor opens, in canvas coordinates, and with what text and font.
  struct TEditorPlace {
    TRect Rect;
    std::string Text;
    TTreeFont Font;
  };
  bool GetNameEditorPlace(TEditorPlace& place);
  bool GetValueEditorPlace(TEditorPlace& place);
  // The width the editor grows to for its text, and its new left edge (value editor), within the view.
  int EditorGrowWidth(const TEditorPlace& place, const std::string& text, int& left, bool forValue);
  virtual void EndNameEdit(const std::string& text);
  virtual void EndValueEdit(const std::string& text);
  bool EditNamesAllowed = true, EditValuesAllowed = false, NamesAreChanged = false;
  int32_t ValueIndex = 0;
  bool ValueFocused = false;
  int32_t LastFoundIndex = 0;
  std::function<void()> OnNameClick, OnSearch;
  // Asks the view to scroll so that the picture point is its top-left corner.
  std::function<void(int, int)> OnScrollRequest;
  std::function<void()> OnHideEditor;

  // Attributes.
  void ApplyNodeAttributes();
  TNodeAttrib* GetNodeAttrib(const TNode* node) const;
  TNodeMarker GetShownMarker(const TNode* node) const;
  int GetMarkerSize(const TNode* node);
  int GetLineWidth(const TNode* node) const;
  // own: the node's attribute.
  int GetLineWidth(const TNode* node, const TNodeAttrib& own) const;
  int GetBranchWidth(const TNode* node) const;
  void SetUseSubtreeAttrib(bool value);
  void SetUseGroupAttrib(bool value);
  void DeleteSubtreeAttribs();
  void ComputeCaptionRoom(TNodeAttrib& attrib);
  TNodeAttribList& SubtreeAttribList() { return FAttribList; }
  TNodeAttribList& GroupAttribList() { return FGroupAttribList; }
  TNodeAttribList& AutoCompressAttribList() { return FAutoAttribList; }
  const TNodeAttribList& SubtreeAttribList() const { return FAttribList; }
  const TNodeAttribList& GroupAttribList() const { return FGroupAttribList; }
  const TNodeAttribList& AutoCompressAttribList() const { return FAutoAttribList; }

  // Queries and small services.
  bool CanShowScale() const { return XScale > 1e-15 && !TopologyOnly; }
  bool CanShowTimeScale() const;
  void SetScaleText(const std::string& text);
  void SetScaleTick(double value);
  void SetTimeText(const std::string& text);
  int GetScaleInfo(int& position, std::string& text) const;
  void SetPixelsPerUnit(int p);
  void CompressCluster(int n);
  std::string ClusterCaption(const TNode* v, const TNodeAttrib& a) const;
  void UncompressCluster(int n);
  void NumberInternalNodes();
  void ClearInternalNodeLabels();
  double GetMinPositiveBranchLength() const;
  std::vector<TNode*> GetNearestTips(int n) const;
  std::vector<TNode*> GetFarthestTips(int n) const;
  double NodeDistance(int a, int b) const;
  void HighlightNode(int n, bool on, TColor colour);
  void SetTipHighlighted(int n, bool on);
  void SetMappedName(int n, const std::string& name);
  int FirstUnmappedTip(int n) const;
  void BeginResizeMode();
  void EndResizeMode();
  bool IsOTUFocused() const { return NodeFocused && FocusIndex >= 1 && FocusIndex <= FNoOfOTUs; }
  bool IsTipBranchFocused() const { return BranchFocused && FocusIndex >= 1 && FocusIndex <= FNoOfOTUs; }
  bool FocusedNodeIsOutgroup() const;
  int32_t GetNumGeneDups() const;
  int32_t GetNumSpeciations() const;
  std::string NumDupsBreakdown() const;
  bool HasTaxonMarkers() const;
  bool HasMarkedNodes() const;

  // Properties with rules.
  int32_t TreeWidth() const { return TopologyOnly ? TopologyWidth : FTreeWidth; }
  void SetTreeWidth(int32_t w);
  double BLenScale() const { return FBLenScale; }
  void SetBLenScale(double scale);
  int32_t PixelsPerOTU() const { return FPixelsPerOTU; }
  void SetPixelsPerOTU(int32_t p);
  int32_t PixelsPerGroupMember() const { return FPixelsPerGroupMember; }
  void SetPixelsPerGroupMember(int32_t p);
  int32_t CenterMargin() const { return FCenterMargin; }
  void SetCenterMargin(int32_t m);
  TTreeStyle TreeStyle() const { return FTreeStyle; }
  void SetTreeStyle(TTreeStyle s);
  TBranchStyle BranchStyle = bsRectangular;
  bool ShowTopologyOnly() const { return isCondensed || FShowTopologyOnly; }
  virtual void SetShowTopologyOnly(bool value);
  void SetIsCondensed(bool value);
  bool ShowStats() const { return FShowStats; }
  void SetShowStats(bool v);
  bool ShowStatsRange() const { return FShowStatsRange; }
  void SetShowStatsRange(bool v);
  bool ShowDataCoverage() const { return FShowDataCoverage; }
  void SetShowDataCoverage(bool v);
  bool ShowNodeIds() const { return FShowNodeIds; }
  void SetShowNodeIds(bool v);
  bool DisplayNetBootstrap() const { return FDisplayNetBootstrap; }
  void SetDisplayNetBootstrap(bool v);
  bool ShowBLen() const { return FTreeStyle == tsTraditional && FShowBLen; }
  void SetShowBLen(bool v) { FShowBLen = v; }
  virtual bool GetShowCharState() const;
  void SetShowCharState(bool v) { FShowCharState = v; }
  bool ShowOTUName() const { return FAttribList.Items(0)->ShowTaxonName; }
  void SetShowOTUName(bool v);
  bool ShowSpeciesName() const { return FAttribList.Items(0)->ShowSpeciesName; }
  void SetShowSpeciesName(bool v);
  bool ShowOTUMarker() const { return FAttribList.Items(0)->ShowTaxonMarker; }
  virtual void SetShowOTUMarker(bool v);
  int32_t StatsCutoff() const { return FStatsCutoff; }
  void SetStatsCutoff(int32_t v);
  double BLenCutoff() const { return FBLenCutoff; }
  void SetBLenCutoff(double x);
  void SetStatsOffsetFromFont();
  void SetOTUFont(const TTreeFont& f);

  virtual bool GetIsBranchLength() const { return SBL > 1e-14; }
  bool isBranchLength() const { return GetIsBranchLength(); }
  virtual bool GetIsSE() const { return isSE; }
  virtual bool GetIsStats() const { return isStats; }
  virtual bool GetIsTimes() const { return isTimes; }

  // Navigation (TreeInfoReaders.cpp).
  int GetAncestorIndex(int n) const;
  int DupOrdinal(bool geneDups) const;
  bool FocusNextDupNode(int& ordinal, int& nodeNumber, bool geneDups, bool backward);

  // Node queries and small services (TreeInfoReaders.cpp).
  int GetMaxOTUNameWidth();
  std::string GetFocusedTaxonName() const;
  // The earliest and latest sampling date of the focused cluster's tips; false without focus or dates.
  bool GetFocusedNodeDates(std::string& earliest, std::string& latest) const;
  // A copy of the records as simple nodes (resized to the node count; nodes already there are reused).
  void BuildSimpleTree(std::vector<std::unique_ptr<TSimpleTreeNode>>& nodes) const;
  bool FocusedTipHasTimeMapData() const;
  bool IsFocusedNodeCalibrated() const;
  void SetTimeMapData(int n, void* data);
  // The map records of the tips below internal node n, the first child's side first; each is told its
  // side through InFirstLineage. A tip raises.
  template <class TRecord>
  void GetTimeMapData(int n, std::vector<TRecord*>& list) const {
    for (const auto& [data, first] : TimeMapDataBelow(n)) {
      auto* r = static_cast<TRecord*>(data);
      r->InFirstLineage = first;
      list.push_back(r);
    }
  }
  // Each record goes to the node at its OtuIndex (0-based); every other node loses its record.
  template <class TRecord>
  void AttachTimeMapData(const std::vector<TRecord*>& list) {
    ClearTimeMapData();
    for (TRecord* r : list)
      if (r && r->OtuIndex >= 0 && r->OtuIndex < GetNoOfNodes()) Node(r->OtuIndex + 1)->timeMapData = r;
  }
  void ClearCalibratedNodes();
  void SetCalibratedNodes(const std::vector<int32_t>& nodes);
  // The node times and calibration markers of the last drawing, by node, in the view's pixels.
  std::vector<std::pair<int, TRect>> DrawnTimeLabels();
  std::vector<std::pair<int, TRect>> DrawnCalibrationMarkers();
  int32_t GetScaleBarHeight();
  // Scroll position to the origin, range four times the picture.
  void UpdateScrollRange();
  int32_t ScaleBarHeight = 0;  // the setting; 0 means from the scale font
  // The confidence bounds of the focused node's time (0 without focus or getter), and the whole days
  // between that time and the latest sampling time, both decimal years.
  double GetFocusedNodeLowerCI() const;
  double GetFocusedNodeUpperCI() const;
  int64_t GetFocusedNodeDaysElapsed() const;
  std::function<double(int)> LowerTimeFunc, UpperTimeFunc;
  TTreePoint ScrollRange;

  // Display settings files (TreeDisplaySettings.cpp); reading and writing fail silently.
  virtual void SaveDisplaySettings(nlohmann::ordered_json& object) const;
  virtual void LoadDisplaySettings(const nlohmann::ordered_json& object);
  void SaveDisplaySettingsToFile(const std::string& fileName) const;
  void LoadDisplaySettingsFromFile(const std::string& fileName);

  // The display tells its observers what changed: its own focus moves, and every writer of the switches
  // below ends with Changed once its change is made. One observer per owner (subscribing again replaces
  // it); observers hear in the order they first subscribed.
  using TChangeObserver = std::function<void(TTreeCustomControl&, TBoxChange)>;
  void Subscribe(const void* owner, TChangeObserver observer);
  void Unsubscribe(const void* owner);
  void Changed(TBoxChange what);

  // Callbacks the window sets.
  std::function<double(int)> NodeTimeFunc;
  std::function<void(int, double&, double&)> HeightRangeFunc;
  std::function<void(TTreeData&)> NodeHeightFunc;
  std::function<void(int)> OnProgress;
  std::function<void()> OnBuildStart, OnBuildDone, OnTreeResize, OnChange, OnInvalidate;
  std::function<void(int)> OnDrawingState;

  // Tree held.
  double SBL = 0;
  double MaxStats = 0;
  double Value = 0, Value2 = 0;
  bool isRooted = false, KeepRoot = false, isSE = false, isStats = false, isTimes = false, isValue = false,
       isValue2 = false, isLinearized = false, HeightsAreTimes = false, isRelativeTime = false,
       SamplingTimeMode = false, HasGeneDups = false, isCondensed = false, TopologyOnly = false,
       Ready = false;
  bool IsGeneDups = false;

  // Layout.
  int32_t TopologyWidth = 400;
  double XScale = 0;
  double MaxDistance = 0;
  int32_t MaxDepthSteps = 0;
  int32_t Radius = 300;
  int32_t StartAngle = 0;
  int32_t LeftMargin = 0, TopMargin = 0, OriginX = 0, OriginY = 0, LowestTipY = 0, NameColumnX = 0;
  int32_t PictureWidth = 0, PictureHeight = 0, ExtentWidth = 0, ExtentHeight = 0;
  int32_t ControlWidth = 105;
  TTreePoint StatsOffset{12, 4};
  TTreePoint TimesOffset{80, 16};

  // Display switches.
  uint8_t BoxKind = 0;
  int32_t CondenseValue = 50;
  int NumberFormat = 2;
  int32_t ScaleDecimals = 2;
  int32_t DivTimeDecimals = 2;
  int32_t DataCoverageDecimals = 0;
  int32_t BLenDecimals = 0;
  bool AllowNegativeStats = false, EqualBranchLengths = false, HideOverlappingDivTimes = true,
       TimesAreDates = false, UseAverageHeights = false, AlignNames = false, HideOverlappingTaxa = true,
       ShowInternalNodeNames = false, ShowCalibratedNodeMarker = true, AllowClickLabels = true;
  bool ShowDivergenceTimes = false, ShowCalibrationTimes = false, ShowScale = true, ShowTimeScale = true,
       ShowSamplingTimeScale = false, ShowCompressedClusterSize = false, ShowHeightErrBar = false,
       ShowRoot = true, HorzTaxonName = false, AlignCaption = false, ShowMappedTreeNames = false,
       FillSubtreeDelta = true, AutoSize = true, ShowGeneDupMarkers = false, ShowSpeciationMarkers = false,
       UseSubtreeAttribs = true, UseGroupAttribs = false, AutoCompressionOn = false;
  // Every branch drawn rectangular whatever the branch style (the topology editor's view).
  bool RectangularBranchesOnly = false;
  TColor DefaultHighlightColor = 16711680;
  Extended LatestSampleTime = 0;
  bool NoProgress = false;
  int32_t ProgressStep = 1;
  int32_t ScreenWidth = 1920;  // the work area's width, for AutoSize

  // Fonts and pens.
  TTreeFont OTUFont, StatsFont, BLenFont, TimesFont, ScaleFont, CharStateFont;
  // The control's own font, and those of internal node labels and captions, as the settings files keep them.
  TTreeFont Font, NodeLabelFont, CaptionFont;
  TBranchInfoPosition StatsPosition = bipAutomatic, TimesPosition = bipAutomatic, BLenPosition = bipAutomatic;
  TTreePen BranchPen, EdgePen, ScalePen, MarkerPen;
  TTreeBrush BranchBrush, FillBrush, OpenBrush;

  // Scales.
  double ScaleTick = 0, ScaleTickStep = 0;
  std::string ScaleText;
  double TimeFactor = 0, LatestTime = 0, TimeTick = 0, TimeTickStep = 0;
  std::string TimeText;
  std::string ScaleCaption, TimeScaleCaption;

  // Focus.
  int32_t FocusIndex = 0;
  bool NodeFocused = false, BranchFocused = false;
  int32_t FocusedNameIndex = 0;
  TTreePoint FocusPoint;

  std::vector<int32_t> CalibratedNodes;
  TTreeDisplaySettingsCache DisplaySettingsCache;
  TTaxaNamesSearch TaxaNamesSearch;
  bool InResizeMode = false;

  // Painting (TreePaint.cpp): the drawing targets, the full redraw through the current renderer, and the
  // picture files.
  void SetDrawingTarget(int target);
  uint8_t DrawingTarget() const;
  TAbstractTreeRenderer& Renderer();
  // Replaces the renderer of a target (the window's canvas, a test's recorder).
  void SetRenderer(int target, std::unique_ptr<TAbstractTreeRenderer> renderer);
  TTreeDrawState& DrawState();
  // Text in the draw state's font through the current renderer: modes 0-3 centre it in the rectangle
  // unturned, turned by 90 and -90 degrees, and upside down; mode 4 writes it at the rectangle's top-left
  // corner turned by angle (tenths of a degree, counter-clockwise).
  void DrawTextInRect(const TRect& r, const std::string& text, int angle, int mode);
  // The scroll position and the visible rectangle, in picture units (margins not added).
  void SetScrollPos(int x, int y);
  TTreePoint ScrollPos() const;
  void SetVisibleRect(const TRect& r);
  TRect VisibleRect() const;
  bool WholePicture() const;
  void SetWholePicture(bool on);
  bool UpdatesLocked = false;
  bool Visible = true;
  bool CalibrationEditing = false, ShowNameBoxes = false;
  // Character states are written beside the tips and not at the inner nodes (imputed single-cell trees).
  bool ShowTipStatesOnly = false;
  // Tells whether a rectangle's pixels are already drawn (non-white); the raster canvas answers it.
  std::function<bool(int, int, int, int)> PixelDrawnAt;
  std::function<void(int, double&, double&, bool&)> TimeRangeFunc;
  std::function<void()> OnAfterPaint;
  // The height of the scale drawn last.
  int32_t ScaleHeight = 0;
  double MinorScaleTick = 0, MinorTimeTick = 0;
  // Screen pixels per design pixel (1 when not larger); the window sets it, the focus mark scales by it.
  double ScreenScale = 1.0;
  // Raster size check: the pixel-format code (0 default, 7 32 bits, 6 24, 5 16, 3 8); canAllocate says
  // whether the platform gives an image of the size. A picture that needs fewer bits than 8 raises the size
  // message.
  static int CheckImageSize(int64_t width, int64_t height,
                            const std::function<bool(int64_t, int64_t)>& canAllocate);
  bool IsNodeVisible(const TNode* node) const;
  bool PointNearView(int x, int y) const;
  bool NodeCrossesView(const TNode* node) const;
  bool IsNodeInView(int n) const;
  bool TimeLabelOverlaps(const TNode* node, int x, int y, const std::string& text);
  virtual void PaintTree();
  void DrawTree();
  virtual void DrawFocus();
  // The focused branch drawn as the topology editor marks it: inverted, then dashed and wide.
  void DrawEditFocus();
  virtual void DrawScale();
  virtual void DrawBranchLengths();
  void DrawCalibrationMarkers();
  // Where the painter puts a node's branch-length label (text w wide) and its time label, in layout units.
  TTreePoint BranchLengthPosition(int n, int w);
  TTreePoint NodeLabelPosition(int n);
  // The Bezier points of a curved branch, in picture units.
  std::vector<TTreePoint> BranchCurve(int n);
  bool SaveAsSVG(const std::string& fileName);
  bool SaveAsPNG(const std::string& fileName);
  bool SaveAsTIFF(const std::string& fileName);
  bool SaveAsBMP(const std::string& fileName);
  bool SaveAsPDF(const std::string& fileName);
  bool SaveAsEMF(const std::string& fileName);
  bool CopyToClipboard();
  ITreeCanvas& MeasureCanvas() { return *FCanvas; }

 protected:
  // Stores the label of an internal node into the attached tree list; the tree box overrides it.
  virtual void StoreInternalNodeLabel(int /*node*/, const std::string& /*label*/) {}
  void Progress(int percent) {
    if (!NoProgress && OnProgress) OnProgress(percent);
  }
  ITreeCanvas& Canvas() { return *FCanvas; }
  int FontHeight(const TTreeFont& f) { return FCanvas->FontHeight(f); }
  int TextWidth(const TTreeFont& f, const std::string& s);

 private:
  void FinishRootMove(bool TNode::*chosen, bool rearrange);
  std::vector<std::pair<void*, bool>> TimeMapDataBelow(int n) const;
  void ClearTimeMapData();
  std::vector<std::pair<const void*, TChangeObserver>> FObservers;
  int32_t FNoOfOTUs = 0;
  // In a mapping of their own when large: a large tree's records go back to the system when they go.
  std::vector<TNode, TMappedAllocator<TNode>> FNodes;
  std::vector<std::string> FInputNames;
  std::unique_ptr<ITreeCanvas> FOwnCanvas;
  ITreeCanvas* FCanvas = nullptr;
  int32_t FTreeWidth = 400;
  double FBLenScale = 0;
  int32_t FPixelsPerOTU = 72;
  int32_t FPixelsPerGroupMember = 8;
  int32_t FCenterMargin = 20;
  TTreeStyle FTreeStyle = tsTraditional;
  bool FShowTopologyOnly = false;
  bool FShowStats = true, FShowStatsRange = false, FShowDataCoverage = false, FShowNodeIds = false,
       FDisplayNetBootstrap = false, FShowBLen = false, FShowCharState = false;
  int32_t FStatsCutoff = 0;
  double FBLenCutoff = 0;
  TNodeAttribList FAttribList, FGroupAttribList, FAutoAttribList;
  int32_t FRow = 0;
  std::shared_ptr<TTreePaintData> FPaint;
  TTreePaintData& Paint();
  std::shared_ptr<TTreeHitIndex> FHitIndex;
  mutable int FBranchTests = 0;
  int GetStraightBranchAtPoint(int x, int y);
  TTreeHitIndex& HitIndex();
  bool NameBox(const TNode* v, TRect& box);
  bool PointInName(int px, int py);
  bool PointOnValueLabel(int px, int py);

  // The walk of the preparation or layout under way, kept so that its steps read one walk and repeated
  // layouts reuse its memory; each step reads it only until the next walk fills it.
  std::vector<TNode*> FWalk;
  // The tree that LoadTreeData hands to InitTree, so that the records are made and filled in one visit.
  struct TLoadSource {
    const TTreeData* tree;
    const std::vector<std::string>& names;
    const std::vector<int32_t>& anc;  // 0-based ancestor of each node, -1 for none
    int32_t root;
  };
  const TLoadSource* FLoadSource = nullptr;
  // Set around InitTree by a caller that makes each record itself (MakeRecord), filled in the same visit:
  // a large tree's records do not stay in the cache between a blank pass and a filling one.
  bool FRecordsLater = false;
  // The next record as InitTree makes it: numbered and sized, blank otherwise. Links may name records not
  // made yet, since the storage is reserved for all of them.
  static const TNode& BlankRecord();
  TNode& MakeRecord(const TNode& blank) {
    TNode& v = FNodes.emplace_back(blank);
    v.index = static_cast<int32_t>(FNodes.size());
    v.otu = v.index <= FNoOfOTUs;
    v.size = v.otu ? 1 : 0;
    v.firstOtu = v.otu ? v.index : 0;
    return v;
  }
  // Checks a tree's node pairs on compact copies: each node's ancestor (0-based, -1 for none) into anc,
  // the children into FWalkLinks, the root and the walk from it into FWalkOrder; false where they do not
  // form one tree of all the nodes.
  bool ReadNodePairs(const TTreeData& tree, std::vector<int32_t>& anc, int32_t& root) const;
  struct TWalkSums {
    double maxTipPath = 0;
    double minBLen = std::numeric_limits<double>::infinity();
    bool outgroup = false;
    TNode* midpoint = nullptr;
  };
  // The walk from the root into compressed clusters (FWalk), with sizes and (when asked) heights along it;
  // total also sums every branch into SBL and, where the tree then has lengths, computes them.
  // reread names the only records whose links or lengths changed since the last walk.
  // supports also sets the supports shown as the records are read (ComputeSupportValues without its pass).
  TWalkSums WalkWithLengths(bool total, bool heights, const std::vector<int32_t>* reread = nullptr,
                            const TSupportRule* supports = nullptr);
  // What WalkWithLengths(false, true, &moving) gives after a root move, where moving holds every record whose
  // links or length the move changed: only their sizes and links are redone, the clusters hanging off the
  // path keep their place in the walk as one block each. False where the last walk does not fit; the
  // whole walk is then due.
  bool RewalkAfterRootMove(const std::vector<int32_t>& moving);
  std::vector<int32_t> FWalkSpare;  // the new order, built beside the last one that it copies from
  void SetSupport(TNode& v, bool last, const TSupportRule& r) const;
  // The last walk's sizes, and its heights and lengths where asked, into the records it met (only, into
  // those alone; their lengths are then not written again).
  void WriteWalkLengths(bool heights, bool lengths, const std::vector<int32_t>* only);
  // A whole write of the last walk's results, due (when due) before anything reads them.
  struct TLengthsWrite {
    bool due = false, heights = false, lengths = false;
  };
  void WriteWalkLengths(const TLengthsWrite& write);
  void WriteWalkLength(size_t i, bool heights, bool lengths);
  // One item per record, so that a walk's pass, which reaches the copies in walk order, finds a node's
  // fields in one place rather than one place per field.
  struct TLengthArrays {
    struct TItem {
      double blen, height, down, out;
      int32_t size, firstOtu, anc;
      uint8_t met;  // 1 met by the walk, 2 tip, 4 outgroup tip, 8 lengths written
    };
    TWorkArray<TItem> at;
    int32_t root = -1;
  };
  TLengthArrays FLengthArrays;
  // sizesFresh says that every cluster's size is up to date once pending, which it writes, is written.
  void ApplyAttributes(bool sizesFresh, const TLengthsWrite& pending);
  // The links of the last walk's nodes (storage offsets, -1 where the walk did not enter) and its order.
  mutable std::vector<int32_t> FWalkLinks, FWalkStack, FWalkOrder;
  // Pre-order from the root, first children first, entering neither tips nor (unless asked) compressed
  // clusters; the order WalkNodes gives.
  void WalkFromRoot(std::vector<TNode*>& out, bool enterCompressed) const;
  // The links of the record at storage place i, for the walk; true where they are those read before.
  bool ReadWalkLinks(const TNode* base, size_t i, bool enterCompressed) const {
    const TNode& v = base[i];
    const bool enter = !v.otu && v.des1 && v.des2 && (enterCompressed || !v.compressed);
    const int32_t d1 = enter ? static_cast<int32_t>(v.des1 - base) : -1;
    const int32_t d2 = enter ? static_cast<int32_t>(v.des2 - base) : -1;
    const bool same = FWalkLinks[2 * i] == d1 && FWalkLinks[2 * i + 1] == d2;
    FWalkLinks[2 * i] = d1;
    FWalkLinks[2 * i + 1] = d2;
    return same;
  }
  // The walk of the links read, from the root.
  void WalkLinks(std::vector<TNode*>& out) const;
  // The root FWalkOrder was walked from over FWalkLinks as they are; null where unknown.
  mutable const TNode* FWalkRoot = nullptr;
  // The nodes shown into FWalk; ShowWalkedNodes makes each visible.
  void WalkShownNodes();
  void ShowWalkedNodes();
  void MoveRootToLast();
  void ClearCompression();
  void ComputeSizesAndHeights();
  void ComputeNodeHeights(const std::vector<TNode*>& preOrder);
  void MirrorCluster(TNode* top);
  void FocusOnRootAfterMove();
  void MeasureNode(TNode* v, const TNodeAttrib& a, bool withSpecies);
  struct TMeasurePass {
    const TTreeFont *set = nullptr, *heightOf = nullptr;
    int height = 0;
    std::string text;
  };
  void MeasureNode(TNode* v, const TNodeAttrib& a, bool withSpecies, TMeasurePass& pass);
  // Layout steps.
  // Rows, x and the y of the nodes between rows (rectangular, else between outer tips) on the walk's
  // copies, written back after.
  void SetRectangularX(bool rectangularY);
  // The y of the nodes between rows on the copies of the records as they are, written back.
  void SetInnerY(bool rectangular);
  // Also finds the lowest tip, first by number, where every tip was written (else none).
  void WriteWalkPositions();
  const TNode* FWalkLowestTip = nullptr;
  void SetEqualStepX();
  void SetSlantedSpans();
  void SetSlantedX();
  // The row of a tip or compressed cluster (its children mark the triangle's far edge); false for any
  // other node. groupGap leaves a group member's room below a compressed cluster.
  bool PlaceRow(TNode* v, bool groupGap);
  void PlaceRows(bool groupGap);
  void SetRectangularY();
  void SetMiddleY();
  void SetCurvedX();
  void AlignMergedCopies();
  void SetCirclePositions();
  // The tip rooms on the walk's copies, children first; the number of tips and compressed clusters shown.
  size_t SetWalkTipSpans();
  // The radial styles' copies into the records, and (where the walk meets every record) the label bounds.
  void WriteRadialPositions(bool sectors);
  void SetRadiationPositions();
  void SetBracketPositions();
  void SetLowestTipY();
  // Where the picture's labels end (the radial styles' tree size spans them) and the lowest tip, first by
  // number. The circle's layout measures them as it places the nodes where it meets every record (fresh),
  // for the lowest tip and the size that follow it at once.
  struct TLabelBounds {
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    const TNode* lowestTip = nullptr;
    bool fresh = false;
    bool moved = false;  // the places were written moved by (-minX, -minY)
    void Add(TTreePoint p);
  };
  TLabelBounds FLabelBounds;
  // Compact copies of the walked nodes' fields by walk place (FWalk), on which the rectangular and radial
  // layouts run so that their passes stream; the records are read once in storage order and written once.
  struct TWalkArrays {
    TWorkArray<int32_t> place, anc, des1, des2, depth, size, subtreeHeight, nameWidth, x, y, reach1, reach2,
        first, second;
    TWorkArray<double> blen, height, radius, tipSpan, angle, sector, cosAngle, sinAngle;
    TWorkArray<uint8_t> kind, hidden, turns;
  };
  TWalkArrays FWalkArrays;
  // The tree size's copies of each record's ancestor (storage offset, -1 where no caption is counted) and
  // attributes.
  struct TSizeArrays {
    std::vector<int32_t> anc, attrib, group;
  };
  TSizeArrays FSizeArrays;
  // Fills the copies from the records (with the name widths if asked); the children of a compressed node,
  // not walked, stay -1. With checkLinks, false where a walked record's children are not those the walk
  // followed (the copies are then not to be used).
  bool ReadWalkArrays(bool nameWidths, bool checkLinks = false);
  // The walk of the nodes shown and the copies: the last walk is taken as it stands while the links it
  // followed hold, which the copies' read checks, so that the records are not read once more for the check.
  // Where the layout needs the walk before its copies (WalksAsItReads false), it has walked already.
  void WalkAndReadCopies(bool nameWidths);
  bool WalksAsItReads() const;
  // The row of the tip or compressed cluster at walk place p (PlaceRow on the copies).
  void PlaceRowAt(size_t p, bool groupGap);
  TTreePoint LabelEnd(const TNode* v);
  TTreePoint LabelEnd(const TNode* v, double cosAngle, double sinAngle);
  // From the place at, with the node's attribute and its font's height given, which a pass over many labels
  // keeps.
  TTreePoint LabelEnd(const TNode* v, TTreePoint at, const TNodeAttrib& a, int fontHeight, double cosAngle,
                      double sinAngle);
  // The layout and the size of the laid-out tree, which may take the layout's measures.
  void LayOutAndSize();
  // Pixels per unit of length and the tree's width from the root's distances, or the topology's flag.
  void SetLengthScale();
  void SizeTree(bool laidOut);
  void SetTreeSizeRadial(bool laidOut);
  void SetTreeSizeTraditional();
  int LabelLength(const TNode* v, bool forTraditional);
  int LabelLength(const TNode* v, const TNodeAttrib& a, bool forTraditional);
};

// The value in fixed notation with at least minDecimals (2..8) decimals and no trailing zeros beyond them.
std::string FormatMinDecimals(double value, int minDecimals);
// Round's value (halves to even) past the values a picture has.
int32_t RoundLayoutUnitFar(double v);
// Round's value (halves to even) as 32 bits: the layout rounds several numbers per node, inline and without
// a library call for the values a picture has. Below 2^51 the sum with 1.5 x 2^52 falls where the doubles
// are whole numbers, so the processor's rounding (to nearest, halves to even) rounds it.
[[gnu::always_inline]] inline int32_t RoundLayoutUnit(double v) {
  constexpr double kShift = 6755399441055744.0, kNear = 2251799813685248.0;
  if (v > -kNear && v < kNear) {
    const double r = (v + kShift) - kShift;
    if (r > -2147483648.0 && r < 2147483647.0) return static_cast<int32_t>(r);
  }
  return RoundLayoutUnitFar(v);
}
// Rounds t to 1, 2 or 5 times a power of ten as the distance scale does.
double RoundScaleTick(double t);

}  // namespace kest

namespace kest {

std::string TreeStyleToString(TTreeStyle style);
TTreeStyle StringToTreeStyle(const std::string& text);
std::string BranchStyleToString(TBranchStyle style);
TBranchStyle StringToBranchStyle(const std::string& text);
std::string BranchInfoPositionToString(TBranchInfoPosition position);
TBranchInfoPosition StringToBranchInfoPosition(const std::string& text);

}  // namespace kest
