/*
 * Works the two data type windows through their widgets and checks the answers they give. Some
 * tests call the OK handler on a window that was never shown and read result() and the message
 * recorder. The prompt tests go through AskInputDataOptions, which returns only after the window
 * has closed, so they queue a timer beforehand that operates the window from inside its event
 * loop. The installed prompt outlives a test, so those tests clear it at their end.
 */
#include "formats/ui/InputDataOptionsDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "core/VersionInfo.h"
#include "core/ui/QtTestUI.h"
#include "formats/InputDataPrompts.h"

namespace kest {
namespace {

class InputDataOptionsDlg : public ::testing::Test {
 protected:
  // The recorder is shared between tests; messages left from an earlier one would break the checks
  // on an empty log.
  void SetUp() override { test::RecordingUI().Clear(); }
  test::TScriptedQtUI Ui;

  // KEST_SCREENSHOT_DIR keeps the pictures of the windows.
  static void Picture(QWidget& w, const std::string& name) {
    w.show();
    // The condition is never true, so this runs the event loop until its limit of 50 is used up,
    // giving the window time to lay out and paint before the grab.
    test::ProcessEventsUntil([] { return false; }, 50);
    const char* keep = std::getenv("KEST_SCREENSHOT_DIR");
    const std::filesystem::path dir = keep ? std::filesystem::path(keep) : test::MakeTempDir("shots");
    const QImage image = w.grab().toImage();
    // A fatal failure leaves only Picture, with the window still shown; the calling test goes on
    // to its next picture.
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString((dir / name).string())));
    w.hide();
  }
};

TEST_F(InputDataOptionsDlg, DefaultsAndTheDistanceEntry) {
  TInputDataOptionsDlg dlg;
  EXPECT_EQ(dlg.windowTitle().toStdString(), VersionCaptionPrefix() + ": Input Data");
  ASSERT_EQ(dlg.DataTypeLBx->count(), 3);
  EXPECT_EQ(dlg.GetDataType(), snNucleotide);
  EXPECT_EQ(dlg.GetMissingSym(), '?');
  EXPECT_EQ(dlg.GetGapSym(), '-');
  EXPECT_EQ(dlg.GetIdenticalSym(), '.');
  EXPECT_TRUE(dlg.LowerLeftBtn->isChecked());
  EXPECT_FALSE(dlg.LowerLeftBtn->isEnabled());

  // Row 2 is the distance entry. It enables the lower-left button and disables the symbol boxes;
  // the sequence rows 0 and 1 do the reverse.
  dlg.DataTypeLBx->setCurrentRow(2);
  EXPECT_EQ(dlg.GetDataType(), snDistance);
  EXPECT_TRUE(dlg.LowerLeftBtn->isEnabled());
  EXPECT_FALSE(dlg.MissingSymEdit->isEnabled());
  // Distances need no symbols: OK closes at once even with empty boxes.
  dlg.GapSymEdit->clear();
  dlg.OkBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(test::RecordingUI().Log().empty());

  dlg.DataTypeLBx->setCurrentRow(1);
  EXPECT_FALSE(dlg.LowerLeftBtn->isEnabled());
  EXPECT_TRUE(dlg.GapSymEdit->isEnabled());
  dlg.HideDistanceOption();
  EXPECT_EQ(dlg.DataTypeLBx->count(), 2);
  EXPECT_TRUE(dlg.LowerLeftBtn->isHidden());
}

TEST_F(InputDataOptionsDlg, OkKeepsTheWindowOpenUntilTheSymbolsPass) {
  TInputDataOptionsDlg dlg;
  dlg.HideDistanceOption();
  // Sets the starting result explicitly, so that a change to Accepted can only come from
  // OkBtnClick.
  dlg.setResult(QDialog::Rejected);
  // The missing symbol now equals the default gap symbol. The message lists missing, gap and
  // identical in that order, hence "-,-,.".
  dlg.MissingSymEdit->setText("-");
  dlg.OkBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  ASSERT_FALSE(test::RecordingUI().Log().empty());
  EXPECT_EQ(test::RecordingUI().LastText(), "Three symbols must be different: -,-,.");
  dlg.MissingSymEdit->setText("N");
  dlg.OkBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.GetMissingSym(), 'N');
}

