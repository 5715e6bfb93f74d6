// The composition reports of the active data from the main window's menu on a real FASTA file opened as
// coding data: the output-format dialog, the thread behind the progress window, and the CSV file or the
// text editor tab the report ends in.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/KestMainForm.h"
#include "core/ExportType.h"
#include "core/KESTThread.h"
#include "core/UIServices.h"
#include "core/ui/InnerForm.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "core/ui/SynMemo.h"
#include "data/D_InputSeqData.h"
#include "explorers/ui/EditorForm.h"
#include "formats/DataFileOpening.h"
#include "results/ui/WriteOutputDlg.h"
#include "shell/ActiveData.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::ClickThrough;
using test::RecordingUI;

using TRow = std::vector<std::string>;

std::vector<TRow> ReadCsv(const fs::path& file) {
  std::vector<TRow> rows;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    TRow cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
      if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted) {
        cells.push_back(cell);
        cell.clear();
      } else
        cell += c;
    }
    cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The rows of a fixture table: the first word, then the numbers after it.
std::map<std::string, std::vector<double>> ReadFixture(const std::string& name, bool firstTwoWords = false) {
  std::map<std::string, std::vector<double>> table;
  std::ifstream in(test::DataPath("reports/" + name));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    std::string key = Trimmed(line.substr(0, tab));
    std::istringstream rest(line.substr(tab + 1));
    if (firstTwoWords) {
      std::string second;
      rest >> second;
      key += "/" + second;
    }
    std::vector<double> v;
    for (double x; rest >> x;) v.push_back(x);
    table[key] = v;
  }
  return table;
}

const TRow* RowStarting(const std::vector<TRow>& rows, const std::string& first) {
  for (const auto& r : rows)
    if (!r.empty() && Trimmed(r[0]) == first) return &r;
  return nullptr;
}

double Num(const TRow& r, std::size_t i) {
  return i < r.size() ? std::stod(r[i]) : NAN;
}

class CompositionCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    InstallWriteOutputDlg();
    RegisterTextEditor(&Form);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.AnalyzeBtnClick();  // the file commands wait for the analysis mode
    Dir = test::MakeTempDir("composition_menu");
    OpenByMenu();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    // The reports' tabs are new texts: closing them would ask where to save them.
    if (TEditorForm* editor = EditorForm())
      for (int i = 0; i < editor->PageCount(); ++i)
        editor->InnerFormOfPage(i)->SynMemo1->document()->setModified(false);
    UnregisterTextEditor();
    ReleaseWriteOutputDlg();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordingUI().Clear();
  }
  // File > Open on the fixture, answered as coding nucleotide data under the standard code.
  void OpenByMenu() {
    RecordingUI().QueueAnswer(22);     // "Analyze", not "Align"
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrYes);  // coding
    RecordingUI().QueueAnswer(mrOk);   // the standard genetic code
    const fs::path file = test::DataPath("reports/composition.fasta");
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    ClickThrough(Form.menuBar(), "File", {"Open A File/Session ..."});
    ASSERT_TRUE(test::ProcessEventsUntil([] { return ActiveData().HasActiveSequenceData(); }, 10000))
        << ::testing::PrintToString(Log());
    ASSERT_TRUE(ActiveData().IsCodingNucleotideData());
    RecordingUI().Clear();
  }
  // Answers the output-format dialog with the entry, saved under the name in the test's folder (display
  // only when the name is empty).
  void AnswerOutput(const QString& entry, const std::string& name) {
    test::WhenModal<TWriteOutputDlg>([this, entry, name](TWriteOutputDlg* d) {
      if (!name.empty()) {
        test::ClickMark(d->SaveToDiskRadioBtn);
        test::ChooseWithKeys(d->SelectOutputCBx, entry);
        d->selDirectory->setText(QString::fromStdString(Dir.string()));
        d->selFilename->setText(QString::fromStdString(name));
      } else {
        test::ClickMark(d->DisplayOnlyBtn);
        test::ChooseWithKeys(d->SelectOutputCBx, entry);
      }
      QTest::mouseClick(d->OkBtn, Qt::LeftButton);
    });
  }
  // Waits for the run to end in the file; its rows.
  std::vector<TRow> Written(const std::string& name) {
    const fs::path file = Dir / name;
    EXPECT_TRUE(
        test::ProcessEventsUntil([&] { return fs::exists(file) && !D_InputSeqData()->IsBusy; }, 20000))
        << name << " " << ::testing::PrintToString(Shown());
    return ReadCsv(file);
  }
  std::vector<std::string> Log() {
    std::vector<std::string> texts;
    for (const auto& s : RecordingUI().Log()) texts.push_back(s.Kind + ": " + s.Text);
    return texts;
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (const auto& s : RecordingUI().Log())
      if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
    return texts;
  }
  std::string EditorText(const std::string& caption) {
    TEditorForm* editor = EditorForm();
    if (!editor) return "";
    const int i = editor->IndexOfCaption(caption);
    return i < 0 ? "" : editor->InnerFormOfPage(i)->SynMemo1->toPlainText().toStdString();
  }

  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  fs::path Dir;
};

