// Opening and scrolling a 100 MB FASTA file (fixed seed) in the text editor, or (argument "plain") in a
// plain QPlainTextEdit given the file by QFile::readAll. One process each, so that neither reuses the heap
// the other grew. Prints wall times and the rise of the peak resident memory over the process before opening.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "core/ui/InnerForm.h"
#include "core/ui/SynMemo.h"
#include "explorers/ui/EditorForm.h"

namespace {

// Writes a random FASTA file, opens it in one of two editors and reports the opening time, the
// scrolling time and the rise in peak memory. main writes the file before it resets the peak and
// takes the baseline, so that generating it does not count. Both branches then show, load, handle
// events once, scroll and report, which keeps their figures comparable. The memory figures come
// from Linux's /proc.
std::string WriteFasta(const std::filesystem::path& file, size_t bytes) {
  std::mt19937_64 rng(100);
  std::ofstream out(file, std::ios::binary);
  const char residues[] = "ACGT";
  size_t written = 0;
  std::string line(60, 'A');
  for (int taxon = 0; written < bytes; ++taxon) {
    const std::string header = ">taxon_" + std::to_string(taxon + 1) + " simulated\n";
    out << header;
    written += header.size();
    // A full record is 500 lines of 60 residues. The size is checked before each line, so the file
    // ends at most 60 bytes over the target.
    for (int l = 0; l < 500 && written < bytes; ++l) {
      for (char& c : line) c = residues[rng() & 3];
      out << line << '\n';
      written += line.size() + 1;
    }
  }
  return file.string();
}

// Peak resident memory in kB, or -1 if the field is not found.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key)
    if (key == "VmHWM:") {
      status >> value;
      return value;
    }
  return -1;
}

// Writing 5 here makes Linux set VmHWM back to the current resident size; otherwise an earlier
// peak could hide the rise.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double Ms(QElapsedTimer& t) {
  return t.nsecsElapsed() / 1e6;
}

// Steps the view through 200 places from top to bottom, painting each.
double Scroll(QPlainTextEdit& memo) {
  QElapsedTimer t;
  t.start();
  QScrollBar* bar = memo.verticalScrollBar();
  for (int i = 0; i <= 200; ++i) {
    // Widened because maximum * 200 passes the int range above about 10.7 million. Step 100 of a
    // maximum of 1,000,000 gives 500,000.
    bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * i / 200));
    memo.viewport()->repaint();
  }
  return Ms(t);
}

void Report(const char* what, double openMs, double scrollMs, long before, long after, int lines) {
  std::printf("%-28s open %8.0f ms  scroll %6.0f ms  peak rise %6.0f MB  lines %d\n", what, openMs, scrollMs,
              (after - before) / 1024.0, lines);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The process id keeps the files of parallel runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("kest_bench_editor_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = WriteFasta(dir / "big.fasta", 100u * 1000 * 1000);
  std::printf("file: %.1f MB\n", std::filesystem::file_size(file) / 1e6);
  const bool plainOnly = argc > 1 && std::string(argv[1]) == "plain";
  ResetPeak();
  const long before = PeakKb();
  QElapsedTimer t;
  t.start();
  if (!plainOnly) {
    auto* editor = new kest::TEditorForm();
    editor->show();
    editor->OpenFile(file, 0, 0);
    // Within the opening time, so that painting queued by the load is counted.
    QCoreApplication::processEvents();
    const double openMs = Ms(t);
    kest::TSynMemo* memo = editor->ActiveInnerForm()->SynMemo1;
    const double scrollMs = Scroll(*memo);
    Report("text editor", openMs, scrollMs, before, PeakKb(), memo->blockCount());
    delete editor;
  } else {
    QPlainTextEdit plain;
    plain.setLineWrapMode(QPlainTextEdit::NoWrap);
    plain.resize(900, 600);
    plain.show();
    QFile f(QString::fromStdString(file));
    f.open(QIODevice::ReadOnly);
    // The raw bytes and their UTF-16 text exist together during this call, and both count towards
    // the peak.
    plain.setPlainText(QString::fromUtf8(f.readAll()));
    QCoreApplication::processEvents();
    const double openMs = Ms(t);
    const double scrollMs = Scroll(plain);
    Report("plain QPlainTextEdit", openMs, scrollMs, before, PeakKb(), plain.blockCount());
  }
  std::filesystem::remove_all(dir);
  return 0;
}
