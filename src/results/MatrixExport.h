#pragma once
// A result table held in its own spreadsheet writer, for result windows that have no table of their own:
// the window asks for the kind the user picked and the table is saved, or saved and opened. The families
// of tests fill the writer their own way.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ExcelWrite.h"
#include "core/ExportType.h"
#include "core/StringList.h"

namespace kest {

// A square of rates from each state (rows) to each other (columns) under a "From\\To" corner, the diagonal
// shown as "-", centred and ruled off from its header row and column.
void WriteFromToMatrix(TExcelWrite& w, const std::string& states, const std::function<double(int, int)>& rate,
                       int sheet = 0, const std::string& numberFormat = "");

class TMatrixExport {
 public:
  TMatrixExport() = default;
  virtual ~TMatrixExport() = default;
  TMatrixExport(const TMatrixExport&) = delete;
  TMatrixExport& operator=(const TMatrixExport&) = delete;

  // For an empty name the user is asked where a kind that is opened goes (a cancelled question writes
  // nothing); other kinds get a temporary name. The file is opened only once the writer saved it.
  virtual void SaveFile(TExportType kind, std::string& fileName);
  virtual void DoExport(TExportType kind, std::string& fileName) = 0;
  virtual std::string GetDefaultName() const = 0;
  void SetCaption(const std::vector<std::string>& lines);

  std::string DataTypeName;
  std::unique_ptr<TStringList> CaptionLines;
  std::unique_ptr<TExcelWrite> Writer;

 protected:
  // The writer with its sheet, in spreadsheet mode, without fitted column widths.
  void CreateWriter(const std::string& sheetName);
  // Saves in the kind's format; false (the writer has said why) when that failed.
  bool SaveAs(TExportType kind, const std::string& fileName);
  // Fills an empty fileName as SaveFile says; false when there is nothing to write.
  bool ChooseFileName(TExportType kind, std::string& fileName) const;
};

// The table of Tajima's test of neutrality, filled by its thread.
class TTajimaNeutralityTestExport : public TMatrixExport {
 public:
  TTajimaNeutralityTestExport() { CreateWriter("Tajima Neutrality Test"); }
  void DoExport(TExportType kind, std::string& fileName) override;
  std::string GetDefaultName() const override { return "tajima_neutrality_test"; }
};

// The table of Tajima's relative-rate test, filled by its thread.
class TTajimaClockTestExport : public TMatrixExport {
 public:
  TTajimaClockTestExport() { CreateWriter("Tajima Relative Rate Test"); }
  void DoExport(TExportType kind, std::string& fileName) override;
  std::string GetDefaultName() const override { return "tajima_clock_test"; }
};

// The values of the likelihood clock test that its table shows.
struct TClockTestValues {
  double LogLikelihoodWithClock = 0, LogLikelihoodWithoutClock = 0;
  int ParametersWithClock = 0, ParametersWithoutClock = 0;
  bool HasGamma = false, HasInvar = false;
  std::string GammaWithClock, GammaWithoutClock, InvarWithClock, InvarWithoutClock;
};

class TClockTestExport : public TMatrixExport {
 public:
  TClockTestExport() { CreateWriter("Molecular Clock Test"); }
  void WriteResults(const TClockTestValues& values, const std::vector<std::string>& noteLines);
  void DoExport(TExportType kind, std::string& fileName) override;
  std::string GetDefaultName() const override { return "molecular_clock_test"; }
};

// The model-selection table: either a writer the caller filled, or comma-separated lines.
class TModelTestMatrixExport : public TMatrixExport {
 public:
  void SaveFile(TExportType kind, std::string& fileName) override;
  void DoExport(TExportType kind, std::string& fileName) override;
  std::string GetDefaultName() const override { return "model_selection"; }
  std::unique_ptr<TStringList> DataLines;
};

// A square matrix of rates between states (ATCG, or the twenty amino acids), shown in percent.
class TPatternTestMatrixExport : public TMatrixExport {
 public:
  TPatternTestMatrixExport();
  // At most 20 values are kept.
  void SetRow(const std::vector<double>& values, int row, const std::string& dataTypeName);
  void DoExport(TExportType kind, std::string& fileName) override;
  std::string GetDefaultName() const override { return "gamma_parameter_for_site_rates"; }

 private:
  std::array<std::array<double, 20>, 20> FMatrix{};
};

}  // namespace kest
