// The tumour-clone options dialog through the analysis record's prompt, driven by clicks and keys.
#include "tumour/ui/OstrivaneOptionsDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include "core/AppFlags.h"
#include "core/ui/QtTestUI.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "tumour/OstrivaneOptions.h"

namespace kest {
namespace {

// Clicks the real button, so an action that is missing from the bar or hidden fails here, where
// triggering it directly would pass. A failed ASSERT leaves only this helper, not the calling
// test.
void ClickTool(TOstrivaneOptionsDlg* d, QAction* a) {
  QWidget* b = d->ToolBar->widgetForAction(a);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isVisible());
  QTest::mouseClick(b, Qt::LeftButton);
}

// Ctrl+A selects the old value so that the typed text replaces it. Tab then moves the focus away,
// which ends the editing before the next step.
void Type(QAbstractSpinBox* box, const QString& text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

class OstrivaneOptionsDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { SetIsPrototyperMode(false); }
  void TearDown() override {
    // The dialog is kept from one prompt to the next, so it is released here: the next test must
    // start with fresh values and not with a dialog whose facts function points into this fixture.
    ReleaseOstrivaneOptionsDlg();
    SetIsPrototyperMode(false);
  }
  // The installed function returns the current value at each call, so a test changes what the next
  // prompt sees by assigning here. The order is copy-number data, fraction table, read coverage.
  TOstrivaneInputFacts Facts;
};

TEST_F(OstrivaneOptionsDlgTest, ChoicesMadeByClicksReachTheOptions) {
  Facts = {true, true, 250};
  InstallOstrivaneOptionsDlg([this] { return Facts; });
  // The checks in the handler run only if the dialog appears; this flag keeps the test from
  // passing without them.
  bool seen = false;
  test::WhenModal<TOstrivaneOptionsDlg>([&](TOstrivaneOptionsDlg* d) {
    seen = true;
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Ostrivane Options"));
    // A loaded cancer-cell-fraction table is preselected with its coverage.
    EXPECT_TRUE(d->CommandItems[2]->isChecked());
    EXPECT_EQ(d->ReadCoverageSpinEdit->value(), 250);
    EXPECT_TRUE(d->ReadCoverageSpinEdit->isEnabled());
    EXPECT_EQ(d->ReadCoverageSpinEdit->maximum(), 2147483647);
    EXPECT_EQ(d->FrequencyCutoffSpinEdit->value(), 0.01);
    EXPECT_FALSE(d->SaveSettingsAction->isVisible());
    // Choosing the second format disables the coverage box but does not clear it: the options read
    // afterwards still hold 250.
    test::ClickMark(d->CommandItems[1]);
    EXPECT_FALSE(d->ReadCoverageSpinEdit->isEnabled());
    test::ClickMark(d->OptionBCheckBox);
    EXPECT_FALSE(d->OptionBMaxClustersSpinEdit->isEnabled());
    EXPECT_FALSE(d->OptionBMinSnvsSpinEdit->isEnabled());
    EXPECT_TRUE(d->OptionCNumSnvsSpinEdit->isEnabled());
    // Two clicks bring the option back to where it was, on with its box enabled, so the 8 typed
    // next is read back as "On,8".
    test::ClickMark(d->OptionDCheckbox);
    EXPECT_FALSE(d->OptionDNumSnvsSpinEdit->isEnabled());
    test::ClickMark(d->OptionDCheckbox);
    EXPECT_TRUE(d->OptionDNumSnvsSpinEdit->isEnabled());
    Type(d->OptionDNumSnvsSpinEdit, "8");
    Type(d->NumRepsSpinEdit, "200");
    Type(d->ErrorRateSpinEdit, "0.05");
    test::ClickMark(d->OptionGCheckBox);
    test::Screenshot(*d, "ostrivane_options.png");
    ClickTool(d, d->OkAction);
  });
  // The prompt returns only when the dialog is closed, so its handler has to be registered before
  // this call.
  EXPECT_EQ(ShowOstrivaneOptionsPrompt(), pmrOk);
  ASSERT_TRUE(seen);
  const auto o = OstrivaneOptionsDlg()->GetOptions();
  EXPECT_EQ(o->Command(), "snv");
  EXPECT_EQ(o->NumBinomialReps, 200);
  EXPECT_DOUBLE_EQ(o->ErrorRate(), 0.05);
  EXPECT_DOUBLE_EQ(o->BinomialCutoff(), 0.95);
  EXPECT_DOUBLE_EQ(o->FrequencyCutoff, 0.01);
  EXPECT_EQ(o->ReadCoverage, 250);
  EXPECT_EQ(o->OptionA, "On");
  // An option that is switched off keeps its numbers. Here the switch comes last, after the two
  // numbers, while options C and D put it first.
  EXPECT_EQ(o->OptionB, "5,3,Off");
  EXPECT_EQ(o->OptionC, "On,5");
  EXPECT_EQ(o->OptionD, "On,8");
  EXPECT_EQ(o->OptionG, "Off");
  EXPECT_EQ(o->OptionH, "On");

  // The same dialog comes back with the user's values; Esc cancels.
  TOstrivaneOptionsDlg* first = OstrivaneOptionsDlg();
  // The typed repetitions survive into this prompt, but the input format does not: it is chosen
  // anew from the facts, and the "snv" of the first round is gone.
  Facts = {true, false, 100};
  test::WhenModal<TOstrivaneOptionsDlg>([&](TOstrivaneOptionsDlg* d) {
    EXPECT_EQ(d, first);
    EXPECT_EQ(d->NumRepsSpinEdit->value(), 200);
    // Copy-number data only: "CCF" cannot be chosen, "CNV" is preselected.
    EXPECT_TRUE(d->CommandItems[0]->isChecked());
    EXPECT_FALSE(d->CommandItems[2]->isEnabled());
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(ShowOstrivaneOptionsPrompt(), pmrCancel);

  // Read counts alone: "SNV" is preselected and none of the three can be chosen, nor the coverage.
  Facts = {false, false, 100};
  test::WhenModal<TOstrivaneOptionsDlg>([&](TOstrivaneOptionsDlg* d) {
    EXPECT_TRUE(d->CommandItems[1]->isChecked());
    for (QRadioButton* item : d->CommandItems) EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(d->ReadCoverageSpinEdit->isEnabled());
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(ShowOstrivaneOptionsPrompt(), pmrCancel);
}

TEST_F(OstrivaneOptionsDlgTest, PrototyperSavesTheOptionsFileInsteadOfRunning) {
  SetIsPrototyperMode(true);
  InstallOstrivaneOptionsDlg();
  const auto file = test::MakeTempDir("ostrivane_dlg") / "clones.ini";
  QString proposed;
  test::WhenModal<TOstrivaneOptionsDlg>([&](TOstrivaneOptionsDlg* d) {
    // Every input format may be chosen before any data are loaded.
    for (QRadioButton* item : d->CommandItems) EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(d->OkAction->isVisible());
    test::ClickMark(d->CommandItems[2]);
    Type(d->ReadCoverageSpinEdit, "60");
    // Registered before the click on the save button, because that click opens the file dialog
    // modally inside this one.
    test::WhenModal<QFileDialog>([&](QFileDialog* save) {
      // The proposed name has to be read before selectFile replaces it.
      proposed = save->selectedFiles().value(0);
      save->selectFile(QString::fromStdString(file.string()));
      QMetaObject::invokeMethod(save, "accept", Qt::QueuedConnection);
    });
    ClickTool(d, d->SaveSettingsAction);
  });
  // Saving the file closes the options dialog by itself and counts as OK for the caller.
  EXPECT_EQ(ShowOstrivaneOptionsPrompt(), pmrOk);
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("ostrivane_options.ini"))) << proposed.toStdString();
  TOstrivaneOptions expected;
  // Only these two values are set, the typed coverage and the dialog's starting cutoff. The
  // comparison thus also requires that the dialog leaves the rest at the defaults of
  // TOstrivaneOptions.
  expected.ReadCoverage = 60;
  expected.FrequencyCutoff = 0.01;
  std::string text;
  // Each line ends with a line feed, the last one too, and the file must match byte for byte.
  for (const auto& line : expected.ToStringList()->ToVector()) text += line + "\n";
  EXPECT_EQ(test::ReadFileBytes(file), text);
}

}  // namespace
}  // namespace kest
