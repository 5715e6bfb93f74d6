#pragma once
// Sequences shown as text on a database page, on their way into the alignment editor: recognises FASTA or
// GenBank text, cuts GenBank text into records with their coding features, builds the sequences the user
// chose, names them and appends them to the import target.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SnTokenCode.h"
#include "core/StringList.h"
#include "data/SequenceFactory.h"

namespace kest {

class TSequence;
class TSequenceList;

constexpr const char* kFullSequenceFeature = "full sequence";

// One choosable part of a record: a coding region, or the whole sequence of a record without one.
struct TImportFeature {
  std::string Label;
  std::string TypeText;
  int32_t FirstSite = 0;
  int32_t LastSite = 0;
  bool IsFullSequence() const { return TypeText == kFullSequenceFeature; }
};

// "Homo sapiens" -> "H. sapiens"; a name without a blank keeps it whole after the initial ("H.Homo").
std::string AbbreviateSpeciesName(const std::string& species);

class TBrowserImportController {
 public:
  enum TFormat { fkGenBank = 0, fkFasta = 1, fkNone = 2 };
  using TMessagePage = std::function<void(const std::string& text)>;

  TBrowserImportController();
  ~TBrowserImportController();

  // Where messages of the import go (the message page); without one they are shown as messages.
  void SetMessagePage(TMessagePage page) { FMessagePage = std::move(page); }

  bool DetectFormat(const std::vector<std::string>& lines);
  int FormatKind() const { return FFormat; }
  TSnTokenCode DataType() const { return FDataType; }
  void ImportFasta(const std::vector<std::string>& lines);

  void LoadText(const std::vector<std::string>& lines);
  bool HasFeatures() const;
  int RecordCount() const { return static_cast<int>(FRecords.size()); }
  int FeatureCount(int record) const;
  const std::vector<TImportFeature>& GetFeatures(int record) const;
  const std::vector<std::vector<TImportFeature>>& GetFeatures() const { return FFeatures; }
  // The first record read whole, for the naming page's preview.
  std::unique_ptr<TSequence> FirstRecordSequence();

  bool FeatureMode() const { return FFeatureMode; }
  void SetFeatureMode(bool on) { FFeatureMode = on; }
  // Per record, one flag per feature entry; records beyond the list keep none of theirs.
  void SelectFeatures(const std::vector<std::vector<bool>>& flags);
  void BuildSequences();
  const TSequenceList* Sequences() const { return FSequences.get(); }
  // The naming reply's arguments; names the built sequences, then adds them to the editor.
  void ApplyNamingOptions(const std::vector<std::string>& reply);
  static std::string NamePart(const std::string& option, const TSequence& sequence);
  void AddToAlignmentEditor();
  void ShowMessagePage(const std::string& text);

 private:
  void GuessDataType(const std::vector<std::string>& lines);
  void SplitGenBankRecords(const std::vector<std::string>& lines);
  void ReadFeatures();
  void ParseFasta(const std::vector<std::string>& lines);

  std::vector<std::string> FLines;
  TSequenceFactory FFactory;
  int FFormat = fkNone;
  TSnTokenCode FDataType = static_cast<TSnTokenCode>(0);
  std::vector<TStringList> FRecords;
  std::vector<TCDSArray> FCds;
  std::vector<std::vector<TImportFeature>> FFeatures;
  bool FFeatureMode = false;
  std::unique_ptr<TSequenceList> FSequences;
  TMessagePage FMessagePage;
};

}  // namespace kest
