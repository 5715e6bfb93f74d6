// The search and replace dialogs over a memo, driven by clicks and keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include "core/CustomIniFile.h"
#include "core/IniPropStorage.h"
#include "core/PrivateFolder.h"
#include "core/ui/DlgReplaceText.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

void Click(QAbstractButton* button) {
  // Near the left edge: on the box of a check box, on the face of a push button.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void SetChecked(QAbstractButton* box, bool on) {
  if (box->isChecked() != on) Click(box);
  ASSERT_EQ(box->isChecked(), on);
}

void TypeInto(QComboBox* box, const char* text) {
  box->lineEdit()->selectAll();
  QTest::keyClicks(box->lineEdit(), QString::fromLatin1(text));
}

QString Status(const TTextSearchDialog* d) {
  return d->CountStatusBar->currentMessage();
}

class SearchDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Memo.resize(400, 200);
    Memo.show();
  }
  void TearDown() override {
    if (Dialog) Dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A search dialog with every option off, searching forward.
  TTextSearchDialog* Open(bool replace) {
    Dialog = replace ? ShowTextReplaceDialog(&Memo, nullptr) : ShowTextSearchDialog(&Memo, nullptr);
    for (QCheckBox* b : {Dialog->cbSearchCaseSensitive, Dialog->cbSearchWholeWords, Dialog->cbSearchFromStart,
                         Dialog->cbSearchSelectedOnly})
      SetChecked(b, false);
    Click(Dialog->rbForward);
    if (auto* r = qobject_cast<TTextReplaceDialog*>(Dialog.data())) SetChecked(r->cbReplaceAll, false);
    return Dialog;
  }
  void SetText(const char* text, int caret) {
    Memo.setPlainText(QString::fromLatin1(text));
    QTextCursor c = Memo.textCursor();
    c.setPosition(caret);
    Memo.setTextCursor(c);
  }
  QPlainTextEdit Memo;
  QPointer<TTextSearchDialog> Dialog;
};

TEST_F(SearchDialogs, FindsTheNextMatchAndCountsTheReachableOnes) {
  struct {
    const char* Name;
    const char* Text;
    int Caret;
    const char* Query;
    bool CaseSensitive, WholeWords, Backwards;
    int SelectedAt;
    const char* Status;
  } cases[] = {
      {"caret after the second of three", "cat dog cat dog cat", 11, "cat", false, false, false, 16,
       "Found 3 of 3"},
      {"case-sensitive, one of each case", "Word and word", 0, "word", true, false, false, 9, "Found 1 of 1"},
      {"case-blind counts both", "Word and word", 0, "word", false, false, false, 0, "Found 1 of 2"},
      {"whole words skip a longer word", "cats cat", 0, "cat", false, true, false, 5, "Found 1 of 1"},
      {"backwards from the end", "ab ab ab", 8, "ab", false, false, true, 6, "Found 3 of 3"},
  };
  for (const auto& c : cases) {
    TTextSearchDialog* d = Open(false);
    SetText(c.Text, c.Caret);
    TypeInto(d->cbSearchText, c.Query);
    SetChecked(d->cbSearchCaseSensitive, c.CaseSensitive);
    SetChecked(d->cbSearchWholeWords, c.WholeWords);
    if (c.Backwards) Click(d->rbBackward);
    Click(d->btnOK);
    EXPECT_EQ(Memo.textCursor().selectionStart(), c.SelectedAt) << c.Name;
    EXPECT_EQ(Memo.textCursor().selectedText().toLower(), QString::fromLatin1(c.Query)) << c.Name;
    EXPECT_EQ(Status(d).toStdString(), c.Status) << c.Name;
    d->close();
  }
  EXPECT_TRUE(RecordingUI().Log().empty());
}

TEST_F(SearchDialogs, NotFoundIsAMessageAndEmptiesTheStatus) {
  TTextSearchDialog* d = Open(false);
  SetText("cat dog", 0);
  TypeInto(d->cbSearchText, "dog");
  Click(d->btnOK);
  EXPECT_EQ(Status(d), QStringLiteral("Found 1 of 1"));
  TypeInto(d->cbSearchText, "zebra");
  Click(d->btnOK);
  EXPECT_TRUE(Status(d).isEmpty());
  EXPECT_EQ(RecordingUI().LastText(), "Search term \"zebra\" not found.");
  // Within the selection only: the match outside it is not reached.
  SetText("dog cat dog", 0);
  QTextCursor c = Memo.textCursor();
  c.setPosition(3);
  c.setPosition(8, QTextCursor::KeepAnchor);
  Memo.setTextCursor(c);
  SetChecked(d->cbSearchSelectedOnly, true);
  TypeInto(d->cbSearchText, "dog");
  RecordingUI().Clear();
  Click(d->btnOK);
  EXPECT_EQ(RecordingUI().LastText(), "Search term \"dog\" not found.");
}

