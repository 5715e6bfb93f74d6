#pragma once
// Tree session files: one binary stream holding a whole tree explorer window (its boxes, matrix, outgroup,
// markers, parsimony sequences, analysis, likelihood analyzer and RizIvoz computer). Reading fills a fresh
// content record that the window takes over only when the whole file read; nothing is allocated from a
// count before the bytes it needs are known to be there.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "analysis/DataSubsetOptions.h"
#include "tree/Node.h"

namespace kest {

class TAnalysisInfo;
class TBinaryReader;
class TBinaryWriter;
class TCustomVaduzazeBox;
class ITreeCanvas;
class TMLTreeAnalyzer;
class TRizIvozComputer;
class TTreeBox;

constexpr int32_t kTreeSessionMagic = 0x53544B23;  // "#KTS"
constexpr int32_t kTreeSessionVersion = 1210;
constexpr int32_t kTreeSessionPlatform = 1;

// Everything a session file holds. Boxes are owned here until a window takes them.
struct TTreeSessionContent {
  std::unique_ptr<TTreeBox> OriBox, BootBox, VaduzazeBox;
  std::unique_ptr<TCustomVaduzazeBox> LbsBox;
  bool BootHasTrees = false;  // content bit 0: written when the bootstrap box holds trees or a consensus
  std::vector<std::vector<double>> Distances;  // full symmetric n x n, empty for none
  std::vector<int32_t> Outgroup;               // 1-based taxa of the original box
  std::vector<TNodeMarker> Markers;            // one per taxon of the original box
  int32_t CurrentBox = 0;                      // 0 original, 1 bootstrap, 2 vaduzaze, 3 little-bootstrap
  int32_t OriTreeIndex = 0, BootTreeIndex = 0;
  int32_t Arrangement = 0;  // bit 0 midpoint, bit 1 balanced, bit 2 input order
  int32_t ParsimonyKind = 0;
  int32_t ParsimonySites = 0, ParsimonyDataKind = 4;  // 4 nucleotide, 20 amino acid
  std::vector<std::string> ParsimonySeqs;             // s bytes (nucleotide) or 4s bytes per taxon
  std::unique_ptr<TAnalysisInfo> Analysis;
  std::unique_ptr<TMLTreeAnalyzer> Analyzer;
  std::unique_ptr<TRizIvozComputer> RizIvoz;  // the window's; a fresh one is written when absent
  // Of the file read; writing always uses the current layout.
  int32_t Version = kTreeSessionVersion;
  bool WideFloats = true;

  TTreeSessionContent();
  ~TTreeSessionContent();
  TTreeSessionContent(TTreeSessionContent&&) noexcept;
  TTreeSessionContent& operator=(TTreeSessionContent&&) noexcept;
  TTreeBox* Box(int32_t index) const;
  // The taxon markers and outgroup of the original box into the record (before writing), and back into
  // every box holding the same taxa (after reading).
  void CollectMarkersAndOutgroup();
  void ApplyMarkersAndOutgroup();
};

// A parsimony computer's coded rows as the session keeps them (kind 1: one byte per nucleotide site, four
// little-endian bytes per amino-acid site), and back.
void StoreParsimonyRows(TTreeSessionContent& content, const TParsimRows& rows, int32_t sites,
                        bool nucleotide);
TParsimRows ParsimonyRowsOf(const TTreeSessionContent& content);

// The release that writes a session version, for the message that refuses old files.
std::string SessionReleaseName(int32_t version);
// downloadAddress: where old releases can be had; the message leaves out where to get them when empty.
std::string OldSessionMessage(int32_t version, const std::string& downloadAddress);

// Raises EKestError naming what failed.
void WriteTreeSession(std::ostream& out, TTreeSessionContent& content);

enum class TSessionReadResult { Ok, NotASession, TooOld };
// Reads into content (fresh boxes are made here). Raises EKestError for a damaged file; content is then to
// be thrown away. dataFileName becomes the analysis's data file name; the boxes measure text on canvas
// (their own fixed-metric one when null).
TSessionReadResult ReadTreeSession(std::istream& in, TTreeSessionContent& content,
                                   const std::string& dataFileName, ITreeCanvas* canvas = nullptr);

}  // namespace kest
