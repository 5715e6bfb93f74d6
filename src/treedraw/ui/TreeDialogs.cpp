/*
 * Lets the user edit how a subtree is drawn, sort taxa into outgroup and ingroup, and keep a
 * floating information window beside a tree. For the subtree options, a caller loads a node
 * attribute into the controls with SetNodeAttrib, runs the dialog, and after OK has GetNodeAttrib
 * write the controls back. The link between them is the row number of the sample combo boxes, so
 * list order, painted samples and value tables must stay in step. The outgroup dialog treats its
 * two list boxes as the working state and copies them to string vectors for the caller. The two
 * dialogs are held in module-level pointers that registered factories fill and ReleaseTreeDialogs
 * empties.
 */
#include "treedraw/ui/TreeDialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QSpinBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/DrawingStylesQt.h"
#include "core/ui/HelpKey.h"
#include "core/ui/WholeImageFile.h"
#include "shell/WindowFactories.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/OutgroupSelection.h"
#include "treedraw/ui/TreeQtCanvas.h"

namespace kest {

namespace {

// Path relative to the private folder; GetPrivateFilePath turns it into the real location.
constexpr const char* kSessionIni = "Private/Ini/KestSessionFile.ini";

// Draws the rows of the open drop-down by calling back into the combo box, so the list and the
// closed box show the same sample.
class TSampleDelegate : public QStyledItemDelegate {
 public:
  // The box is both parent and paint source, so Qt deletes the delegate with it and FBox cannot
  // outlive its target.
  explicit TSampleDelegate(TSampleComboBox* box) : QStyledItemDelegate(box), FBox(box) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    // PaintItem draws only the foreground, so the row background has to be filled first. The
    // sample keeps its own colours on a highlighted row too.
    p->fillRect(option.rect,
                (option.state & QStyle::State_Selected) ? option.palette.highlight() : QBrush(Qt::white));
    FBox->PaintItem(*p, option.rect, index.row());
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Marker and fill rows have empty text and would otherwise get a very small size hint; the
    // floor of 60 by 18 leaves room for their drawings.
    return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(60, 18));
  }

 private:
  TSampleComboBox* FBox;
};

}  // namespace

// Row order is a contract: SetNodeAttrib and GetNodeAttrib convert rows to enum values by cast or
// by table, and PaintItem picks the drawing by row. Inserting or moving an item means changing
// those places as well.
TSampleComboBox::TSampleComboBox(TKind kind, QWidget* parent) : QComboBox(parent), FKind(kind) {
  setItemDelegate(new TSampleDelegate(this));
  switch (kind) {
    case skMarker:
      addItem(QStringLiteral("none"));
      // Ten blank rows stand for five shapes, each in a hollow and a filled form; PaintItem draws
      // them from the row number alone.
      for (int i = 1; i <= 10; ++i) addItem(QString());
      break;
    case skBranchOption:
      addItems({"Full Branch", "Half Branch", "No Branch", "BranchOnly"});
      break;
    case skBranchWidth:
      // These nine rows run parallel to kThickness in PaintItem and to kBranchWidths, which holds
      // the values that are stored.
      addItems({"  Min", "  1 pt", "  2 pt", "  3 pt", "  4 pt", "  5 pt", "  6 pt", "  8 pt", "10 pt"});
      break;
    case skBranchStyle:
      addItems({"Solid", "Dash", "Dot"});
      break;
    case skBracketStyle:
      addItems({"Square", "Line", "None"});
      break;
    case skFillStyle:
      // One blank row for each entry of kFills and of kFillStyles.
      for (int i = 0; i < 8; ++i) addItem(QString());
      break;
  }
  setMinimumWidth(110);
}

