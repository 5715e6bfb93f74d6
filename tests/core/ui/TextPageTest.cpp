// The text editor's page: loading, saving, closing with changed text, dropped files and printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QUrl>
#include <filesystem>

#include "core/StringList.h"
#include "core/ui/InnerForm.h"
#include "core/ui/SynMemo.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

std::string MemoText(const TInnerForm& page) {
  return page.SynMemo1->toPlainText().toStdString();
}

void TypeAtEnd(TInnerForm& page, const char* text) {
  page.SynMemo1->moveCursor(QTextCursor::End);
  QTest::keyClicks(page.SynMemo1, QString::fromLatin1(text));
}

class TextPage : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Dir = test::MakeTempDir("page");
    File = Dir / "notes.txt";
    test::WriteFileBytes(File, "first\r\nsecond\rthird\n");
    Page.SetFileName("  " + File.string() + " ");
    Page.LoadFromFile(Page.FileName);
    Page.show();
  }
  fs::path Dir, File;
  TInnerForm Page;
};

TEST_F(TextPage, LoadsAnyLineEndsAndNamesTheFile) {
  EXPECT_EQ(Page.FileName, File.string());
  EXPECT_EQ(Page.ShortName, "notes.txt");
  EXPECT_EQ(MemoText(Page), "first\nsecond\nthird");
  EXPECT_FALSE(Page.Modified());
  EXPECT_ANY_THROW(Page.LoadFromFile((Dir / "missing.txt").string()));
}

TEST_F(TextPage, ClosingChangedTextAsksAndCancelKeepsIt) {
  EXPECT_TRUE(Page.close()) << "unchanged text closes without a question";
  EXPECT_TRUE(RecordingUI().Log().empty());
  Page.show();
  TypeAtEnd(Page, " more");
  ASSERT_TRUE(Page.Modified());

  RecordingUI().QueueAnswer(mrCancel);
  EXPECT_FALSE(Page.close());
  EXPECT_TRUE(Page.isVisible());
  EXPECT_EQ(MemoText(Page), "first\nsecond\nthird more");
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  const auto asked = RecordingUI().Log()[0];
  EXPECT_EQ(asked.Text, "Save changes to " + File.string() + "?");
  EXPECT_EQ(asked.ButtonCaptions, (std::vector<std::string>{"Save", "Discard", "Cancel"}));

  RecordingUI().QueueAnswer(mrNo);
  EXPECT_TRUE(Page.close());
  EXPECT_EQ(test::ReadFileBytes(File), "first\r\nsecond\rthird\n") << "Discard writes nothing";

  Page.show();
  RecordingUI().QueueAnswer(mrYes);
  EXPECT_TRUE(Page.close());
  EXPECT_EQ(test::ReadFileBytes(File), "first\nsecond\nthird more\n");
  EXPECT_FALSE(Page.Modified());
}

TEST_F(TextPage, ANeverSavedPageAsksForAName) {
  TInnerForm page;
  page.show();
  QTest::keyClicks(page.SynMemo1, QStringLiteral("draft"));
  page.Save();
  EXPECT_TRUE(page.Modified()) << "Save of a text without a file does nothing";
  std::string answer;
  int asked = 0;
  page.OnAskFileName = [&] {
    ++asked;
    return answer;
  };
  RecordingUI().QueueAnswer(mrYes);
  EXPECT_FALSE(page.close()) << "no name given: the page stays";
  EXPECT_EQ(MemoText(page), "draft");
  answer = (Dir / "draft.txt").string();
  RecordingUI().QueueAnswer(mrYes);
  EXPECT_TRUE(page.close());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(test::ReadFileBytes(Dir / "draft.txt"), "draft\n");
  EXPECT_EQ(page.ShortName, "draft.txt");
}

TEST_F(TextPage, AFailedSaveIsShownAndKeepsTheChanges) {
  TypeAtEnd(Page, "!");
  EXPECT_FALSE(Page.SaveToFile((Dir / "no" / "such" / "dir.txt").string()));
  EXPECT_TRUE(Page.Modified());
  EXPECT_EQ(RecordingUI().LastText().rfind("Oh no! An error occurred when saving the file: ", 0), 0u)
      << RecordingUI().LastText();
  Page.Save();
  EXPECT_FALSE(Page.Modified());
  EXPECT_EQ(test::ReadFileBytes(File), "first\nsecond\nthird!\n");
}

