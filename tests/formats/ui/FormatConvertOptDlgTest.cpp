/*
 * Operates the dialog through key and mouse events and checks the format it derives from the typed
 * name, its help page and its result. The dialog accepts OK with no format chosen; the refusal
 * comes later, when the converter runs with gm_NONE.
 */
#include "formats/ui/FormatConvertOptDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/HelpBrowser.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "core/VersionInfo.h"
#include "formats/FormatConvertToKest.h"

namespace kest {
namespace {

TEST(FormatConvertOptDlg, TypedExtensionsPreselectTheFormat) {
  TFormatConvertOptDlg dlg;
  EXPECT_EQ(dlg.windowTitle().toStdString(), VersionCaptionPrefix() + ": Select File and Format");
  ASSERT_EQ(dlg.FormatCbx->count(), 11);
  EXPECT_EQ(dlg.GetFileName(), "*.*");
  EXPECT_EQ(dlg.GetImportFormat(), gm_NONE);
  dlg.show();
  struct TCase {
    const char* Typed;
    int Format;
  };
  // One dialog serves the three cases in turn, so notes.txt also shows that an unknown extension
  // clears the format left by data.nex.
  for (const TCase& c :
       {TCase{"data.nex", gm_NEXUS}, TCase{"notes.txt", gm_NONE}, TCase{"seqs.aln", gm_ALN}}) {
    SCOPED_TRACE(c.Typed);
    dlg.FileNameEdit->clear();
    // Typing sends one edit per character, so the dialog also meets partial names; the state after
    // the last character is what counts.
    QTest::keyClicks(dlg.FileNameEdit, c.Typed);
    EXPECT_EQ(dlg.GetImportFormat(), c.Format);
    EXPECT_EQ(dlg.FormatCbx->currentText().toStdString(),
              ImportFormatCaptions[static_cast<std::size_t>(c.Format)]);
  }
}

TEST(FormatConvertOptDlg, F1OpensTheConversionPage) {
  std::vector<std::string> opened;
  const THelpBrowserOpener previous =
      SetHelpBrowserOpener([&](const std::string& p) { opened.push_back(p); });
  TFormatConvertOptDlg dlg;
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTest::keyClick(dlg.FileNameEdit, Qt::Key_F1);
  // The opener refers to the local list, so the previous one goes back before the next assertion
  // can leave the test.
  SetHelpBrowserOpener(previous);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("Convert_to_Kest_Format.htm"), std::string::npos) << opened[0];
}

TEST(FormatConvertOptDlg, OkOnNoneIsAcceptedAndTheConversionNamesTheUnknownFormat) {
  TFormatConvertOptDlg dlg;
  dlg.show();
  dlg.SetFileName("notes.txt");
  QTest::mouseClick(dlg.ToolButton3, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(dlg.GetImportFormat(), gm_NONE);
  auto converter = TFormatConvertToKest::CreateFromLines(
      TStringList{">a", "ACGT"}, static_cast<TImportFormatType>(dlg.GetImportFormat()));
  try {
    converter->ConvertOrRaise();
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_NE(std::string(e.what()).find("Unknown data file format."), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace kest