// Changes the painter's pen and brush and does not restore them. The delegate wraps the call in
// save and restore, while paintEvent uses a painter of its own.
void TSampleComboBox::PaintItem(QPainter& p, const QRect& r, int i) const {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::black);
  const QString text = itemText(i);
  const int textW = p.fontMetrics().horizontalAdvance(text);
  // Right-aligns the label so that line samples can fill the space to its left. With r.right() at
  // 109 and a text 30 wide, the label starts at 77.
  const int textLeft = r.right() - 2 - textW;
  const int mid = r.top() + r.height() / 2;
  switch (FKind) {
    case skMarker: {
      if (i == 0) {
        p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        break;
      }
      const int cx = r.left() + p.fontMetrics().horizontalAdvance(QStringLiteral("N")) + r.height() / 2;
      // Leaves 3 pixels above and below: a row 18 high gives half = 6, hence a marker box of 12 by
      // 12.
      const int half = r.height() / 2 - 3;
      // Odd rows are hollow, even rows keep the black brush. Row 3 is a hollow square since (3 -
      // 1) / 2 = 1, row 4 the filled one; rows 9 and 10 reach the default case, the diamond.
      if (i % 2 == 1) p.setBrush(Qt::NoBrush);
      const QRect box(cx - half, mid - half, 2 * half, 2 * half);
      switch ((i - 1) / 2) {
        case 0:
          p.drawEllipse(box);
          break;
        case 1:
          p.drawRect(box);
          break;
        case 2:
          p.drawPolygon(QPolygon({QPoint(cx, box.top()), box.bottomRight(), box.bottomLeft()}));
          break;
        case 3:
          p.drawPolygon(QPolygon({box.topLeft(), box.topRight(), QPoint(cx, box.bottom())}));
          break;
        default:
          p.drawPolygon(QPolygon({QPoint(cx, box.top()), QPoint(box.right(), mid), QPoint(cx, box.bottom()),
                                  QPoint(box.left(), mid)}));
      }
      break;
    }
    case skBranchOption: {
      const int top = r.top() + 3, bottom = r.bottom() - 3, x0 = r.left();
      const QPen thin(Qt::black, 1), thick(Qt::red, 3);
      // The sample is a small tree, with the parts that belong to the option in thick red and the
      // rest in thin black. Row 0 marks fork, horizontal stem and vertical stem; row 1 drops the
      // vertical stem; row 2 marks the fork alone; row 3 marks the horizontal stem alone.
      const bool fork = i != 3, stemAcross = i == 0 || i == 1 || i == 3, stemUp = i == 0;
      p.setPen(fork ? thick : thin);
      p.drawLine(x0 + 30, top, x0 + 55, top);
      p.drawLine(x0 + 30, bottom, x0 + 55, bottom);
      p.drawLine(x0 + 30, top, x0 + 30, bottom);
      p.setPen(stemUp ? thick : thin);
      p.drawLine(x0 + 5, r.bottom(), x0 + 5, mid);
      p.setPen(stemAcross ? thick : thin);
      p.drawLine(x0 + 5, mid, x0 + 30, mid);
      break;
    }
    case skBranchWidth: {
      // The first row stores width 0 but is painted 1 pixel high, because a filled rectangle of
      // height 0 would show nothing.
      static const int kThickness[] = {1, 1, 2, 3, 4, 5, 6, 8, 10};
      const int t = kThickness[std::clamp(i, 0, 8)];
      // The bar is centred on mid and ends 2 pixels before the label. The lower limit of 0 keeps
      // the width from going negative when the box is too narrow for both.
      p.fillRect(QRect(r.left() + 4, mid - t / 2, std::max(0, textLeft - 2 - (r.left() + 4)), t), Qt::black);
      p.drawText(QRect(textLeft, r.top(), textW + 2, r.height()), Qt::AlignVCenter, text);
      break;
    }
    case skBranchStyle: {
      static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
      p.setPen(QPen(Qt::black, 1, kStyles[std::clamp(i, 0, 2)]));
      p.drawLine(r.left() + 4, mid, textLeft - 4, mid);
      p.setPen(Qt::black);
      p.drawText(QRect(textLeft, r.top(), textW + 2, r.height()), Qt::AlignVCenter, text);
      break;
    }
    case skBracketStyle: {
      const int x0 = r.left(), top = r.top() + 2, bottom = r.bottom() - 2;
      // Row 0 draws a square bracket opening to the left and row 1 a plain line; row 2 draws no
      // sample, just its text.
      if (i == 0) {
        p.drawLine(x0 + 3, top, x0 + 7, top);
        p.drawLine(x0 + 7, top, x0 + 7, bottom);
        p.drawLine(x0 + 7, bottom, x0 + 2, bottom);
      } else if (i == 1) {
        p.drawLine(x0 + 5, top, x0 + 5, bottom);
      }
      p.drawText(r.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
      break;
    }
    case skFillStyle: {
      static const Qt::BrushStyle kFills[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::BDiagPattern,
                                              Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern,
                                              Qt::HorPattern,   Qt::VerPattern};
      // Must keep the same order as kFillStyles, or the sample would differ from the style that is
      // stored. Row 1 has no brush and shows as an empty outline.
      p.setBrush(QBrush(Qt::black, kFills[std::clamp(i, 0, 7)]));
      p.drawRect(r.adjusted(2, 2, -3, -3));
      break;
    }
  }
}

// The style draws the frame and arrow, and PaintItem then fills the edit field with the sample of
// the current row. With no current row (index -1) the field stays empty.
void TSampleComboBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  opt.currentText.clear();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  if (currentIndex() >= 0) PaintItem(p, r, currentIndex());
}

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent) {
  // FColor already starts out black, so this call sets the style sheet without emitting
  // ColorChanged.
  SetColor(Qt::black);
  connect(this, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(FColor, this);
    // A cancelled colour dialog returns an invalid colour, which leaves the button as it was.
    if (c.isValid()) SetColor(c);
  });
}

// The comparison has to come before the assignment. ColorChanged goes out after the new colour is
// in place, and for calls from code as well as for user picks, so loading an attribute can emit it
// too.
void TColorButton::SetColor(const QColor& c) {
  const bool changed = c != FColor;
  FColor = c;
  setStyleSheet(QStringLiteral("QPushButton { background: %1; min-width: 40px; }").arg(c.name()));
  if (changed) emit ColorChanged();
}

// ---- Subtree drawing options ----