void DropFiles(TSynMemo* memo, const std::vector<fs::path>& files) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const auto& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &drop);
}

TEST_F(TextPage, DroppedFilesLoadInTurnOrGoToTheHandler) {
  const fs::path a = Dir / "a.txt", b = Dir / "b.txt";
  test::WriteFileBytes(a, "alpha\n");
  test::WriteFileBytes(b, "beta\n");
  DropFiles(Page.SynMemo1, {a, Dir / "gone.txt", b});
  EXPECT_EQ(MemoText(Page), "beta");
  EXPECT_TRUE(RecordingUI().Log().empty());

  TypeAtEnd(Page, "2");
  RecordingUI().QueueAnswer(mrCancel);
  DropFiles(Page.SynMemo1, {a});
  EXPECT_EQ(MemoText(Page), "beta2") << "changed text is not dropped over without asking";

  std::vector<std::string> handled;
  Page.OnFilesDropped = [&](const std::vector<std::string>& files) { handled = files; };
  DropFiles(Page.SynMemo1, {b, a});
  EXPECT_EQ(handled, (std::vector<std::string>{b.string(), a.string()}));
  EXPECT_EQ(MemoText(Page), "beta2");
}

// Horizontal bands of dark rows in the picture, as (top, bottom, left, right) of each band.
struct TBand {
  int Top, Bottom, Left, Right;
};
std::vector<TBand> InkBands(const QImage& image) {
  std::vector<TBand> bands;
  bool inBand = false;
  for (int y = 0; y < image.height(); ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        if (left < 0) left = x;
        right = x;
      }
    if (left >= 0) {
      if (!inBand) bands.push_back({y, y, left, right});
      TBand& b = bands.back();
      b.Bottom = y;
      b.Left = std::min(b.Left, left);
      b.Right = std::max(b.Right, right);
    }
    inBand = left >= 0;
  }
  return bands;
}

TEST_F(TextPage, PrintingHoldsTheVisibleLinesOnly) {
  // Line n is a run of (n mod 9) + 1 hash signs, so the width of a printed line tells which line it is.
  TStringList lines;
  for (int n = 1; n <= 60; ++n) lines.Add(std::string(n % 9 + 1, '#'));
  Page.SetLines(lines);
  Page.resize(300, 160);
  QCoreApplication::processEvents();
  Page.SynMemo1->verticalScrollBar()->setValue(30);
  QCoreApplication::processEvents();
  const int firstLine = Page.SynMemo1->TopLine();
  ASSERT_EQ(firstLine, 31);

  const fs::path pdf = Dir / "page.pdf";
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    Page.PrintTo(printer);
  }
  EXPECT_TRUE(Page.SynMemo1->GutterVisible());
  EXPECT_NE(Page.SynMemo1->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(Page.SynMemo1->verticalScrollBar()->value(), 30);

  // Rendered at the screen's resolution, the picture has the window's size again.
  const int dpi = Page.logicalDpiX();
  QProcess render;
  render.start(
      QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
       QString::fromStdString(pdf.string()), QString::fromStdString((Dir / "page").string())});
  ASSERT_TRUE(render.waitForFinished(20000)) << "pdftoppm (poppler-utils) runs";
  ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
  const QImage image(QString::fromStdString((Dir / "page.png").string()));
  ASSERT_FALSE(image.isNull());

  const std::vector<TBand> bands = InkBands(image);
  const QFontMetrics metrics(Page.SynMemo1->font());
  const int lineHeight = metrics.lineSpacing();
  const int fullyVisible = Page.SynMemo1->viewport()->height() / lineHeight;
  ASSERT_GE(static_cast<int>(bands.size()), fullyVisible);
  EXPECT_LE(static_cast<int>(bands.size()), fullyVisible + 1) << "no line below the window is printed";
  EXPECT_LE(bands.back().Bottom - bands.front().Top, Page.height());
  const double hash = metrics.horizontalAdvance(QLatin1Char('#'));
  for (int k = 0; k < fullyVisible; ++k) {
    const int n = firstLine + k;
    const int width = bands[k].Right - bands[k].Left + 1;
    EXPECT_EQ(qRound(width / hash), n % 9 + 1) << "printed line " << k << " is line " << n;
  }
}

}  // namespace
}  // namespace kest