TEST_F(CompositionCommand, NucleotideCompositionCsvEqualsApesBaseFreqForEachTaxonAndCodonPosition) {
  AnswerOutput("CSV: Comma-Separated-Values", "nuc.csv");
  ClickThrough(Form.menuBar(), "Analysis", {"Models", "Compute Nucleotide Composition"});
  const auto rows = Written("nuc.csv");
  const auto ape = ReadFixture("base_freq_all_coding.txt", true);
  ASSERT_EQ(ape.size(), 24u);
  const char* parts[] = {"whole", "pos1", "pos2", "pos3"};
  for (int t = 1; t <= 6; ++t) {
    const std::string name = "Taxon_" + std::to_string(t);
    const TRow* row = RowStarting(rows, name);
    ASSERT_NE(row, nullptr) << name;
    // Per part the T, C, A, G percentages and the count of bases.
    ASSERT_EQ(row->size(), 21u) << name;
    for (int p = 0; p < 4; ++p) {
      const auto& peer = ape.at(name + "/" + parts[p]);
      for (int b = 0; b < 4; ++b)
        EXPECT_NEAR(Num(*row, 1 + 5 * p + b), peer[b], 1e-9) << name << " " << parts[p] << " " << b;
    }
  }
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

TEST_F(CompositionCommand, CodonUsageCsvEqualsAnIndependentCountWithRscu) {
  AnswerOutput("CSV: Comma-Separated-Values", "codons.csv");
  ClickThrough(Form.menuBar(), "Analysis", {"Models", "Compute Codon Usage Bias"});
  const auto rows = Written("codons.csv");
  const auto peer = ReadFixture("codon_usage_all_coding.txt");
  ASSERT_EQ(peer.size(), 64u);
  // Four codons a row: name with its amino acid, count, RSCU; the report rounds to 0.1 and 0.01.
  std::map<std::string, std::pair<double, double>> mine;
  for (const auto& r : rows)
    for (std::size_t c = 0; c + 2 < r.size(); c += 3)
      if (r[c].size() == 6 && r[c][3] == '(') mine[r[c].substr(0, 3)] = {Num(r, c + 1), Num(r, c + 2)};
  ASSERT_EQ(mine.size(), 64u);
  for (const auto& [codon, expected] : peer) {
    EXPECT_NEAR(mine[codon].first, expected[0], 0.05 + 1e-9) << codon;
    EXPECT_NEAR(mine[codon].second, expected[1], 0.005 + 1e-9) << codon;
  }
}

TEST_F(CompositionCommand, PairFrequencyRunsDifferOnlyInTheirNameAndDirection) {
  const auto peer = ReadFixture("pair_freqs_all_coding.txt");
  ASSERT_EQ(peer.size(), 4u);
  std::map<bool, std::vector<TRow>> runs;
  for (bool directional : {true, false}) {
    const std::string name = directional ? "directional.csv" : "undirectional.csv";
    Form.StartPairFrequencies((Dir / name).string(), EXCsvSave, directional);
    runs[directional] = Written(name);
  }
  static const char kLetters[] = "TCAG";
  for (bool directional : {true, false}) {
    SCOPED_TRACE(directional ? "directional" : "undirectional");
    const auto& rows = runs[directional];
    const TRow* head = RowStarting(rows, "Domain");
    ASSERT_NE(head, nullptr);
    for (const auto& [label, v] : peer) {
      const TRow* row = RowStarting(rows, label);
      ASSERT_NE(row, nullptr) << label;
      EXPECT_EQ(Num(*row, 1), std::round(v[0])) << label;
      EXPECT_EQ(Num(*row, 2), std::round(v[1])) << label;
      EXPECT_EQ(Num(*row, 3), std::round(v[2])) << label;
      // R and the total are written with the one decimal that the report shows.
      const auto oneDecimal = [](double x) { return QString::number(x, 'f', 1).toStdString(); };
      EXPECT_EQ((*row)[4], oneDecimal(v[1] / v[2])) << label;
      std::size_t col = 5;
      for (int x = 0; x < 4; ++x)
        for (int y = directional ? 0 : x; y < 4; ++y, ++col) {
          ASSERT_LT(col, head->size());
          EXPECT_EQ((*head)[col], (std::string{kLetters[x], kLetters[y]}));
          const double cell = v[3 + 4 * x + y] + (directional || x == y ? 0 : v[3 + 4 * y + x]);
          EXPECT_EQ(Num(*row, col), std::round(cell)) << label << " " << (*head)[col];
        }
      ASSERT_LT(col, row->size());
      EXPECT_EQ((*row)[col], oneDecimal(v[0] + v[1] + v[2])) << label;
    }
  }
  // Everything before the pair columns is the same in both runs.
  const auto& d = runs[true];
  const auto& u = runs[false];
  ASSERT_EQ(d.size(), u.size());
  for (std::size_t i = 0; i < d.size(); ++i)
    for (std::size_t c = 0; c < 5 && c < d[i].size(); ++c) EXPECT_EQ(d[i][c], u[i][c]) << i << " " << c;
}

// Presses Stop as the run's progress window appears, before the report's first progress call reaches the
// window (the report waits for the GUI thread, which is still showing the window).
class TStopOnShow : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* window = qobject_cast<TRuntimeProgressDlg*>(o);
    if (window && e->type() == QEvent::Show && !Stopped) {
      Stopped = true;
      RecordingUI().QueueAnswer(mrYes);  // stop the run
      QTest::mouseClick(window->StopButton(), Qt::LeftButton);
    }
    return false;
  }
  bool Stopped = false;
};