TSubtreeDlg::TSubtreeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SubtreeDlg"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Subtree Drawing Options"));
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setTabPosition(QTabWidget::West);
  layout->addWidget(PageControl);

  // The page is created without a parent; addTab hands it to PageControl, which then owns it and
  // the controls in its layouts.
  auto* property = new QWidget;
  auto* pl = new QVBoxLayout(property);
  auto* nameRow = new QHBoxLayout;
  NameEditBx = new QLineEdit;
  CaptionFontBtn = new QPushButton(QStringLiteral("&Font"));
  nameRow->addWidget(new QLabel(QStringLiteral("Name/Caption")));
  nameRow->addWidget(NameEditBx, 1);
  nameRow->addWidget(CaptionFontBtn);
  pl->addLayout(nameRow);
  auto* markerBox = new QGroupBox(QStringLiteral("Node/Subtree Marker"));
  auto* ml = new QFormLayout(markerBox);
  MarkerShapeCmbBx = new TSampleComboBox(TSampleComboBox::skMarker, markerBox);
  MarkerColorCmbBx = new TColorButton(markerBox);
  OverwriteMarkerCkBx = new QCheckBox(QStringLiteral("Apply to Taxon Markers"));
  ml->addRow(QStringLiteral("Shape"), MarkerShapeCmbBx);
  ml->addRow(QStringLiteral("Color"), MarkerColorCmbBx);
  ml->addRow(OverwriteMarkerCkBx);
  pl->addWidget(markerBox);
  auto* branchBox = new QGroupBox(QStringLiteral("Branch Line"));
  auto* bl = new QFormLayout(branchBox);
  BranchOptionCmbBx = new TSampleComboBox(TSampleComboBox::skBranchOption, branchBox);
  BranchWidthCmbBx = new TSampleComboBox(TSampleComboBox::skBranchWidth, branchBox);
  BranchStyleCmbBx = new TSampleComboBox(TSampleComboBox::skBranchStyle, branchBox);
  ColorCmbBx = new TColorButton(branchBox);
  bl->addRow(QStringLiteral("Lines"), BranchOptionCmbBx);
  bl->addRow(QStringLiteral("Width"), BranchWidthCmbBx);
  bl->addRow(QStringLiteral("Style"), BranchStyleCmbBx);
  bl->addRow(QStringLiteral("Color"), ColorCmbBx);
  pl->addWidget(branchBox);
  PageControl->addTab(property, QStringLiteral("Property"));

  auto* display = new QWidget;
  auto* dl = new QFormLayout(display);
  ShowCaptionCBx = new QCheckBox(QStringLiteral("Display Caption"));
  VertAlignCBx = new QCheckBox(QStringLiteral("Align Vertically"));
  ShowBracketCBx = new QCheckBox(QStringLiteral("Display Bracket"));
  BracketStyleCmbBx = new TSampleComboBox(TSampleComboBox::skBracketStyle, display);
  BracketWidthSEdit = new QSpinBox;
  // The spin box clamps what SetNodeAttrib gives it: a bracket width of 12 shows as 10, and
  // GetNodeAttrib then writes 10 back.
  BracketWidthSEdit->setRange(1, 10);
  BracketWidthSEdit->setSuffix(QStringLiteral(" Pixels"));
  BracketColorCmbBx = new TColorButton(display);
  ShowTaxonNameCkBx = new QCheckBox(QStringLiteral("Display Taxon Names"));
  ShowNodeMarkerCkBx = new QCheckBox(QStringLiteral("Display Node Markers"));
  ShowTaxonMarkerCkBx = new QCheckBox(QStringLiteral("Display Taxon Markers"));
  NamesFontBtn = new QPushButton(QStringLiteral("&Font"));
  CompressSubtreeCBx = new QCheckBox(QStringLiteral("Compress Subtree"));
  FillStyleCmbBx = new TSampleComboBox(TSampleComboBox::skFillStyle, display);
  CompressedSizeSEdit = new QSpinBox;
  CompressedSizeSEdit->setRange(0, 10);
  CompressedSizeSEdit->setSuffix(QStringLiteral(" Pixels/Taxon"));
  dl->addRow(ShowCaptionCBx);
  dl->addRow(VertAlignCBx);
  dl->addRow(ShowBracketCBx);
  dl->addRow(QStringLiteral("Style"), BracketStyleCmbBx);
  dl->addRow(QStringLiteral("Line Width"), BracketWidthSEdit);
  dl->addRow(QStringLiteral("Color"), BracketColorCmbBx);
  dl->addRow(ShowTaxonNameCkBx, NamesFontBtn);
  dl->addRow(ShowNodeMarkerCkBx);
  dl->addRow(ShowTaxonMarkerCkBx);
  dl->addRow(CompressSubtreeCBx);
  dl->addRow(QStringLiteral("Fill Pattern"), FillStyleCmbBx);
  dl->addRow(QStringLiteral("Vertical Unit"), CompressedSizeSEdit);
  PageControl->addTab(display, QStringLiteral("Display"));

  auto* imagePage = new QWidget;
  auto* il = new QVBoxLayout(imagePage);
  ShowImageCkBx = new QCheckBox(QStringLiteral("Display Image"));
  ImagePositionCBx = new QComboBox;
  ImagePositionCBx->addItems({"After Text", "Before Text", "Above Text", "Below Text"});
  Image = new QLabel;
  Image->setMinimumSize(160, 120);
  Image->setAlignment(Qt::AlignCenter);
  Image->setFrameShape(QFrame::StyledPanel);
  ImageLoadBtn = new QPushButton(QStringLiteral("&Load"));
  ImageClearBtn = new QPushButton(QStringLiteral("&Clear"));
  ImageExportBtn = new QPushButton(QStringLiteral("&Export"));
  il->addWidget(ShowImageCkBx);
  il->addWidget(ImagePositionCBx);
  il->addWidget(Image, 1);
  auto* imageButtons = new QHBoxLayout;
  for (QPushButton* b : {ImageLoadBtn, ImageClearBtn, ImageExportBtn}) imageButtons->addWidget(b);
  il->addLayout(imageButtons);
  PageControl->addTab(imagePage, QStringLiteral("Image"));

  auto* foot = new QHBoxLayout;
  ClearCkBx = new QCheckBox(QStringLiteral("Overwrite Downstream"));
  DefaultCkBx = new QCheckBox(QStringLiteral("Default"));
  HelpBtn = new QPushButton(QStringLiteral("Help"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  OkBtn = new QPushButton(QStringLiteral("OK"));
  OkBtn->setDefault(true);
  foot->addWidget(ClearCkBx);
  foot->addWidget(DefaultCkBx);
  foot->addStretch();
  for (QPushButton* b : {HelpBtn, CancelBtn, OkBtn}) foot->addWidget(b);
  layout->addLayout(foot);

  // Starts at 1 pt, the width that goes with any line style; see the two handlers below that keep
  // width and style compatible.
  BranchWidthCmbBx->setCurrentIndex(1);
  ImageClearBtn->setEnabled(false);
  ImageExportBtn->setEnabled(false);

  ChooseImageToOpen = [this] {
    return QFileDialog::getOpenFileName(this, QString(), QString(),
                                        QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png)"));
  };
  ChooseImageToSave = [this] {
    return QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Images (*.bmp *.jpg)"));
  };
  // Works on the caller's font in place: f changes only when the dialog is accepted, and the
  // result tells whether it was.
  ChooseFont = [this](QFont& f) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, f, this);
    if (ok) f = chosen;
    return ok;
  };
  connect(CaptionFontBtn, &QPushButton::clicked, this, [this] { ChooseFont(CaptionFont); });
  connect(NamesFontBtn, &QPushButton::clicked, this, [this] { ChooseFont(NamesFont); });
  connect(ImageLoadBtn, &QPushButton::clicked, this, [this] { ImageLoadBtnClick(); });
  connect(ImageExportBtn, &QPushButton::clicked, this, [this] { ImageExportBtnClick(); });
  connect(ImageClearBtn, &QPushButton::clicked, this, [this] { ImageClearBtnClick(); });
  // A dashed or dotted line is kept at 1 pt. Choosing Dash while the width is 4 pt moves the width
  // back to 1 pt. The activated signal comes from user choices and not from setCurrentIndex, so
  // this handler and the next do not trigger each other, and SetNodeAttrib triggers neither.
  connect(BranchStyleCmbBx, &QComboBox::activated, this, [this](int i) {
    if (i != 0) BranchWidthCmbBx->setCurrentIndex(1);
  });
  // The reverse rule: a width other than 1 pt, the thinnest row included, turns the style back to
  // Solid, while choosing 1 pt leaves the style alone.
  connect(BranchWidthCmbBx, &QComboBox::activated, this, [this](int i) {
    if (i != 1) BranchStyleCmbBx->setCurrentIndex(0);
  });
  connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpPageForContext(kHelpContext); });
  // Cancel ends with 2, whereas the dialog's built-in reject ends with 0. A caller therefore has
  // to test for 1, the OK result, and not merely for a nonzero value.
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { done(1); });
}

