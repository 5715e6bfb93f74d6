#pragma once
// How newly read data become the active data. A reader hands over what it found; the data set, its taxa,
// genes and domains and its view state are built into objects of their own (with the coding question, the
// genetic code and the explorer's capacity decided from the counts), and only then are the previous active
// data closed and the new ones installed. A failure before the hand-over leaves the previous data as they
// were.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/SnTokenCode.h"
#include "data/D_InputDistData.h"
#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"
#include "data/GeographicalInfo.h"
#include "data/VS_DistDataExplorer.h"
#include "data/VS_SeqDataExplorer.h"

namespace kest {

class TRuntimeProgress;

// One taxon as a reader found it.
struct TSequenceTaxon {
  std::string Name;
  std::string Title;  // the whole FASTA title the name is the first word of
  std::string Group;
  std::string Species;
  std::string Population;
  bool IsOutgroup = false;
  std::string Sequence;
  std::unique_ptr<TGeographicalInfo> GeoInfo;  // null when the file carried none
};

// What a reader hands to the activation.
struct TSequenceSource {
  std::string DataFileName;    // the data set's file name
  std::string RegisteredName;  // the file name the main window shows
  std::string Title;
  std::string Description;
  TSnTokenCode DataType = snNoToken;  // snNucleotide or snProtein
  char GapSym = '-';
  char MissingSym = '?';
  char IdenticalSym = '.';
  // Nucleotide data with fewer than two domains are asked "Protein-coding nucleotide sequence data?".
  bool AskCodingQuestion = false;
  // The question is asked whatever the domains, and Yes makes every domain coding (else only the domain of
  // the first site).
  bool CodingAnswerForAllDomains = false;
  // The file stated its data type: declining the genetic code keeps the coding regions (with the standard
  // code).
  bool HadFormatStatement = false;
  std::string CodeTableName;  // named by the file; empty for none
  int32_t NoOfSites = 0;
  std::vector<TSequenceTaxon> Taxa;
  // Null: one domain "Data" over all sites. Otherwise the domains and the table marking every site.
  std::unique_ptr<TAllDomainInfo> Domains;
  std::unique_ptr<TAllSiteDomainMark> SiteMarks;
};

// A data set built and not yet active.
struct TNewSequenceData {
  std::unique_ptr<TD_InputSeqData> Data;
  std::unique_ptr<TVS_SeqDataExplorer> View;
  std::string RegisteredName;
  std::string Title;
  std::string Description;
  TSnTokenCode Kind = snNoToken;
  bool ExplorerDisabled = false;
  std::string CapacityMessage;
};

struct TNewDistanceData {
  std::unique_ptr<TD_InputDistdata> Data;
  std::unique_ptr<TVS_DistDataExplorer> View;
  std::string RegisteredName;
  std::string Title;
  std::string Description;
  bool FromSession = false;  // the view state holds a session's values
};

// Installed by the distance data explorer: makes the explorer of newly active distance data, hands it to
// the active data and sets it up (from the view state after a session). Returns the one it replaces.
using TDistExplorerOpener = void (*)(bool fromSession);
TDistExplorerOpener RegisterDistExplorerOpener(TDistExplorerOpener opener);

// Raises EKestError for taxa whose sequences do not all have NoOfSites characters, and for domains that
// do not fit the sites. Runs the coding question and the genetic-code choice.
TNewSequenceData BuildSequenceData(TSequenceSource& source, TRuntimeProgress* progress);

// Closes the previous active data, installs these and records them with the main window.
void ActivateNewSequenceData(TNewSequenceData data);
void ActivateNewDistanceData(TNewDistanceData data);

// The explorer cannot hold more than this many cells (taxa x sites).
constexpr int64_t kExplorerCellCapacity = 2000000000;
// True when the explorer must stay disabled for data of these counts; decided from the counts alone.
bool ExplorerCapacityExceeded(int64_t taxa, int64_t sites, bool prototyperMode, bool developerMode);
// The text of the information window for data too large for the explorer. dataTypeText is the display
// name of the data type ("Nucleotide(Coding)", "Amino Acid" ...).
std::string ExplorerCapacityMessage(const std::string& dataTypeText, int64_t sites, int64_t taxa);
// The display name that ExplorerCapacityMessage gets for a data type and whether site 1 is coding.
std::string CapacityDataTypeText(TSnTokenCode dataType, bool firstSiteCoding);

// Whether the active data's explorer is disabled because the data are too large for it.
bool DataExplorerDisabled();

}  // namespace kest