TEST_F(InputDataOptionsDlg, InstalledPromptAnswersWithTheWindowsChoice) {
  InstallInputDataOptionsPrompt();
  // Queued before the prompt is asked, this fires once the window runs its event loop. The
  // visibility test skips other top-level widgets.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TInputDataOptionsDlg*>(w); d && d->isVisible()) {
        EXPECT_EQ(d->DataTypeLBx->count(), 2);
        d->DataTypeLBx->setCurrentRow(1);
        d->IdenticalSymEdit->setText("x");
        d->OkBtnClick();
        // If OK were refused the window would stay open and the test would hang, so it is closed
        // by force.
        if (d->isVisible()) d->reject();
      }
  });
  TInputDataChoice choice;
  EXPECT_TRUE(AskInputDataOptions(choice));
  EXPECT_EQ(choice.DataType, snProtein);
  EXPECT_EQ(choice.IdenticalSym, 'x');
  SetDataTypePrompt({});
}

TEST_F(InputDataOptionsDlg, InstalledPromptPreselectsTheProposedType) {
  InstallInputDataOptionsPrompt();
  for (const TSnTokenCode proposed : {snProtein, snNucleotide, snNoToken}) {
    // Stays -1 if the window never appears, which fails the row check below.
    int shownRow = -1;
    QTimer::singleShot(0, [&shownRow] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TInputDataOptionsDlg*>(w); d && d->isVisible()) {
          shownRow = d->DataTypeLBx->currentRow();
          d->OkBtnClick();
          if (d->isVisible()) d->reject();
        }
    });
    TInputDataChoice choice;
    choice.DataType = proposed;
    EXPECT_TRUE(AskInputDataOptions(choice));
    // Protein is row 1. Both nucleotide and snNoToken show row 0, so a proposal of no type comes
    // back as snNucleotide.
    EXPECT_EQ(shownRow, proposed == snProtein ? 1 : 0);
    EXPECT_EQ(choice.DataType, proposed == snProtein ? snProtein : snNucleotide);
  }
  SetDataTypePrompt({});
}

TEST_F(InputDataOptionsDlg, PrototyperDataTypeChoices) {
  // The question names its purpose; the choices are the same.
  for (bool workflow : {true, false}) {
    TProtoDataTypeDlg asked(nullptr, workflow);
    EXPECT_EQ(asked.windowTitle().toStdString(),
              VersionCaptionPrefix() + (workflow ? ": Workflow Data Type" : ": Prototyper Data Type"));
    const auto* text = asked.findChild<QLabel*>("PromptLabel");
    ASSERT_NE(text, nullptr);
    // Compared with workflow itself, so the prototyper form must not begin with this question.
    EXPECT_EQ(text->text().startsWith("Which kind of data will your workflows analyse?"), workflow);
  }
  TProtoDataTypeDlg dlg;
  ASSERT_EQ(dlg.DataTypeComboBox->count(), 5);
  EXPECT_EQ(dlg.DataTypeComboBox->currentIndex(), 0);
  EXPECT_EQ(dlg.DataTypeComboBox->itemText(4).toStdString(), "Newick Tree w/ Branch Lengths");
  dlg.DataTypeComboBox->setCurrentIndex(3);
  // Accepts the window and must leave the chosen row 3 as it is.
  dlg.Image1Click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.DataTypeComboBox->currentIndex(), 3);
}

TEST_F(InputDataOptionsDlg, Pictures) {
  TInputDataOptionsDlg full;
  Picture(full, "input-data-options-full.png");
  TInputDataOptionsDlg sequences;
  sequences.HideDistanceOption();
  Picture(sequences, "input-data-options.png");
  TProtoDataTypeDlg proto;
  Picture(proto, "proto-data-type.png");
}

}  // namespace
}  // namespace kest