// The Default box is not part of the attribute, so it is cleared here on each showing. An unnamed
// node opens on the first page with the cursor in the name field; a named one keeps the last page
// and puts the focus on Cancel. The attribute should be loaded before the dialog is shown, since
// the choice depends on the name text.
void TSubtreeDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  DefaultCkBx->setChecked(false);
  if (!NameEditBx->text().isEmpty()) {
    CancelBtn->setFocus();
  } else {
    PageControl->setCurrentIndex(0);
    NameEditBx->setFocus();
  }
}

// Has to follow a change of Picture, since export and clear make sense only with a picture
// present.
void TSubtreeDlg::UpdateImageButtons() {
  ImageExportBtn->setEnabled(!Picture.isNull());
  ImageClearBtn->setEnabled(!Picture.isNull());
}

void TSubtreeDlg::ShowPicture() {
  // Scales a copy for display; Picture keeps its full size for export and storage. A 400 by 200
  // picture in a 160 by 120 label shows as 160 by 80.
  Image->setPixmap(Picture.isNull() ? QPixmap()
                                    : QPixmap::fromImage(Picture.scaled(Image->size(), Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation)));
}

void TSubtreeDlg::ImageLoadBtnClick() {
  const QString file = ChooseImageToOpen();
  if (file.isEmpty()) return;
  // The suffix test ignores case. For other suffixes the null format lets Qt work out the type
  // itself.
  const bool bmp = QFileInfo(file).suffix().toUpper() == QLatin1String("BMP");
  // A file that Qt cannot read gives a null image, which replaces the earlier picture, empties the
  // preview and disables Export and Clear.
  Picture = QImage(file, bmp ? "BMP" : nullptr);
  ShowPicture();
  UpdateImageButtons();
}

void TSubtreeDlg::ImageExportBtnClick() {
  const QString file = ChooseImageToSave();
  if (file.isEmpty()) return;
  // Two output formats exist here: a BMP suffix selects BMP, and anything else is written as JPG.
  const bool bmp = QFileInfo(file).suffix().toUpper() == QLatin1String("BMP");
  try {
    SaveImageWhole(Picture, file.toStdString(), bmp ? "BMP" : "JPG");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application error when saving image: ") + e.what());
  }
}

// Affects just the dialog's copy. The attribute loses its image later, when GetNodeAttrib finds
// Picture null.
void TSubtreeDlg::ImageClearBtnClick() {
  Picture = QImage();
  ShowPicture();
  UpdateImageButtons();
}

