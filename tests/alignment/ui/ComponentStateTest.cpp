// The component-state store: a window's first eligible component written out and read back by name.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QWidget>
#include <filesystem>

#include "alignment/ui/ClustalWComponent.h"
#include "core/PrivateFolder.h"
#include "shell/SessionTest.h"
#include "shell/ui/ComponentState.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

namespace fs = std::filesystem;

// Stand-ins with the published properties of the grid and the trace control, known by their class names.
class TGridStandIn : public QWidget {
  Q_OBJECT
  Q_CLASSINFO("ClassName", "TAlignGrid")
  Q_PROPERTY(QFont Font READ font WRITE setFont)
  Q_PROPERTY(QColor Color READ GetColor WRITE SetColor)
  Q_PROPERTY(QColor HighlightColor MEMBER FHighlight)
  Q_PROPERTY(bool ShowColor MEMBER FShowColor)
  Q_PROPERTY(bool ForceAlignment MEMBER FForceAlignment)
  Q_PROPERTY(int DefaultColWidth MEMBER FColWidth)

 public:
  using QWidget::QWidget;
  QColor GetColor() const { return FColor; }
  void SetColor(const QColor& c) { FColor = c; }
  // White, like the 12 of the column width below, is a creation value that later tests read as
  // proof that nothing was restored.
  QColor FColor = Qt::white;
  QColor FHighlight = Qt::black;
  bool FShowColor = true;
  bool FForceAlignment = false;
  int FColWidth = 12;
};

// A descendant is known by its own class name: not eligible.
class TGridDescendant : public TGridStandIn {
  Q_OBJECT
 public:
  using TGridStandIn::TGridStandIn;
};

class TTraceStandIn : public QWidget {
  Q_OBJECT
  Q_CLASSINFO("ClassName", "TTraceEdit")
  Q_PROPERTY(double HorzScale MEMBER FHorzScale)
  Q_PROPERTY(int LineWidth MEMBER FLineWidth)

 public:
  using QWidget::QWidget;
  double FHorzScale = 1.0;
  int FLineWidth = 1;
};

// A window whose grid sits inside a panel, with a non-eligible descendant made before it.
struct TGridWindow {
  // Declared first because the panel's initialiser takes its address. The panel and both grids are
  // its descendants, so destroying the window deletes them and the raw pointers need no cleanup.
  QWidget Window;
  QWidget* Panel = new QWidget(&Window);
  // Built ahead of the real grid under the same panel, so a search in creation order meets it
  // first and has to pass it over.
  TGridDescendant* Other = new TGridDescendant(Panel);
  TGridStandIn* Grid = new TGridStandIn(Panel);
};

// Gives every published property a value other than its creation value, for instance a column
// width of 17 against 12, so a property that is not carried over shows up in the comparison.
void Edit(TGridStandIn& g) {
  QFont f(QStringLiteral("DejaVu Sans Mono"), 15);
  f.setBold(true);
  g.setFont(f);
  g.FColor = QColor(0x12, 0x34, 0x56);
  g.FHighlight = QColor(0xC0, 0xFF, 0xEE);
  g.FShowColor = false;
  g.FForceAlignment = true;
  g.FColWidth = 17;
}

// All tests share one state file, so each starts by removing it and ends by switching the session
// self-test mode off.
class ComponentStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    File = GetPrivateFilePath(kAlignEditMainFormStateFile);
    // The write-failure test leaves a folder at this path. remove_all takes a file or a folder and
    // accepts that nothing is there.
    fs::remove_all(File);
  }
  void TearDown() override { SetSessionTestMode(false); }
  std::string File;
};

TEST_F(ComponentStateTest, AGridsFontColoursAndSwitchesComeBackInANewWindow) {
  EXPECT_EQ(ComponentClassName(TGridWindow().Grid), "TAlignGrid");
  {
    TGridWindow first;
    EXPECT_EQ(FirstEligibleComponent(&first.Window), first.Grid);
    Edit(*first.Grid);
    // A marker on the component that must be skipped: were its state stored and put back, the new
    // window's descendant would show 99 and not 12.
    first.Other->FColWidth = 99;
    // Saved while the window is alive. The block then destroys it, so the second window can get
    // the values from the file alone.
    SaveComponentState(&first.Window, kAlignEditMainFormStateFile);
  }
  ASSERT_TRUE(fs::is_regular_file(File));
  TGridWindow second;
  RestoreComponentState(&second.Window, kAlignEditMainFormStateFile);
  // Edited the same way as the saved grid, so family and colours are compared with what a widget
  // really reports after those calls.
  TGridStandIn expected;
  Edit(expected);
  EXPECT_EQ(second.Grid->font().family(), expected.font().family());
  EXPECT_EQ(second.Grid->font().pointSize(), 15);
  EXPECT_TRUE(second.Grid->font().bold());
  EXPECT_EQ(second.Grid->FColor, expected.FColor);
  EXPECT_EQ(second.Grid->FHighlight, expected.FHighlight);
  EXPECT_FALSE(second.Grid->FShowColor);
  EXPECT_TRUE(second.Grid->FForceAlignment);
  EXPECT_EQ(second.Grid->FColWidth, 17);
  EXPECT_EQ(second.Other->FColWidth, 12);
  // Neither the save nor the restore may have shown a message.
  EXPECT_TRUE(RecordingUI().Log().empty());
}

