#pragma once
// Loads large FASTA files: records are parsed into plain texts while the file is read and become
// sequences once at the end; the name filter then makes the names fit for the alignment grid and unique;
// the loader thread runs both and prepares the grid's site header in the background.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/KESTThread.h"
#include "core/StringList.h"
#include "core/ThreadRanges.h"
#include "data/D_Sequences.h"
#include "data/ResidueEvidence.h"

namespace kest {

class TCharScanner;
class TRuntimeProgress;

// Both FASTA readers refuse a NUL byte with this message.
constexpr const char* kFastaNulByte =
    "Fasta parse error.  A NUL byte was found: the file is damaged or is not a text file.";

// True asks the work to stop.
using TCancelCheck = std::function<bool()>;
using TStatusUpdate = std::function<void(const std::string& name, const std::string& value)>;

class TRawFastaLoader {
 public:
  TRawFastaLoader(const std::string& fileName, char gapSymbol, char identicalSymbol, char missingSymbol);
  ~TRawFastaLoader();
  TRawFastaLoader(const TRawFastaLoader&) = delete;
  TRawFastaLoader& operator=(const TRawFastaLoader&) = delete;

  // False when the file could not be loaded; the reasons are in Messages.
  bool Load();
  // Cleans the names and makes them unique; failures go to Messages.
  void CheckNames();
  std::string GetMessagesText() const { return Messages.Text(); }
  // Hands every loaded sequence over to the destination.
  void TakeSequences(TSequenceList& destination);

  TCancelCheck CancelCheck;
  TStatusUpdate StatusUpdate;

  bool IsNucleotide = false;
  TStringList Messages;
  // Names that were repeated in the file and given a suffix; empty when every name was distinct.
  std::string RenamedWarning;
  int64_t FirstLength = 0;
  int32_t Count() const { return FCount; }
  // The length of the longest sequence loaded.
  int64_t Longest() const { return FLongest; }
  TSequenceList* Sequences() const { return FSequences.get(); }
  // The records after the first are read on up to ReadThreads threads, in pieces of at least PieceBytes
  // bytes of the file; a file of less than two pieces is read on the calling thread alone.
  int ReadThreads = ReadingThreads();
  int64_t PieceBytes = int64_t{1} << 20;

 private:
  // The reading of the records in one range of the file: the whole file, or a piece of it on a thread.
  // Apart from its neighbours' lines: the parts are read side by side on several threads.
  struct alignas(64) TPart {
    std::unique_ptr<TCharScanner> Scanner;
    // The records read so far.
    std::unique_ptr<TSequenceList> Read;
    TSequence* Current = nullptr;
    TRareText SourceFile;
    // The residues of the file's first record, which an identical symbol repeats; null until it is read.
    const std::string* First = nullptr;
    std::string HeaderLine;
    // Row texts made a batch at a time.
    std::vector<std::string> RowPool;
    std::size_t RowPoolNext = 0;
    // The room of the batch's rows (0 for the first record's length), and the longest row of the batch.
    std::size_t RowLength = 0;
    std::size_t BatchLongest = 0;
    int64_t End = 0;
    // Where the ">" of the record being read stands.
    int64_t HeaderOffset = 0;
    // The records of the part, the one being read included.
    int32_t Count = 0;
    int64_t Longest = 0;
    bool NextRecordSeen = false;
    TResidueEvidence Evidence;
    // The hash of each name read and whether the name check refuses one of them.
    std::vector<uint64_t> NameHashes;
    bool NameRefused = false;
  };

  // A part over the whole file, its first record read.
  TPart ReadFirstRecord();
  // Reads the part's records on from the next one; poll(count) is asked now and then.
  void ReadRecords(TPart& part, const std::function<void(int32_t)>& poll);
  void ReadHeader(TPart& part);
  void ReadResidues(TPart& part);
  // Reads the records after whole's first in pieces on several threads and adds them to whole. False when
  // the file is not large enough, or a piece failed: the rest is then to be read in one piece, where its
  // first fault is found and worded as ever.
  // finished(part) is called on the calling thread for each piece read.
  bool ReadPieces(TPart& whole, const std::function<void(int32_t)>& poll,
                  const std::function<void(const TPart&)>& finished);
  // An empty text with room for a row as long as the first record's.
  std::string TakeRowText(TPart& part);

