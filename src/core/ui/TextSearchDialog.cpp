/*
 * Searches and replaces text in a plain-text memo, with a modeless dialog as the front end. The
 * dialog's boxes become a set of option bits; MemoSearchReplace turns these into a scope, a start
 * position and Qt find flags, and FindMatches walks the document. The match is left as the memo's
 * selection, which is also where the next search continues. Remembered values pass from one dialog
 * to the next through a single settings object, written on closing and read by LoadSettings, while
 * the option boxes and the window size also go to the property storage.
 */
#include "core/ui/TextSearchDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "core/UIServices.h"
#include "core/ui/QtText.h"

namespace kest {

namespace {

constexpr char kDq = '"';

// Only these three options have a Qt flag; scope and replacing are worked out in
// MemoSearchReplace.
QTextDocument::FindFlags FindFlags(TSynSearchOptions options) {
  QTextDocument::FindFlags flags;
  if (options & ssoMatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (options & ssoWholeWord) flags |= QTextDocument::FindWholeWords;
  if (options & ssoBackwards) flags |= QTextDocument::FindBackward;
  return flags;
}

// Document positions with End exclusive: a three-letter match at the very start is 0 to 3.
struct TMatch {
  int Start;
  int End;
};

// The matches in search order from the start position, within the scope; only the first unless all.
std::vector<TMatch> FindMatches(const QTextDocument& doc, const QString& search, int start, int scopeBegin,
                                int scopeEnd, TSynSearchOptions options, bool all) {
  std::vector<TMatch> matches;
  const bool backwards = options & ssoBackwards;
  int pos = start;
  while (true) {
    const QTextCursor c = doc.find(search, pos, FindFlags(options));
    // A match must lie wholly inside the scope: with scope 5 to 10, a match at 9 to 12 ends the
    // search. Going forward, later matches would end even further out, so stopping loses nothing.
    if (c.isNull() || c.selectionStart() < scopeBegin || c.selectionEnd() > scopeEnd) break;
    matches.push_back({c.selectionStart(), c.selectionEnd()});
    if (!all) break;
    // Forward matches don't overlap: "aa" in "aaaa" gives 0 to 2 and 2 to 4. Backwards, each
    // further match starts before the last one, so the loop comes to an end.
    pos = backwards ? c.selectionStart() : c.selectionEnd();
  }
  return matches;
}

}  // namespace

// Matches are collected before anything is edited, and a result of 0 leaves both text and caret as
// they were. The search does not wrap round at the end of its scope.
int MemoSearchReplace(QPlainTextEdit& memo, const QString& search, const QString& replace,
                      TSynSearchOptions options) {
  if (search.isEmpty()) return 0;
  QTextDocument& doc = *memo.document();
  const QTextCursor caret = memo.textCursor();
  // characterCount includes the closing paragraph separator, so "abc" counts 4 and its last cursor
  // position is 3.
  int scopeBegin = 0, scopeEnd = doc.characterCount() - 1;
  // Without a selection, ssoSelectedOnly has no effect and the whole document is the scope.
  const bool inSelection = (options & ssoSelectedOnly) && caret.hasSelection();
  if (inSelection) {
    scopeBegin = caret.selectionStart();
    scopeEnd = caret.selectionEnd();
  }
  const bool backwards = options & ssoBackwards;
  int start;
  // A scoped search begins at the scope's edge. Otherwise it begins beside the current selection,
  // so repeating it moves on: with 4 to 7 selected, forward starts at 7 and backward at 4.
  if ((options & ssoEntireScope) || inSelection)
    start = backwards ? scopeEnd : scopeBegin;
  else
    start = backwards ? caret.selectionStart() : caret.selectionEnd();
  const bool replacing = options & ssoReplace;
  const std::vector<TMatch> matches =
      FindMatches(doc, search, start, scopeBegin, scopeEnd, options, replacing && (options & ssoReplaceAll));
  if (matches.empty()) return 0;
  QTextCursor c(&doc);
  if (!replacing) {
    c.setPosition(matches.front().Start);
    c.setPosition(matches.front().End, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
    return 1;
  }
  // Later matches first, so that earlier positions stay valid; one undo step for all.
  std::vector<TMatch> byPosition = matches;
  // With matches at 2 to 4 and 8 to 10, changing the second first leaves 2 to 4 correct whatever
  // the length of the new text.
  std::sort(byPosition.begin(), byPosition.end(),
            [](const TMatch& a, const TMatch& b) { return a.Start > b.Start; });
  c.beginEditBlock();
  for (const TMatch& m : byPosition) {
    c.setPosition(m.Start);
    c.setPosition(m.End, QTextCursor::KeepAnchor);
    // insertText overwrites the selected match, so an empty replacement deletes it.
    c.insertText(replace);
  }
  c.endEditBlock();
  // The last entry is the match nearest the document's start. Nothing before it was edited, so its
  // Start still holds: a match at 2 replaced by three characters puts the caret at 5.
  c.setPosition(byPosition.back().Start + static_cast<int>(replace.size()));
  memo.setTextCursor(c);
  return static_cast<int>(matches.size());
}

// Initialised once, on the first call; later calls return the same object, so changes made through
// the reference last for the run. Direction, search from start, texts and histories begin at their
// defaults, as only three boxes are read from storage.
TTextSearchSettings& TextSearchSettings() {
  static TTextSearchSettings settings = [] {
    const TIniPropStorage ini("TTextSearchDialog");
    TTextSearchSettings s;
    // These keys must match those in StoreSettings and in the dialog's constructor, or the saved
    // state is no longer found.
    s.SearchCaseSensitive = ini.ReadBool("cbSearchCaseSensitive.Checked", false);
    s.SearchSelectedOnly = ini.ReadBool("cbSearchSelectedOnly.Checked", false);
    s.SearchWholeWords = ini.ReadBool("cbSearchWholeWords.Checked", false);
    return s;
  }();
  return settings;
}

TTextSearchDialog::TTextSearchDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TextSearchDialog"));
  setWindowTitle(QStringLiteral("Search Text"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  auto* layout = new QVBoxLayout(this);
  FTextRows = new QFormLayout;
  Label1 = new QLabel(QStringLiteral("&Search for:"), this);
  cbSearchText = new QComboBox(this);
  cbSearchText->setObjectName(QStringLiteral("cbSearchText"));
  cbSearchText->setEditable(true);
  // Qt must not add entries on Enter by itself; UpdateHistory decides their order and removes
  // repeats.
  cbSearchText->setInsertPolicy(QComboBox::NoInsert);
  cbSearchText->setMinimumWidth(240);
  Label1->setBuddy(cbSearchText);
  FTextRows->addRow(Label1, cbSearchText);
  layout->addLayout(FTextRows);

  auto* optionsRow = new QHBoxLayout;
  gbSearchOptions = new QGroupBox(QStringLiteral("Options"), this);
  auto* options = new QVBoxLayout(gbSearchOptions);
  const auto box = [&](const char* name, const char* caption) {
    auto* b = new QCheckBox(QString::fromUtf8(caption), gbSearchOptions);
    b->setObjectName(QString::fromLatin1(name));
    options->addWidget(b);
    return b;
  };
  cbSearchCaseSensitive = box("cbSearchCaseSensitive", "C&ase sensitivity");
  cbSearchWholeWords = box("cbSearchWholeWords", "&Whole words only");
  cbSearchFromStart = box("cbSearchFromStart", "Search from &start");
  cbSearchSelectedOnly = box("cbSearchSelectedOnly", "&Selected text only");
  optionsRow->addWidget(gbSearchOptions);
  rgSearchDirection = new QGroupBox(QStringLiteral("Direction"), this);
  auto* direction = new QVBoxLayout(rgSearchDirection);
  rbForward = new QRadioButton(QStringLiteral("&Forward"), rgSearchDirection);
  rbBackward = new QRadioButton(QStringLiteral("&Backward"), rgSearchDirection);
  rbForward->setObjectName(QStringLiteral("rbForward"));
  rbBackward->setObjectName(QStringLiteral("rbBackward"));
  // Radio buttons with the same parent exclude each other, so checking one clears the other;
  // SetSearchBackwards relies on this.
  rbForward->setChecked(true);
  direction->addWidget(rbForward);
  direction->addWidget(rbBackward);
  direction->addStretch();
  optionsRow->addWidget(rgSearchDirection);
  layout->addLayout(optionsRow);
  FExtraRows = new QVBoxLayout;
  layout->addLayout(FExtraRows);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK = new QPushButton(QStringLiteral("Search"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  CountStatusBar = new QStatusBar(this);
  CountStatusBar->setObjectName(QStringLiteral("CountStatusBar"));
  CountStatusBar->setSizeGripEnabled(false);
  layout->addWidget(CountStatusBar);

  // btnOKClick is virtual, so a derived dialog's override receives the click.
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  // Gives a dialog created on its own its stored boxes; LoadSettings overwrites them with the
  // values of the run.
  cbSearchCaseSensitive->setChecked(IniPropStorage1.ReadBool("cbSearchCaseSensitive.Checked", false));
  cbSearchSelectedOnly->setChecked(IniPropStorage1.ReadBool("cbSearchSelectedOnly.Checked", false));
  cbSearchWholeWords->setChecked(IniPropStorage1.ReadBool("cbSearchWholeWords.Checked", false));
  const int w = IniPropStorage1.ReadInteger("Width", 0), h = IniPropStorage1.ReadInteger("Height", 0);
  // A size that was never stored reads as 0 and leaves the size to the layout.
  if (w > 0 && h > 0) resize(w, h);
}

bool TTextSearchDialog::SearchBackwards() const {
  return rbBackward->isChecked();
}
void TTextSearchDialog::SetSearchBackwards(bool on) {
  (on ? rbBackward : rbForward)->setChecked(true);
}
bool TTextSearchDialog::SearchCaseSensitive() const {
  return cbSearchCaseSensitive->isChecked();
}
void TTextSearchDialog::SetSearchCaseSensitive(bool on) {
  cbSearchCaseSensitive->setChecked(on);
}
bool TTextSearchDialog::SearchWholeWords() const {
  return cbSearchWholeWords->isChecked();
}
void TTextSearchDialog::SetSearchWholeWords(bool on) {
  cbSearchWholeWords->setChecked(on);
}
bool TTextSearchDialog::SearchFromStart() const {
  return cbSearchFromStart->isChecked();
}
void TTextSearchDialog::SetSearchFromStart(bool on) {
  cbSearchFromStart->setChecked(on);
}
bool TTextSearchDialog::SearchSelectedOnly() const {
  return cbSearchSelectedOnly->isChecked();
}
void TTextSearchDialog::SetSearchSelectedOnly(bool on) {
  cbSearchSelectedOnly->setChecked(on);
}
std::string TTextSearchDialog::SearchText() const {
  return cbSearchText->currentText().toStdString();
}
void TTextSearchDialog::SetSearchText(const std::string& text) {
  cbSearchText->setEditText(Q(text));
}
std::string TTextSearchDialog::SearchTextHistory() const {
  return HistoryText(cbSearchText);
}
void TTextSearchDialog::SetSearchTextHistory(const std::string& history) {
  SetHistoryText(cbSearchText, history);
}

// Never sets the replace bits, so a search from this class cannot change the text.
TSynSearchOptions TTextSearchDialog::GetSearchOptions() const {
  TSynSearchOptions o = 0;
  if (cbSearchCaseSensitive->isChecked()) o |= ssoMatchCase;
  if (cbSearchWholeWords->isChecked()) o |= ssoWholeWord;
  if (rbBackward->isChecked()) o |= ssoBackwards;
  if (cbSearchFromStart->isChecked()) o |= ssoEntireScope;
  if (cbSearchSelectedOnly->isChecked()) o |= ssoSelectedOnly;
  return o;
}

// Writes the run's shared values first, then the part that outlives the run. The replace fields of
// the settings are left alone here.
void TTextSearchDialog::StoreSettings() {
  TTextSearchSettings& s = TextSearchSettings();
  s.SearchBackwards = SearchBackwards();
  s.SearchCaseSensitive = SearchCaseSensitive();
  s.SearchFromStart = SearchFromStart();
  s.SearchSelectedOnly = SearchSelectedOnly();
  s.SearchWholeWords = SearchWholeWords();
  s.SearchText = SearchText();
  s.SearchTextHistory = SearchTextHistory();
  IniPropStorage1.WriteBool("cbSearchCaseSensitive.Checked", SearchCaseSensitive());
  IniPropStorage1.WriteBool("cbSearchSelectedOnly.Checked", SearchSelectedOnly());
  IniPropStorage1.WriteBool("cbSearchWholeWords.Checked", SearchWholeWords());
  IniPropStorage1.WriteInteger("Width", width());
  IniPropStorage1.WriteInteger("Height", height());
}

void TTextSearchDialog::LoadSettings() {
  const TTextSearchSettings& s = TextSearchSettings();
  SetSearchBackwards(s.SearchBackwards);
  SetSearchCaseSensitive(s.SearchCaseSensitive);
  SetSearchFromStart(s.SearchFromStart);
  SetSearchSelectedOnly(s.SearchSelectedOnly);
  SetSearchWholeWords(s.SearchWholeWords);
  SetSearchTextHistory(s.SearchTextHistory);
  SetSearchText(s.SearchText);
}

std::string TTextSearchDialog::HistoryText(const QComboBox* box) {
  std::string text;
  for (int i = 0; i < box->count(); ++i) {
    if (i) text += "\r\n";
    text += box->itemText(i).toStdString();
  }
  return text;
}

void TTextSearchDialog::SetHistoryText(QComboBox* box, const std::string& history) {
  // Clearing an editable box also empties its edit line, so the typed text is saved here and put
  // back at the end.
  const QString text = box->currentText();
  box->clear();
  // Listing CR LF first makes it one break. Empty pieces are skipped below, so an empty history
  // gives no entries instead of a blank one.
  const QStringList lines = Q(history).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  for (const QString& line : lines)
    if (!line.isEmpty()) box->addItem(line);
  // Adding to an empty box selects its first item; this undoes that before the typed text returns.
  box->setCurrentIndex(-1);
  box->setEditText(text);
}

// Moves the current text to the top of the list, removing an equal entry first so that it appears
// once. The comparison is case-sensitive: "Tree" and "tree" are two entries.
void TTextSearchDialog::UpdateHistory(QComboBox* box) {
  const QString text = box->currentText();
  if (text.isEmpty()) return;
  const int at = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at >= 0) box->removeItem(at);
  box->insertItem(0, text);
  box->setCurrentIndex(0);
}

void TTextSearchDialog::btnOKClick() {
  // The pointer becomes null when the memo is destroyed, which can happen while this modeless
  // dialog is still open.
  if (!Memo) return;
  const QString search = cbSearchText->currentText();
  if (MemoSearchReplace(*Memo, search, QString(), GetSearchOptions()) == 0) {
    CountStatusBar->clearMessage();
    UI().ShowMessage(std::string("Search term ") + kDq + search.toStdString() + kDq + " not found.");
  } else {
    // The count uses the same case and whole-word rules as the search, so the numbers are reachable.
    const QTextCursor found = Memo->textCursor();
    // Masking out the direction makes the count run from the top of the document, so the third of
    // five matches shows as "Found 3 of 5" in a backward search too.
    const TSynSearchOptions countOptions = GetSearchOptions() & (ssoMatchCase | ssoWholeWord);
    const QTextDocument& doc = *Memo->document();
    const std::vector<TMatch> all =
        FindMatches(doc, search, 0, 0, doc.characterCount() - 1, countOptions, true);
    int current = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].Start == found.selectionStart()) current = static_cast<int>(i) + 1;
    CountStatusBar->showMessage(QStringLiteral("Found %1 of %2").arg(current).arg(all.size()));
  }
  // The term is remembered whether or not it was found.
  UpdateHistory(cbSearchText);
}

void TTextSearchDialog::btnCancelClick() {
  close();
}

void TTextSearchDialog::closeEvent(QCloseEvent* event) {
  // Cancel, Escape and the window's close button all arrive here, so each of them stores the
  // values; the widget still exists at this point, as deletion follows the accepted close.
  StoreSettings();
  event->accept();
}

void TTextSearchDialog::reject() {
  close();
}

// The returned pointer dangles once the user closes the dialog, so a caller that keeps it should
// hold it in a QPointer.
TTextSearchDialog* ShowTextSearchDialog(QPlainTextEdit* memo, QWidget* parent) {
  auto* dialog = new TTextSearchDialog(parent);
  dialog->Memo = memo;
  dialog->LoadSettings();
  dialog->show();
  return dialog;
}

}  // namespace kest