TEST_F(ComponentStateTest, AClustalWComponentKeepsItsSettingsByName) {
  {
    QWidget window;
    auto* c = new TClustalWComponent(&window);
    EXPECT_EQ(ComponentClassName(c), "TClustalW");
    c->Clustal().ProteinMatrix = blosum;
    c->Clustal().TransitionWeight = 0.3;
    c->Clustal().GuideTreeFile = "/data/g.nwk";
    c->Clustal().ResetGaps = false;
    SaveComponentState(&window, kAlignEditMainFormStateFile);
  }
  QWidget window;
  auto* c = new TClustalWComponent(&window);
  RestoreComponentState(&window, kAlignEditMainFormStateFile);
  EXPECT_EQ(c->Clustal().ProteinMatrix, blosum);
  EXPECT_DOUBLE_EQ(c->Clustal().TransitionWeight, 0.3);
  EXPECT_EQ(c->Clustal().GuideTreeFile, "/data/g.nwk");
  EXPECT_FALSE(c->Clustal().ResetGaps);
  EXPECT_TRUE(c->Clustal().ShowProgress());
}

TEST_F(ComponentStateTest, OnlyTheFirstOfTwoEligibleComponentsIsKept) {
  {
    QWidget window;
    // Made before the grid, which makes the trace control the first eligible component. The grid
    // is edited too, so its state would be noticed if it were stored.
    auto* trace = new TTraceStandIn(&window);
    auto* grid = new TGridStandIn(&window);
    trace->FLineWidth = 3;
    Edit(*grid);
    SaveComponentState(&window, kAlignEditMainFormStateFile);
  }
  QWidget window;
  auto* trace = new TTraceStandIn(&window);
  auto* grid = new TGridStandIn(&window);
  RestoreComponentState(&window, kAlignEditMainFormStateFile);
  EXPECT_EQ(trace->FLineWidth, 3);
  // The grid's creation values, though the saved window had 17 and false here.
  EXPECT_EQ(grid->FColWidth, 12);
  EXPECT_TRUE(grid->FShowColor);
}

TEST_F(ComponentStateTest, NoFileOrAnotherClassesFileLeavesTheCreationValues) {
  {
    TGridWindow first;
    Edit(*first.Grid);
    SaveComponentState(&first.Window, kAlignEditMainFormStateFile);
  }
  // With the edited grid's file deleted, the restore has nothing to read.
  fs::remove(File);
  TGridWindow fresh;
  RestoreComponentState(&fresh.Window, kAlignEditMainFormStateFile);
  EXPECT_EQ(fresh.Grid->FColWidth, 12);
  EXPECT_EQ(fresh.Grid->FColor, QColor(Qt::white));

  {
    QWidget traceWindow;
    // Now the file exists but describes a TTraceEdit, while the window it is offered to has a
    // TAlignGrid as its first eligible component.
    auto* trace = new TTraceStandIn(&traceWindow);
    trace->FLineWidth = 4;
    SaveComponentState(&traceWindow, kAlignEditMainFormStateFile);
  }
  TGridWindow offered;
  RestoreComponentState(&offered.Window, kAlignEditMainFormStateFile);
  EXPECT_EQ(offered.Grid->FColWidth, 12);
  EXPECT_TRUE(offered.Grid->FShowColor);
  EXPECT_FALSE(offered.Grid->FForceAlignment);

  // A window without an eligible component leaves an existing file as it was.
  const std::string before = ReadFileBytes(File);
  QWidget plain;
  new TGridDescendant(&plain);
  SaveComponentState(&plain, kAlignEditMainFormStateFile);
  EXPECT_EQ(ReadFileBytes(File), before);
}

TEST_F(ComponentStateTest, AWriteFailureIsShownExceptInTheSessionSelfTest) {
  // Opening a folder for writing as a file fails, which forces the error path without touching
  // permissions.
  fs::create_directories(File);  // a folder where the file should be
  for (bool selfTest : {false, true}) {
    RecordingUI().Clear();
    SetSessionTestMode(selfTest);
    TGridWindow w;
    SaveComponentState(&w.Window, kAlignEditMainFormStateFile);
    const auto log = RecordingUI().Log();
    if (selfTest) {
      // In self-test mode the same failure must stay silent, so the message checks below are
      // skipped.
      EXPECT_TRUE(log.empty());
      continue;
    }
    ASSERT_EQ(log.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test. The path that
    // follows differs between machines, so only the file name in it is looked for.
    EXPECT_EQ(log[0].Text.rfind("Application Error: failed to write components to stream: cannot write ", 0),
              0u)
        << log[0].Text;
    EXPECT_NE(log[0].Text.find("sfAlignEditMainForm.ini"), std::string::npos);
  }
}

}  // namespace
}  // namespace kest::test

#include "ComponentStateTest.moc"
