#include "formats/ui/FormatConvertOptDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
  for (const TCase& c :
       {TCase{"data.nex", gm_NEXUS}, TCase{"notes.txt", gm_NONE}, TCase{"seqs.aln", gm_ALN}}) {
    SCOPED_TRACE(c.Typed);
    dlg.FileNameEdit->clear();
    QTest::keyClicks(dlg.FileNameEdit, c.Typed);
    EXPECT_EQ(dlg.GetImportFormat(), c.Format);
    EXPECT_EQ(dlg.FormatCbx->currentText().toStdString(),
              ImportFormatCaptions[static_cast<std::size_t>(c.Format)]);
  }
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