namespace {

// The width list's items ("  Min" is the thinnest line a pen draws, width 0) and the fill list's styles.
constexpr int kBranchWidths[] = {0, 1, 2, 3, 4, 5, 6, 8, 10};
// Row for row the same patterns as kFills in PaintItem: row 2, for instance, is the backward
// diagonal in both.
constexpr TFPBrushStyle kFillStyles[] = {bsSolid, bsClear,     bsBDiagonal,  bsFDiagonal,
                                         bsCross, bsDiagCross, bsHorizontal, bsVertical};
// The image list's items: after, before, above and below the text.
constexpr TGraphicAlign kImagePositions[] = {gaRight, gaLeft, gaTop, gaBottom};

// A QFont carries no colour, so the colour kept from SetNodeAttrib is passed along and survives
// the round trip through the font dialog.
TTreeFont TreeFontOf(const QFont& q, TColor color) {
  TTreeFont like;
  like.Color = color;
  return TreeFontFromDialog(q, like);
}

// Finds the row of a stored value. A value that is not in the table gives the fallback row, which
// the callers set to 0.
template <class T, size_t N>
int IndexIn(const T (&table)[N], T value, int otherwise) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  return otherwise;
}

}  // namespace

// Fills the controls from an attribute without keeping a reference to it. Some values are fitted
// to what the controls can show, so reading them back may not give exactly the input.
void TSubtreeDlg::SetNodeAttrib(const TNodeAttrib& a) {
  NameEditBx->setText(QString::fromStdString(a.Name));
  CaptionFont = TreeDialogFont(a.CaptionFont);
  FCaptionFontColor = a.CaptionFont.Color;
  // A shape number outside the list shows as the nearest end row.
  MarkerShapeCmbBx->setCurrentIndex(
      std::clamp(static_cast<int>(a.Marker.Shape), 0, MarkerShapeCmbBx->count() - 1));
  MarkerColorCmbBx->SetColor(ToQColor(a.Marker.Color));
  OverwriteMarkerCkBx->setChecked(a.OverwriteMarker);
  // The cast relies on the enum values following the order of the list items; the bracket style
  // below does the same.
  BranchOptionCmbBx->setCurrentIndex(static_cast<int>(a.BranchOption));
  // A width between two items shows the next wider one.
  int width = 0;
  // Width 7 passes 6 and stops at row 7, which is 8 pt. The bound stops the search at the last
  // row, so width 12 shows as 10 pt.
  while (width + 1 < static_cast<int>(std::size(kBranchWidths)) && kBranchWidths[width] < a.LinePen.Width)
    ++width;
  BranchWidthCmbBx->setCurrentIndex(width);
  // Dash-dot lines show as dashed; the other pen styles as solid.
  const TFPPenStyle style = a.LinePen.Style;
  BranchStyleCmbBx->setCurrentIndex(style == psDot                                                     ? 2
                                    : (style == psDash || style == psDashDot || style == psDashDotDot) ? 1
                                                                                                       : 0);
  ColorCmbBx->SetColor(ToQColor(a.LineColor()));
  ShowCaptionCBx->setChecked(a.ShowCaption);
  ShowBracketCBx->setChecked(a.ShowBracket);
  BracketStyleCmbBx->setCurrentIndex(static_cast<int>(a.BracketStyle));
  BracketWidthSEdit->setValue(a.BracketPen.Width);
  BracketColorCmbBx->SetColor(ToQColor(a.BracketPen.Color));
  ShowTaxonNameCkBx->setChecked(a.ShowTaxonName);
  ShowNodeMarkerCkBx->setChecked(a.ShowNodeMarker);
  ShowTaxonMarkerCkBx->setChecked(a.ShowTaxonMarker);
  NamesFont = TreeDialogFont(a.Font);
  // The colours are kept apart because CaptionFont and NamesFont cannot hold them; GetNodeAttrib
  // joins them again.
  FNamesFontColor = a.Font.Color;
  CompressSubtreeCBx->setChecked(a.ManualCompressed);
  FillStyleCmbBx->setCurrentIndex(IndexIn(kFillStyles, a.Brush.Style, 0));
  ShowImageCkBx->setChecked(a.ShowImage);
  ImagePositionCBx->setCurrentIndex(IndexIn(kImagePositions, a.ImagePosition, 0));
  Picture = a.HasImage() ? QImage::fromData(a.Bitmap.Bytes.data(), static_cast<int>(a.Bitmap.Bytes.size()))
                         : QImage();
  ShowPicture();
  UpdateImageButtons();
  ClearCkBx->setChecked(a.OverwriteDownstream);
}