TEST_F(SearchDialogs, TheHistoryHoldsEachTextOnceMostRecentFirst) {
  TTextSearchDialog* d = Open(false);
  d->SetSearchTextHistory("");
  SetText("cat dog cat", 0);
  TypeInto(d->cbSearchText, "cat");
  Click(d->btnOK);
  Click(d->btnOK);
  EXPECT_EQ(d->SearchTextHistory(), "cat");
  TypeInto(d->cbSearchText, "dog");
  Click(d->btnOK);
  TypeInto(d->cbSearchText, "cat");
  Click(d->btnOK);
  EXPECT_EQ(d->SearchTextHistory(), "cat\r\ndog");
  EXPECT_EQ(d->cbSearchText->itemText(0), QStringLiteral("cat"));
}

TEST_F(SearchDialogs, ReplacesTheFirstMatchOfTheTextOrAll) {
  auto* d = qobject_cast<TTextReplaceDialog*>(Open(true));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Replace Text"));
  EXPECT_EQ(d->btnOK->text(), QStringLiteral("Replace"));
  SetText("a a a a a", 9);
  TypeInto(d->cbSearchText, "a");
  TypeInto(d->cbReplaceText, "b");
  Click(d->btnOK);
  EXPECT_EQ(Memo.toPlainText(), QStringLiteral("b a a a a")) << "from the start, whatever the caret";
  EXPECT_EQ(Status(d), QStringLiteral("1 instance of \"a\" replaced with \"b\""));
  SetChecked(d->cbReplaceAll, true);
  Click(d->btnOK);
  EXPECT_EQ(Memo.toPlainText(), QStringLiteral("b b b b b"));
  EXPECT_EQ(Status(d), QStringLiteral("4 instances of \"a\" replaced with \"b\""));
  Memo.undo();
  EXPECT_EQ(Memo.toPlainText(), QStringLiteral("b a a a a")) << "one undo step for all";
  TypeInto(d->cbSearchText, "q");
  Click(d->btnOK);
  EXPECT_EQ(RecordingUI().LastText(), "Search term \"q\" not found");
  EXPECT_EQ(d->ReplaceTextHistory(), "b");
  EXPECT_EQ(d->SearchTextHistory().substr(0, 4), "q\r\na");
}

TEST_F(SearchDialogs, BoxStatesAreStoredAndPresetTheNextDialog) {
  auto* d = qobject_cast<TTextReplaceDialog*>(Open(true));
  SetChecked(d->cbSearchCaseSensitive, true);
  SetChecked(d->cbSearchWholeWords, true);
  SetChecked(d->cbSearchFromStart, true);
  Click(d->rbBackward);
  SetChecked(d->cbReplaceAll, true);
  TypeInto(d->cbSearchText, "needle");
  TypeInto(d->cbReplaceText, "pin");
  d->resize(520, 330);
  Click(d->btnCancel);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Dialog.isNull()) << "a closed dialog frees itself";

  TKestIniFile ini(GetPrivateFile(kSessionIniFile, true));
  EXPECT_TRUE(ini.ReadBool("TTextSearchDialog", "cbSearchCaseSensitive.Checked", false));
  EXPECT_TRUE(ini.ReadBool("TTextSearchDialog", "cbSearchWholeWords.Checked", false));
  EXPECT_FALSE(ini.ReadBool("TTextSearchDialog", "cbSearchSelectedOnly.Checked", true));
  EXPECT_EQ(ini.ReadInteger("TTextSearchDialog", "Width", 0), 520);
  EXPECT_EQ(ini.ReadInteger("TTextSearchDialog", "Height", 0), 330);

  auto* next = qobject_cast<TTextReplaceDialog*>(ShowTextReplaceDialog(&Memo, nullptr));
  Dialog = next;
  EXPECT_TRUE(next->SearchCaseSensitive());
  EXPECT_TRUE(next->SearchWholeWords());
  EXPECT_TRUE(next->SearchFromStart());
  EXPECT_TRUE(next->SearchBackwards());
  EXPECT_TRUE(next->ReplaceAll());
  EXPECT_EQ(next->SearchText(), "needle");
  EXPECT_EQ(next->ReplaceText(), "pin");
  EXPECT_EQ(next->size(), QSize(520, 330));
  // A dialog made without the remembered values (a new run) takes the stored boxes.
  TTextSearchDialog fresh;
  EXPECT_TRUE(fresh.SearchCaseSensitive());
  EXPECT_TRUE(fresh.SearchWholeWords());
  EXPECT_FALSE(fresh.SearchFromStart());
}

}  // namespace
}  // namespace kest