TEST_F(CompositionCommand, StopFromTheProgressWindowWritesNothingAndFreesTheData) {
  int heard = 0;
  D_InputSeqData()->OnProgress = [&heard](int, const std::string&) {
    ++heard;
    return false;
  };
  TStopOnShow stop;
  qApp->installEventFilter(&stop);
  AnswerOutput("CSV: Comma-Separated-Values", "stopped.csv");
  ClickThrough(Form.menuBar(), "Analysis", {"Models", "Compute Codon Usage Bias"});
  const bool ended = test::ProcessEventsUntil([&] {
    const auto t = Shown();
    return std::find(t.begin(), t.end(), "Composition stats cancelled") != t.end();
  });
  qApp->removeEventFilter(&stop);
  ASSERT_TRUE(stop.Stopped);
  ASSERT_TRUE(ended) << ::testing::PrintToString(Log());
  // The run hands the data back when its thread is freed.
  ASSERT_TRUE(QTest::qWaitFor([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  EXPECT_FALSE(fs::exists(Dir / "stopped.csv"));
  EXPECT_FALSE(D_InputSeqData()->IsBusy);
  // The data's own listener heard nothing of the run and is back afterwards.
  EXPECT_EQ(heard, 0);
  D_InputSeqData()->UpdateProgress(50, "after");
  EXPECT_EQ(heard, 1);
}

TEST_F(CompositionCommand, TextResultsOpenInTheEditorUnderTheReportsName) {
  AnswerOutput("TXT: Text File", "");
  ClickThrough(Form.menuBar(), "Analysis", {"Models", "Compute Nucleotide Composition"});
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !EditorText("Nucleotide Composition").empty(); }, 20000))
      << ::testing::PrintToString(Shown());
  const std::string text = EditorText("Nucleotide Composition");
  // The percentages of the text lines, to the report's one decimal.
  const auto ape = ReadFixture("base_freq_all_coding.txt", true);
  std::istringstream lines(text);
  int taxa = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name.rfind("Taxon_", 0) != 0) continue;
    ++taxa;
    std::vector<double> v;
    for (double x; words >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 20u) << line;
    const auto& whole = ape.at(name + "/whole");
    for (int b = 0; b < 4; ++b) EXPECT_NEAR(v[b], whole[b], 0.05 + 1e-9) << line;
  }
  EXPECT_EQ(taxa, 6);

  for (bool directional : {true, false}) {
    const std::string caption =
        directional ? "Directional Pair Frequencies" : "Undirectional Pair Frequencies";
    Form.StartPairFrequencies("pairs.txt", EXText, directional);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !EditorText(caption).empty(); }, 20000)) << caption;
    EXPECT_NE(EditorText(caption).find("Nucleotide Pair Frequencies"), std::string::npos);
  }
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

}  // namespace
}  // namespace kest