// Overwrites the fields that have controls and leaves the others in the attribute as they were, so
// pass the attribute that was shown or a copy of it. Rounded values are written as displayed: a
// line width of 7 that showed as 8 pt comes back as 8.
void TSubtreeDlg::GetNodeAttrib(TNodeAttrib& a) const {
  a.Name = NameEditBx->text().toStdString();
  a.CaptionFont = TreeFontOf(CaptionFont, FCaptionFontColor);
  // With no current row the index is -1; the limits here and below turn that into the first entry
  // instead of a bad enum value or table index.
  a.Marker.Shape = static_cast<TNodeMarkerShape>(std::max(0, MarkerShapeCmbBx->currentIndex()));
  a.Marker.Color = ToColor(MarkerColorCmbBx->Color());
  a.OverwriteMarker = OverwriteMarkerCkBx->isChecked();
  a.BranchOption = static_cast<TBranchOption>(std::max(0, BranchOptionCmbBx->currentIndex()));
  a.LinePen.Width = kBranchWidths[std::clamp(BranchWidthCmbBx->currentIndex(), 0, 8)];
  // Same order as the branch style list. A dash-dot line that was shown as dashed is therefore
  // stored as psDash.
  static const TFPPenStyle kStyles[] = {psSolid, psDash, psDot};
  a.LinePen.Style = kStyles[std::clamp(BranchStyleCmbBx->currentIndex(), 0, 2)];
  a.SetLineColor(ToColor(ColorCmbBx->Color()));
  a.ShowCaption = ShowCaptionCBx->isChecked();
  a.ShowBracket = ShowBracketCBx->isChecked();
  a.BracketStyle = static_cast<TBracketStyle>(std::max(0, BracketStyleCmbBx->currentIndex()));
  a.BracketPen.Width = BracketWidthSEdit->value();
  a.BracketPen.Color = ToColor(BracketColorCmbBx->Color());
  a.ShowTaxonName = ShowTaxonNameCkBx->isChecked();
  a.ShowNodeMarker = ShowNodeMarkerCkBx->isChecked();
  a.ShowTaxonMarker = ShowTaxonMarkerCkBx->isChecked();
  a.Font = TreeFontOf(NamesFont, FNamesFontColor);
  a.ManualCompressed = CompressSubtreeCBx->isChecked();
  a.Brush.Style = kFillStyles[std::clamp(FillStyleCmbBx->currentIndex(), 0, 7)];
  a.ShowImage = ShowImageCkBx->isChecked();
  a.ImagePosition = kImagePositions[std::clamp(ImagePositionCBx->currentIndex(), 0, 3)];
  // The picture is stored as the file bytes it came in, or as PNG once the user loaded another one.
  const QImage had = a.HasImage()
                         ? QImage::fromData(a.Bitmap.Bytes.data(), static_cast<int>(a.Bitmap.Bytes.size()))
                         : QImage();
  // The old bytes are decoded again and compared by content, so an untouched JPEG keeps its
  // original bytes and is not encoded anew. Loading a picture with identical content also counts
  // as unchanged.
  if (Picture.isNull()) {
    a.ClearImage();
  } else if (had.isNull() || had != Picture) {
    // The buffer writes into this array, so the array must be declared first and outlive it. PNG
    // is lossless, so the stored picture decodes to the same pixels.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Picture.save(&buffer, "PNG");
    a.LoadBitmap(
        TAttribImage{std::vector<uint8_t>(bytes.begin(), bytes.end()), Picture.width(), Picture.height()});
  }
  a.OverwriteDownstream = ClearCkBx->isChecked();
}

// ---- Outgroup selection ----

TSelectOutgroupTaxaDlg::TSelectOutgroupTaxaDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelectOutgroupTaxaDlg"));
  setWindowTitle(QStringLiteral("Select Outgroup Taxa"));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto* outCol = new QVBoxLayout;
  outCol->addWidget(new QLabel(QStringLiteral("Outgroup Taxa")));
  OutgroupListBox = new QListWidget;
  OutgroupListBox->setObjectName(QStringLiteral("OutgroupListBox"));
  // Both lists allow several rows to be selected, so one move can carry a whole group of taxa.
  OutgroupListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  outCol->addWidget(OutgroupListBox);
  auto* inCol = new QVBoxLayout;
  inCol->addWidget(new QLabel(QStringLiteral("Ingroup Taxa")));
  IngroupListBox = new QListWidget;
  IngroupListBox->setObjectName(QStringLiteral("IngroupListBox"));
  IngroupListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  inCol->addWidget(IngroupListBox);
  MoveLeftAction = new QAction(QStringLiteral("<"), this);
  MoveLeftAction->setObjectName(QStringLiteral("MoveLeftAction"));
  MoveRightAction = new QAction(QStringLiteral(">"), this);
  MoveRightAction->setObjectName(QStringLiteral("MoveRightAction"));
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  // The tool buttons take text and behaviour from the actions, so a click and a triggered action
  // run the same handler.
  for (QAction* a : {MoveLeftAction, MoveRightAction}) {
    auto* b = new QToolButton;
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    moves->addWidget(b);
  }
  moves->addStretch();
  lists->addLayout(outCol, 1);
  lists->addLayout(moves);
  lists->addLayout(inCol, 1);
  layout->addLayout(lists, 1);

  ToolBar = new QToolBar(this);
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ImportGroupsAction = ToolBar->addAction(QStringLiteral("&Import OutGroup"));
  ImportGroupsAction->setObjectName(QStringLiteral("ImportGroupsAction"));
  SetDlgImageIndex(ImportGroupsAction, 10);
  CancelAction = ToolBar->addAction(QStringLiteral("Cancel"));
  CancelAction->setObjectName(QStringLiteral("CancelAction"));
  // Takes Escape away from the dialog's default reject, so the key ends with result 2 like the
  // Cancel button.
  CancelAction->setShortcut(Qt::Key_Escape);
  SetDlgImageIndex(CancelAction, 0);
  SaveAction = ToolBar->addAction(QStringLiteral("Save"));
  SaveAction->setObjectName(QStringLiteral("SaveAction"));
  SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  SetDlgImageIndex(SaveAction, 5);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  bar->addWidget(ToolBar);
  bar->addStretch();
  layout->addLayout(bar);

  ChooseGroupsFile = [this] {
    QSettings ini(QString::fromStdString(GetPrivateFilePath(kSessionIni)), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("TSelectOutgroupTaxaDlg"));
    // The folder of the last accepted choice comes first; the current folder is used until one has
    // been remembered. Cancelling leaves the remembered values as they are.
    const QString start = ini.value(QStringLiteral("OpenDialog.InitialDir"), QDir::currentPath()).toString();
    const QString file = QFileDialog::getOpenFileName(this, QString(), start,
                                                      QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (!file.isEmpty()) {
      ini.setValue(QStringLiteral("OpenDialog.FileName"), file);
      ini.setValue(QStringLiteral("OpenDialog.InitialDir"), QFileInfo(file).absolutePath());
    }
    return file;
  };
  connect(MoveLeftAction, &QAction::triggered, this, [this] { MoveLeftActionExecute(); });
  connect(MoveRightAction, &QAction::triggered, this, [this] { MoveRightActionExecute(); });
  connect(ImportGroupsAction, &QAction::triggered, this, [this] { ImportGroupsActionExecute(); });
  connect(CancelAction, &QAction::triggered, this, [this] { done(2); });
  connect(SaveAction, &QAction::triggered, this, [this] { done(1); });
  // A double click runs the same action as the arrow button, so it moves the rows selected at that
  // moment.
  connect(IngroupListBox, &QListWidget::itemDoubleClicked, this, [this] { MoveLeftActionExecute(); });
  connect(OutgroupListBox, &QListWidget::itemDoubleClicked, this, [this] { MoveRightActionExecute(); });
}

