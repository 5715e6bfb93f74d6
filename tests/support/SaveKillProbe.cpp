// Saves one large file of a kind and exits; scripts/kill_during_save.sh kills it while it saves.
//   save_kill_probe session|ini|xlsx|xls|ods|csv PATH VARIANT
// VARIANT (a number) goes into the content, so that the old and the new file tell themselves apart. "saving"
// is printed just before the save starts, "saved MS" after it ended.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/CustomIniFile.h"
#include "core/ExcelWrite.h"
#include "data/DataSessionFile.h"
#include "seqdata/SeqDataBuilder.h"

namespace {

using namespace kest;

// Callers build their content first, so that the time between the two lines covers the save alone.
int Timed(const std::function<void()>& save) {
  std::printf("saving\n");
  // Output to a pipe is buffered in full, so without the flush a watching script would see
  // "saving" only at exit, after the save.
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  save();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("saved %lld\n", static_cast<long long>(ms));
  return 0;
}

int Session(const std::string& path, int variant) {
  std::vector<test::TTaxonSpec> taxa;
  std::string seq(30000, 'A');
  // Multiplying by 7 steps through all four bases: variant 0 repeats ATGC, variant 1 CATG.
  // Variants that differ by a multiple of 4 give the same sequence and are told apart by the taxon
  // names alone.
  for (size_t s = 0; s < seq.size(); ++s) seq[s] = "ACGT"[(s * 7 + static_cast<size_t>(variant)) % 4];
  for (int t = 0; t < 300; ++t)
    taxa.push_back({"v" + std::to_string(variant) + "_t" + std::to_string(t), seq, ""});
  auto data = test::BuildSeqData(taxa, true, false);
  TVS_SeqDataExplorer view;
  std::string error;
  return Timed([&] {
    if (!SaveSequenceSession(*data, view, path, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      // Leaves before Timed prints "saved", so that line appears only after a successful save.
      std::exit(1);
    }
  });
}

int Ini(const std::string& path, int variant) {
  TKestMemIniFile ini(path);
  TStringList sections;
  ini.ReadSectionNames(sections);
  // Sections the object already reports are erased first, so that the keys written below, all of
  // this variant, are not mixed with older ones.
  for (int i = 0; i < sections.Count(); ++i) ini.EraseSection(sections[i]);
  // Makes 200,000 keys; key5 of section3 ends in "value 15".
  for (int s = 0; s < 100; ++s)
    for (int k = 0; k < 2000; ++k)
      ini.WriteString("section" + std::to_string(s), "key" + std::to_string(k),
                      "variant " + std::to_string(variant) + " value " + std::to_string(s * k));
  return Timed([&] { ini.UpdateFile(); });
}

int Sheet(const std::string& path, int variant, TOutputFileType type) {
  TExcelWrite sheet("Probe");
  sheet.SetIsSpreadsheet(true);
  sheet.SetFitColumnWidths(false);
  // Each of the 20,000 rows has the variant in its first cell and nine numbers after it: row 12
  // holds 120 to 128.
  for (int r = 0; r < 20000; ++r) {
    sheet.Add(TCellValue("variant " + std::to_string(variant)));
    for (int c = 0; c < 9; ++c) sheet.Add(TCellValue(r * 10 + c));
    sheet.WriteLine();
  }
  return Timed([&] {
    if (!sheet.SaveFile(path, type)) std::exit(1);
  });
}

}  // namespace

// Exits with 2 on wrong arguments, 1 when a session or sheet save reports failure.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s session|ini|xlsx|xls|ods|csv PATH VARIANT\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1], path = argv[2];
  // Text that is not a number gives variant 0.
  const int variant = std::atoi(argv[3]);
  if (mode == "session") return Session(path, variant);
  if (mode == "ini") return Ini(path, variant);
  if (mode == "xlsx") return Sheet(path, variant, oftXlsx);
  if (mode == "xls") return Sheet(path, variant, oftXls);
  if (mode == "ods") return Sheet(path, variant, oftOds);
  if (mode == "csv") return Sheet(path, variant, oftCsv);
  std::fprintf(stderr, "unknown kind %s\n", mode.c_str());
  return 2;
}