  std::string FFileName;
  std::unique_ptr<TSequenceList> FSequences;
  int64_t FFileSize = 0;
  int64_t FFirstRecordBytes = 0;
  int32_t FCount = 0;
  int64_t FLongest = 0;
  // Whether the name check has a name to mend: two the same, or one refused.
  bool FNamesRepeated = false;
  bool FNameRefused = false;
  char FGapSymbol;
  char FIdenticalSymbol;
  char FMissingSymbol;
  // Per byte: whether a copy of residues cannot take it.
  std::array<bool, 256> FSpecial{};
};

// The characters a sequence name of the alignment grid may begin with and go on with.
bool IsValidFirstNameChar(char c);
bool IsValidLaterNameChar(char c);

// Makes sequence names valid for the alignment grid and unique within their list.
class TSequenceNameFilter {
 public:
  TSequenceNameFilter(TSequenceList& sequences, int32_t maxLength);

  // The first sequence at or after start that bears the name (with case); -1 when none.
  int32_t FindName(const std::string& name, int32_t start) const;
  // 1-based position of the first character the grid does not take; MaxLength for an over-long name;
  // 0 when the name is fine.
  int32_t InvalidCharPosition(const std::string& name) const;
  // Cleans the name of the sequence at index; a later occurrence of a repeated name gets a suffix
  // "(2)", "(3)" ... that no other sequence bears, so that the first keeps the name as read.
  void FilterName(TSequence& sequence, int32_t index);
  // "old" -> "new" of every name given a suffix, for telling the user.
  std::vector<std::string> Suffixed;

  int32_t MaxLength() const { return FMaxLength; }
  int32_t SequenceCount() const { return FSequenceCount; }

 private:
  void Rename(TSequence& sequence, int32_t index, const std::string& name);

  int32_t FMaxLength;
  int32_t FSequenceCount;
  TSequenceList& FSequences;
  // Where every name is borne, so that look-ups stay fast on lists of millions of sequences.
  std::unordered_map<std::string, std::set<int32_t>> FPositions;
};

// The alignment grid's site-conservation header over the loaded sequences, computed by the alignment
// editor: given a header of the right length, the status and stop callbacks, it answers whether it
// completed, whether it was stopped, and the header.
struct TSiteHeaderResult {
  bool Completed = false;
  bool Cancelled = false;
  std::string Header;
};
using TSiteHeaderComputation =
    std::function<TSiteHeaderResult(const TSequenceList& sequences, const std::string& initialHeader,
                                    const TStatusUpdate& status, const TCancelCheck& stop)>;

// Loads a FASTA file in the background for the alignment explorer.
class TRawFastaLoaderThread : public TKESTThread {
 public:
  TRawFastaLoaderThread(const std::string& fileName, TRuntimeProgress* progress, bool asNewData,
                        char gapSymbol, char identicalSymbol, char missingSymbol);
  ~TRawFastaLoaderThread() override;

  // Without one the header stays blank (of the right length).
  TSiteHeaderComputation SiteHeaderComputation;

  bool IsNucleotide() const { return FIsNucleotide; }
  bool LoadSucceeded() const { return FLoadSuccess; }
  bool AsNewData() const { return FAsNewData; }
  // A stop reported by the progress object, or any stop of the thread.
  bool Cancelled() const { return FCancelled || TKESTThread::Cancelled(); }
  const std::string& HeaderString() const { return FHeaderString; }
  std::string GetMessagesText() const { return ThreadMessages.Text(); }
  const std::string& RenamedWarning() const { return FRenamedWarning; }
  TSequenceList* LoadedSequences() const { return FLoadedSequences.get(); }
  // The sequences of a successful, uncancelled load for the creator to keep; null otherwise.
  std::unique_ptr<TSequenceList> TakeLoadedSequences();

  TStringList ThreadMessages;

 protected:
  void Execute() override;

 private:
  bool StopQuery();
  void DoStatusUpdate(const std::string& name, const std::string& value);

  std::string FFileName;
  TRuntimeProgress* FProgress;
  bool FAsNewData;
  char FGapSymbol;
  char FIdenticalSymbol;
  char FMissingSymbol;
  bool FIsNucleotide = false;
  bool FLoadSuccess = false;
  bool FCancelled = false;
  std::string FStatusName;
  std::string FStatusValue;
  std::string FHeaderString;
  std::string FRenamedWarning;
  std::unique_ptr<TSequenceList> FLoadedSequences;
};

}  // namespace kest