// The width hint is read after the pictures have been applied, so that the minimum width suits the
// bar as it is finally shown, plus a 20 pixel margin.
void TSelectOutgroupTaxaDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyDlgButtonPictures(ToolBar);
  setMinimumWidth(ToolBar->sizeHint().width() + 20);
}

namespace {

// Returns the names in row order, which lets Move match them with selection flags by index.
std::vector<std::string> Items(const QListWidget* box) {
  std::vector<std::string> names;
  for (int i = 0; i < box->count(); ++i) names.push_back(box->item(i)->text().toStdString());
  return names;
}

// Replaces the whole content, which also drops the selection and invalidates item pointers held
// from before.
void Fill(QListWidget* box, const std::vector<std::string>& names) {
  box->clear();
  for (const std::string& s : names) box->addItem(QString::fromStdString(s));
}

}  // namespace

// Copies both lists, so the caller's vectors need not live on. A null pointer stands for an empty
// list.
void TSelectOutgroupTaxaDlg::SetTaxa(const std::vector<std::string>* ingroup,
                                     const std::vector<std::string>* outgroup) {
  IngroupTaxa = ingroup ? *ingroup : std::vector<std::string>{};
  OutgroupTaxa = outgroup ? *outgroup : std::vector<std::string>{};
  Fill(OutgroupListBox, OutgroupTaxa);
  Fill(IngroupListBox, IngroupTaxa);
}

// Works on copies of the rows and rebuilds both boxes afterwards. The selection is read before
// Fill, because clearing a box deletes its items together with their selected state.
void TSelectOutgroupTaxaDlg::Move(QListWidget* from, QListWidget* to) {
  if (from->count() == 0) return;
  std::vector<std::string> source = Items(from), target = Items(to);
  std::vector<bool> selected;
  // One flag for each source row, in the same order: with the second of three rows selected the
  // flags are false, true, false.
  for (int i = 0; i < from->count(); ++i) selected.push_back(from->item(i)->isSelected());
  MoveSelectedTaxa(source, selected, target);
  Fill(from, source);
  Fill(to, target);
  UpdateTaxaLists();
}

// The outgroup is the left column, so moving left means joining the outgroup.
void TSelectOutgroupTaxaDlg::MoveLeftActionExecute() {
  Move(IngroupListBox, OutgroupListBox);
}

void TSelectOutgroupTaxaDlg::MoveRightActionExecute() {
  Move(OutgroupListBox, IngroupListBox);
}

// Reads the whole file first and then applies its lines to copies of the two lists. A file that
// cannot be opened raises an error before any name has moved, and the handler puts the same rows
// back.
void TSelectOutgroupTaxaDlg::ImportGroupsActionExecute() {
  const QString file = ChooseGroupsFile ? ChooseGroupsFile() : QString();
  if (file.isEmpty()) return;
  std::vector<std::string> ingroup = Items(IngroupListBox), outgroup = Items(OutgroupListBox);
  try {
    std::ifstream in(file.toStdString());
    if (!in) throw EKestError("Cannot open file \"" + file.toStdString() + "\"");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // Files with Windows line ends can leave a carriage return at the end of a line, where it
      // would become part of the taxon name.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    ImportOutgroupLines(lines, ingroup, outgroup);
  } catch (const std::exception& e) {
    // Names moved by the lines before the failing one stay moved.
    Fill(IngroupListBox, ingroup);
    Fill(OutgroupListBox, outgroup);
    UI().ShowMessage(std::string("Oh no! An error has occurred: ") + e.what());
    return;
  }
  Fill(IngroupListBox, ingroup);
  Fill(OutgroupListBox, outgroup);
  UpdateTaxaLists();
}

// The boxes are the source and the vectors the result that callers read, so this has to run once
// both boxes are filled.
void TSelectOutgroupTaxaDlg::UpdateTaxaLists() {
  OutgroupTaxa = Items(OutgroupListBox);
  IngroupTaxa = Items(IngroupListBox);
}

// ---- Tree information window ----

TTreeInfoForm::TTreeInfoForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  // The Qt::Window flag makes this a window of its own even with an owner, which still deletes it
  // as a child.
  setObjectName(QStringLiteral("TreeInfoForm"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Information"));
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QHBoxLayout;
  StayOnTopChkBx = new QCheckBox(QStringLiteral("STAY IN FRONT"));
  // Set before the signal is connected, so nothing happens yet; the UpdateStayOnTop call at the
  // end of the constructor applies it.
  StayOnTopChkBx->setChecked(true);
  TreeViewerBtn = new QPushButton(QStringLiteral("Tree Viewer"));
  panel->addWidget(StayOnTopChkBx);
  panel->addStretch();
  panel->addWidget(TreeViewerBtn);
  layout->addLayout(panel);
  myPopupMenu = new QMenu(this);
  CopyItem = myPopupMenu->addAction(QStringLiteral("&Copy"));
  CopyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  connect(CopyItem, &QAction::triggered, this, [this] { CopyItemClick(); });
  connect(StayOnTopChkBx, &QCheckBox::toggled, this, [this] { UpdateStayOnTop(); });
  connect(TreeViewerBtn, &QPushButton::clicked, this, [this] { TreeViewerBtnClick(); });
  InstallHelpKey(this, 5512);
  UpdateStayOnTop();
}

// The frame is told to pause but is not deleted here, so it must still be alive at this point, or
// have been detached with SetInfoFrame(nullptr).
TTreeInfoForm::~TTreeInfoForm() {
  if (FFrame) FFrame->Paused = true;
}

void TTreeInfoForm::SetInfoFrame(ITreeInfoFrame* frame) {
  FFrame = frame;
  // The cast holds because the constructor installed a vertical layout. Adding the widget makes it
  // a child of this window, and the stretch of 1 gives it the space below the button row.
  if (frame && frame->Widget()) static_cast<QVBoxLayout*>(layout())->addWidget(frame->Widget(), 1);
}

// Changing a window flag makes Qt hide the window, so its visibility is noted first and restored
// afterwards. During construction it is not visible and stays that way.
void TTreeInfoForm::UpdateStayOnTop() {
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTopChkBx->isChecked());
  if (visible) show();
}

// A frame starts out paused and is released once the window is shown; until then resize events do
// not lay out its grids.
void TTreeInfoForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (FFrame) FFrame->Paused = false;
}

void TTreeInfoForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FFrame && !FFrame->Paused) FFrame->LayoutGrids();
}

// Closing just hides the window: ignoring the event keeps the object and its frame for the next
// showing. The frame is paused before hiding, and OnClosed runs last, when the window is already
// hidden.
void TTreeInfoForm::closeEvent(QCloseEvent* event) {
  if (FFrame) FFrame->Paused = true;
  event->ignore();
  hide();
  if (OnClosed) OnClosed();
}

// Copy is available only with a frame that has selected text. This is worked out just before the
// menu opens, as the selection may have changed since the last time.
void TTreeInfoForm::PreparePopup() {
  CopyItem->setEnabled(FFrame && !FFrame->SelectedText().empty());
}

void TTreeInfoForm::contextMenuEvent(QContextMenuEvent* event) {
  PreparePopup();
  myPopupMenu->popup(event->globalPos());
}

void TTreeInfoForm::CopyItemClick() {
  if (FFrame) QApplication::clipboard()->setText(QString::fromStdString(FFrame->SelectedText()));
}

// TreeViewer is a borrowed pointer, so whoever sets it must clear it before that window is
// destroyed. A null pointer gives a message instead.
void TTreeInfoForm::TreeViewerBtnClick() {
  if (!TreeViewer) {
    UI().ShowMessage("Tree Viewer for this information box not found");
    return;
  }
  TreeViewer->show();
  // Showing a window that is already visible does not bring it forward, hence the separate raise.
  TreeViewer->raise();
}

// ---- Shared windows ----

namespace {

// Owners of the two shared dialogs. They are widgets and so have to be destroyed while the
// QApplication still exists, which is what ReleaseTreeDialogs is for.
std::unique_ptr<TSubtreeDlg> gSubtreeDlg;
std::unique_ptr<TSelectOutgroupTaxaDlg> gOutgroupDlg;

}  // namespace

// Lends the pointer without giving up ownership; it is null again after ReleaseTreeDialogs.
TSubtreeDlg* SubtreeDlg() {
  return gSubtreeDlg.get();
}

TSelectOutgroupTaxaDlg* SelectOutgroupTaxaDlg() {
  return gOutgroupDlg.get();
}

// Registers the factories without creating a dialog. Each factory creates its dialog once and does
// nothing on a repeated run, so pointers already handed out stay valid.
void RegisterTreeDialogs() {
  RegisterSharedWindowFactory("TSubtreeDlg", [] {
    if (!gSubtreeDlg) gSubtreeDlg = std::make_unique<TSubtreeDlg>();
  });
  RegisterSharedWindowFactory("TSelectOutgroupTaxaDlg", [] {
    if (!gOutgroupDlg) gOutgroupDlg = std::make_unique<TSelectOutgroupTaxaDlg>();
  });
}

// Pointers obtained earlier from SubtreeDlg or SelectOutgroupTaxaDlg become invalid here. A second
// call does no harm, and a factory that runs later creates a new dialog.
void ReleaseTreeDialogs() {
  gSubtreeDlg.reset();
  gOutgroupDlg.reset();
}

}  // namespace kest
