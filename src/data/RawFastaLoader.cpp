#include "data/RawFastaLoader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/FreshMemory.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/RuntimeProgress.h"
#include "core/TextRoutines.h"
#include "data/CharScanner.h"

namespace kest {

namespace {

using TClock = std::chrono::steady_clock;

// A fault at a byte of the file: the scan counts no lines, so the line is found once it has failed.
class EFastaFault : public EKestError {
 public:
  EFastaFault(const std::string& message, int64_t offset) : EKestError(message), Offset(offset) {}
  int64_t Offset;
};

bool ElapsedMoreThan(TClock::time_point since, int milliseconds) {
  return TClock::now() - since > std::chrono::milliseconds(milliseconds);
}

bool IsBlankText(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// The first CR, LF or NUL at or after p, or end: a header's end, sixteen bytes at a look.
const char* FindHeaderEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), nul = _mm_setzero_si128();
  for (; end - p >= 16; p += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)), _mm_cmpeq_epi8(x, nul));
    if (const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit))) return p + std::countr_zero(bits);
  }
#endif
  while (p < end && *p != '\r' && *p != '\n' && *p != '\0') ++p;
  return p;
}

constexpr bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Bytes of a UTF-8 letter (Ñ, ü ...) and the apostrophe of O'Brien are part of the name: every writer of
// the grid quotes a name holding them.
constexpr bool FirstNameChar(char c) {
  return c == '+' || c == '-' || c == '.' || IsDigit(c) || IsLetter(c) ||
         static_cast<unsigned char>(c) >= 0x80;
}

constexpr bool LaterNameChar(char c) {
  if (static_cast<unsigned char>(c) >= 0x80) return true;
  switch (c) {
    case ' ':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '.':
    case '/':
    case ':':
    case '=':
    case '\\':
    case '_':
    case '|':
      return true;
    default:
      return IsDigit(c) || IsLetter(c);
  }
}

// Per byte: 1 when a name may begin with it, 2 when it may go on with it. Every name read is checked.
constexpr std::array<uint8_t, 256> kNameChars = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<char>(b);
    t[static_cast<std::size_t>(b)] =
        static_cast<uint8_t>((FirstNameChar(c) ? 1 : 0) | (LaterNameChar(c) ? 2 : 0));
  }
  return t;
}();

uint8_t NameCharKinds(char c) {
  return kNameChars[static_cast<unsigned char>(c)];
}

}  // namespace

bool IsValidFirstNameChar(char c) {
  return (NameCharKinds(c) & 1) != 0;
}

bool IsValidLaterNameChar(char c) {
  return (NameCharKinds(c) & 2) != 0;
}

namespace {

int32_t NameFaultPosition(const std::string& name, int32_t maxLength) {
  if (name.empty()) return 0;
  if ((NameCharKinds(name[0]) & 1) == 0) return 1;
  for (std::size_t i = 1; i < name.size(); ++i)
    if ((NameCharKinds(name[i]) & 2) == 0) return static_cast<int32_t>(i) + 1;
  return static_cast<int32_t>(name.size()) > maxLength ? maxLength : 0;
}

// The longest name the name check leaves as it is.
constexpr int32_t kMaxNameLength = 1024;

uint64_t NameHash(std::string_view name) {
  return std::hash<std::string_view>()(name);
}

// Whether any two names are the same, the names added a list at a time as their records are read. An
// open table of slots, each the high half of a name's hash over its number from 1 (0 when free): a node
// per name of a standard set cost more than the check, and a slot that tells most names apart without
// reading them saves a miss of the cache per name. Slots are fetched a few names ahead.
class TRepeatFinder {
 public:
  // Room for about expected names; the table grows past them.
  explicit TRepeatFinder(std::size_t expected) {
    FHashes.reserve(expected);
    FNames.reserve(expected);
    Size(expected);
  }

  // The list's names, their hashes in hashes; the list's sequences stay where they are until the end.
  void Add(const TSequenceList& list, const std::vector<uint64_t>& hashes) {
    const auto count = std::min(static_cast<std::size_t>(list.Count()), hashes.size());
    if (FFound || count == 0) return;
    if (2 * (FNames.size() + count) > FSlots.size()) Size(FNames.size() + count);
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < count && !FFound; ++k) {
      if (k + kAhead < count) __builtin_prefetch(&FSlots[hashes[k + kAhead] & FMask]);
      FHashes.push_back(hashes[k]);
      FNames.push_back(&list.GetItems(static_cast<int32_t>(k))->SeqName);
      Place(FNames.size() - 1);
    }
  }
  bool Found() const { return FFound; }

 private:
  void Size(std::size_t names) {
    std::size_t size = 16;
    while (size < 2 * names) size *= 2;
    FSlots.assign(size, 0);
    FMask = size - 1;
    for (std::size_t i = 0; i < FNames.size(); ++i) Place(i);
  }
  void Place(std::size_t i) {
    const uint64_t tag = FHashes[i] >> 32;
    for (std::size_t k = FHashes[i] & FMask;; k = (k + 1) & FMask) {
      const uint64_t slot = FSlots[k];
      if (slot == 0) {
        FSlots[k] = (tag << 32) | (i + 1);
        return;
      }
      if (slot >> 32 == tag && *FNames[(slot & 0xFFFFFFFF) - 1] == *FNames[i]) {
        FFound = true;
        return;
      }
    }
  }

  // Mapped: arrays this large freed to the heap raise its trim threshold, and the reading threads' heaps
  // then keep the rows' memory after the data are closed.
  std::vector<uint64_t, TMappedAllocator<uint64_t>> FSlots;
  std::size_t FMask = 0;
  std::vector<uint64_t, TMappedAllocator<uint64_t>> FHashes;
  std::vector<const std::string*, TMappedAllocator<const std::string*>> FNames;
  bool FFound = false;
};

}  // namespace

TRawFastaLoader::TRawFastaLoader(const std::string& fileName, char gapSymbol, char identicalSymbol,
                                 char missingSymbol)
    : FFileName(fileName),
      FGapSymbol(gapSymbol),
      FIdenticalSymbol(identicalSymbol),
      FMissingSymbol(missingSymbol) {}

TRawFastaLoader::~TRawFastaLoader() = default;

bool TRawFastaLoader::Load() {
  const TBlockObjectScope records;
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FFileName, ec))
      throw EKestError(ReadErrorText(FFileName, 0, "input fasta file not found"));
    FFileSize = static_cast<int64_t>(std::filesystem::file_size(FFileName, ec));
    // Line ends and blanks are dropped, the identical symbol expanded, a NUL refused (as the parser of
    // aligned files refuses it).
    for (const char c : {'\n', '\r', ' ', '\0', '>', FIdenticalSymbol})
      FSpecial[static_cast<unsigned char>(c)] = true;
    TClock::time_point last = TClock::now();
    const auto poll = [&](int32_t count) {
      if (!ElapsedMoreThan(last, 200)) return;
      if (CancelCheck && CancelCheck()) throw EAbort();
      if (StatusUpdate) StatusUpdate("Status", Format("Found %.0n sequences", static_cast<double>(count)));
      last = TClock::now();
    };
    TPart whole = ReadFirstRecord();
    // The names are looked for repeats as the pieces come in, while the last pieces are still read. A
    // table far too large for a file whose first record is short and the others long is not made at once.
    const auto expected = static_cast<std::size_t>(
        std::min<int64_t>(FFileSize / std::max<int64_t>(FFirstRecordBytes, 1) + 1, int64_t{1} << 20));
    auto repeats = std::make_unique<TRepeatFinder>(expected);
    repeats->Add(*whole.Read, whole.NameHashes);
    const auto finished = [&](const TPart& part) { repeats->Add(*part.Read, part.NameHashes); };
    // Where a piece failed, nothing of the pieces is kept and the reading goes on in one piece from the
    // second record, so that the first fault is found and worded as ever.
    if (whole.NextRecordSeen && !ReadPieces(whole, poll, finished)) {
      ReadRecords(whole, poll);
      repeats = std::make_unique<TRepeatFinder>(static_cast<std::size_t>(whole.Read->Count()));
      repeats->Add(*whole.Read, whole.NameHashes);
    }
    FCount = whole.Count;
    FNamesRepeated = repeats->Found();
    FNameRefused = whole.NameRefused;
    IsNucleotide = whole.Evidence.IsNucleotide();
    FLongest = whole.Longest;
    FSequences = std::move(whole.Read);
    return FSequences->Count() > 0;
  } catch (const EFastaFault& e) {
    // Nothing of a refused file stays behind.
    Messages.Add(ReadErrorText(FFileName, LineOfFileOffset(FFileName, e.Offset), e.what()));
    return false;
  } catch (const std::exception& e) {
    Messages.Add(e.what());
    return false;
  }
}

TRawFastaLoader::TPart TRawFastaLoader::ReadFirstRecord() {
  TPart part;
  part.Scanner = std::make_unique<TCharScanner>(FFileName);
  part.Read = std::make_unique<TSequenceList>();
  part.SourceFile = FFileName;
  part.End = FFileSize;
  char c = '\0';
  const bool any = part.Scanner->NextChar(c);
  if (any && c == '\0') throw EFastaFault(kFastaNulByte, 0);
  if (c != '>') {
    // An empty file finds nothing.
    const std::string found = any ? std::string(1, c) : std::string();
    throw EFastaFault("Fasta parse error.  Expected '>', but found " + found +
                          ". Please make sure that your FASTA file is formatted correctly.",
                      0);
  }
  ReadHeader(part);
  ReadResidues(part);
  return part;
}

void TRawFastaLoader::ReadRecords(TPart& part, const std::function<void(int32_t)>& poll) {
  // The clock is read every so many records or bytes: short records are read faster than it.
  int64_t checkedAt = 0;
  do {
    if ((part.Count & 255) == 0 || part.Scanner->Position() - checkedAt > (1 << 20)) {
      checkedAt = part.Scanner->Position();
      poll(part.Count);
    }
    ReadHeader(part);
    ReadResidues(part);
  } while (part.NextRecordSeen);
}

namespace {

// The first ">" at or after at that begins a line, or end when none does before it: where a record
// certainly begins, as a header never goes past its line's end and residues stop at any ">".
int64_t NextRecordStart(std::FILE* file, int64_t at, int64_t end) {
  // A small look first: most records are short, and a piece's start is sought near each of many places.
  std::vector<char> window(4 * 1024);
  for (int64_t from = std::max<int64_t>(at - 1, 0); from + 1 < end;) {
#if defined(_WIN32)
    if (_fseeki64(file, from, SEEK_SET) != 0) return end;
#else
    if (fseeko(file, static_cast<off_t>(from), SEEK_SET) != 0) return end;
#endif
    const auto want =
        static_cast<std::size_t>(std::min<int64_t>(end - from, static_cast<int64_t>(window.size())));
    const std::size_t got = std::fread(window.data(), 1, want, file);
    if (got < 2) return end;
    for (std::size_t i = 1; i < got; ++i)
      if (window[i] == '>' && (window[i - 1] == '\n' || window[i - 1] == '\r') &&
          from + static_cast<int64_t>(i) >= at)
        return from + static_cast<int64_t>(i);
    from += static_cast<int64_t>(got) - 1;
    if (window.size() < 64 * 1024) window.resize(window.size() * 2);
  }
  return end;
}

}  // namespace

bool TRawFastaLoader::ReadPieces(TPart& whole, const std::function<void(int32_t)>& poll,
                                 const std::function<void(const TPart&)>& finished) {
  // The second record's ">" is read: the pieces begin after it and after each of theirs.
  const int64_t from = whole.Scanner->Position();
  const int64_t bytes = FFileSize - from;
  const int64_t wanted =
      std::min<int64_t>(16 * std::max(ReadThreads, 1), bytes / std::max<int64_t>(PieceBytes, 1));
  if (ReadThreads < 2 || wanted < 2) return false;
  // Each piece from just after its ">" to the next piece's.
  std::vector<int64_t> starts{from};
  {
    std::FILE* file = std::fopen(FFileName.c_str(), "rb");
    if (!file) return false;
    for (int64_t i = 1; i < wanted; ++i) {
      // A record is sought near each place only: a file of few long records is not read here once more.
      const int64_t at = std::max(from + i * bytes / wanted, starts.back());
      const int64_t near = std::min(FFileSize, at + std::max<int64_t>(PieceBytes / 16, 64 * 1024));
      const int64_t gt = NextRecordStart(file, at, near);
      if (gt < near && gt + 1 > starts.back()) starts.push_back(gt + 1);
    }
    std::fclose(file);
  }
  if (starts.size() < 2) return false;
  const std::size_t count = starts.size();
  std::vector<TPart> parts(count);
  for (std::size_t i = 0; i < count; ++i) {
    parts[i].End = i + 1 < count ? starts[i + 1] - 1 : FFileSize;
    parts[i].First = whole.First;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
  std::atomic<int64_t> found{0};
  std::mutex lock;
  std::condition_variable ended;
  std::size_t running = 0;
  // Pieces read, for the calling thread to take in.
  std::vector<std::size_t> done;
  auto work = [&] {
    const TBlockObjectScope records;
    for (std::size_t i; !stop.load() && (i = next++) < count;) {
      TPart& part = parts[i];
      try {
        // Each its own copy, made on its thread: one shared by all, or copies side by side, would have
        // their counts passed between the cores at every record.
        part.SourceFile = FFileName;
        part.Scanner = std::make_unique<TCharScanner>(FFileName, starts[i], part.End, 1 << 18);
        part.Read = std::make_unique<TSequenceList>();
        int32_t counted = 0;
        ReadRecords(part, [&](int32_t n) {
          if (stop.load(std::memory_order_relaxed)) throw EAbort();
          found += n - counted;
          counted = n;
        });
        found += part.Count - counted;
        // The next piece on this thread takes the same memory.
        part.Scanner.reset();
        part.RowPool = {};
        const std::lock_guard<std::mutex> g(lock);
        done.push_back(i);
        ended.notify_one();
      } catch (...) {
        if (!stop.load()) failed = true;
        stop = true;
      }
    }
    const std::lock_guard<std::mutex> g(lock);
    --running;
    ended.notify_one();
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < std::min<int>(ReadThreads, static_cast<int>(count)); ++t) {
    try {
      {
        const std::lock_guard<std::mutex> g(lock);
        ++running;
      }
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      const std::lock_guard<std::mutex> g(lock);
      --running;
      break;  // fewer threads take the pieces on demand
    }
  }
  if (pool.empty()) return false;
  // The calling thread takes in the pieces read, answers the stop and reports progress while the others
  // are read.
  std::exception_ptr stopped;
  {
    std::unique_lock<std::mutex> g(lock);
    std::vector<std::size_t> ready;
    while (running > 0 || !done.empty()) {
      if (done.empty()) ended.wait_for(g, std::chrono::milliseconds(50));
      ready.swap(done);
      if (stopped) continue;
      g.unlock();
      try {
        if (!failed)
          for (const std::size_t i : ready) finished(parts[i]);
        poll(whole.Count + static_cast<int32_t>(found.load()));
      } catch (...) {
        stopped = std::current_exception();
        stop = true;
      }
      ready.clear();
      g.lock();
    }
  }
  for (std::thread& t : pool) t.join();
  if (stopped) std::rethrow_exception(stopped);
  if (failed) return false;
  int32_t total = whole.Read->Count();
  for (const TPart& part : parts) total += part.Read->Count();
  whole.Read->Reserve(total);
  for (TPart& part : parts) {
    whole.Read->AddAll(part.Read->ReleaseAll());
    whole.Longest = std::max(whole.Longest, part.Longest);
    whole.Count += part.Count;
    whole.Evidence.Nucleotide += part.Evidence.Nucleotide;
    whole.Evidence.Protein += part.Evidence.Protein;
    whole.NameRefused = whole.NameRefused || part.NameRefused;
  }
  return true;
}

void TRawFastaLoader::ReadHeader(TPart& part) {
  TCharScanner& scanner = *part.Scanner;
  ++part.Count;
  part.HeaderOffset = scanner.Position() - 1;
  // The line is taken from the buffer a span at a time into one text kept for every header.
  std::string& line = part.HeaderLine;
  line.clear();
  const char* begin;
  const char* end;
  while (scanner.Span(begin, end)) {
    const char* const stop = FindHeaderEnd(begin, end);
    line.append(begin, static_cast<std::size_t>(stop - begin));
    if (stop == end) {
      scanner.Consume(end);
      continue;
    }
    if (*stop == '\0') throw EFastaFault(kFastaNulByte, scanner.Position() + (stop - begin));
    scanner.Consume(stop + 1);
    if (*stop == '\r') {
      // Only the line feed of a CR LF pair belongs to the line end: a file with CR alone keeps its residues.
      char next;
      if (scanner.PeekChar(next) && next == '\n') scanner.NextChar(next);
    }
    break;
  }
  // The name stays as written: what the grid needs of it is the name filter's business.
  const std::string_view text(line);
  // A loop, not find_first_of: that searches the set once for every byte of the name.
  std::size_t nameEnd = 0;
  while (nameEnd < text.size() && text[nameEnd] != ' ' && text[nameEnd] != '\t') ++nameEnd;
  if (nameEnd == 0)
    throw EFastaFault("Fasta parse error.  Expected a aName to follow '>', but none found",
                      part.HeaderOffset);
  auto sequence = std::make_unique<TSequence>();
  sequence->SourceFile = part.SourceFile;
  const std::string_view name = text.substr(0, nameEnd);
  sequence->SeqName.assign(name);
  // The name check's work on each name, done here on the reading threads.
  part.NameHashes.push_back(NameHash(name));
  part.NameRefused = part.NameRefused || NameFaultPosition(sequence->SeqName, kMaxNameLength) > 0;
  if (nameEnd < text.size()) sequence->Description = Trim(text.substr(nameEnd));
  part.Current = sequence.get();
  part.Read->Add(std::move(sequence));
}

void TRawFastaLoader::ReadResidues(TPart& part) {
  TCharScanner& scanner = *part.Scanner;
  TResidueEvidence& evidence = part.Evidence;
  part.NextRecordSeen = false;
  const std::string* const first = part.First;
  const bool isFirst = first == nullptr;
  // Residues go straight into the record's text, sized by the first record: every residue is written
  // once and the text is handed on without a copy.
  std::string text = isFirst ? std::string() : TakeRowText(part);
  const char* begin;
  const char* end;
  // The buffer is scanned in place a span at a time, the nucleotide evidence counted on the way, up to the
  // ">" of the next record: this loop is what bounds the loader's speed.
  while (scanner.Span(begin, end)) {
    const char* gt = nullptr;
    for (const char* p = begin; p < end;) {
      const char* q = evidence.AddRun(p, end, FIdenticalSymbol, '>');
      // A control character other than a line end or NUL stays as a residue, as in the other readers.
      while (q < end && !FSpecial[static_cast<unsigned char>(*q)])
        q = evidence.AddRun(q + 1, end, FIdenticalSymbol, '>');
      text.append(p, static_cast<std::size_t>(q - p));
      if (q == end) break;
      if (*q == '>') {
        gt = q;
        break;
      }
      p = q + 1;
      const int64_t at = scanner.Position() + (q - begin);
      if (*q == '\0') throw EFastaFault(kFastaNulByte, at);
      if (*q != FIdenticalSymbol) continue;
      const int64_t site = static_cast<int64_t>(text.size()) + 1;
      if (isFirst)
        throw EFastaFault("Fasta parse error.  An identical symbol was found in the first sequence.", at);
      if (site > static_cast<int64_t>(first->size()))
        throw EFastaFault(
            Format("Identical base symbol found at site %d  for sequence %d but that sequence is longer than "
                   "the first "
                   "sequence",
                   site, part.Count),
            at);
      text += (*first)[static_cast<std::size_t>(site - 1)];
      evidence.Add(std::string_view(&text.back(), 1));
    }
    scanner.Consume(gt ? gt + 1 : end);
    if (gt) {
      part.NextRecordSeen = true;
      break;
    }
  }
  if (IsBlankText(text))
    throw EFastaFault("Fasta data parsing error.  Expected a sequence, but none found.", part.HeaderOffset);
  if (isFirst) {
    FirstLength = static_cast<int64_t>(text.size());
    FFirstRecordBytes = scanner.Position();
  }
  part.Longest = std::max(part.Longest, static_cast<int64_t>(text.size()));
  if (!isFirst) {
    part.BatchLongest = std::max(part.BatchLongest, text.size());
    // A row far shorter than the room made for it keeps only its own: one long record among short ones
    // would hold its room in every row.
    if (text.capacity() > 2 * text.size() + 64) text.shrink_to_fit();
  }
  part.Current->SetSeqData(std::move(text));
  if (isFirst) part.First = &part.Current->SeqData;
}

std::string TRawFastaLoader::TakeRowText(TPart& part) {
  if (part.RowPoolNext == part.RowPool.size()) {
    // Rows as long as the longest of the last batch, or as the first record's.
    if (part.BatchLongest > 0) part.RowLength = part.BatchLongest;
    part.BatchLongest = 0;
    const std::size_t length =
        std::max<std::size_t>(part.RowLength > 0 ? part.RowLength : static_cast<std::size_t>(FirstLength), 1);
    // The records still to come, guessed from the bytes left and the first record's, scaled to the rows'
    // length: the last batch holds few rows the part does not have.
    const int64_t left = std::max<int64_t>(part.End - part.Scanner->Position(), 0);
    const int64_t recordBytes =
        FFirstRecordBytes * static_cast<int64_t>(length) / std::max<int64_t>(FirstLength, 1);
    const auto expected = static_cast<std::size_t>(left / std::max<int64_t>(recordBytes, 1)) + 1;
    constexpr std::size_t kBatchBytes = std::size_t{16} << 20;
    const std::size_t count =
        std::min({std::max<std::size_t>(kBatchBytes / length, 1), expected, std::size_t{4096}});
    part.RowPool.assign(count, std::string());
    part.RowPoolNext = 0;
    // Faulted in as they are written: calls faulting in runs of rows held the address space's lock, which
    // the other reading threads' faults and mappings then waited for.
    for (std::string& row : part.RowPool) row.reserve(length);
  }
  return std::move(part.RowPool[part.RowPoolNext++]);
}

void TRawFastaLoader::TakeSequences(TSequenceList& destination) {
  if (!FSequences) return;
  destination.AddAll(FSequences->ReleaseAll());
}

void TRawFastaLoader::CheckNames() {
  if (!FSequences) return;
  // Nearly every file has fine names: the filter's map of every name to its places costs far more than
  // the look for a repeat made while reading.
  if (!FNameRefused && !FNamesRepeated) return;
  try {
    TSequenceNameFilter filter(*FSequences, kMaxNameLength);
    TClock::time_point last = TClock::now();
    for (int32_t i = 0; i < FSequences->Count(); ++i) {
      if (StatusUpdate && ElapsedMoreThan(last, 500)) {
        StatusUpdate("Status", Format("checking sequence names %.0n", static_cast<double>(i)));
        if (CancelCheck && CancelCheck()) throw EAbort();
        last = TClock::now();
      }
      filter.FilterName(*FSequences->GetItems(i), i);
    }
    if (!filter.Suffixed.empty()) {
      RenamedWarning =
          "Some sequence names occur more than once in the file. The first of each keeps its name; "
          "the others were renamed:";
      for (const std::string& line : filter.Suffixed) RenamedWarning += "\n" + line;
    }
  } catch (const std::exception& e) {
    Messages.Add(e.what());
  }
}

TSequenceNameFilter::TSequenceNameFilter(TSequenceList& sequences, int32_t maxLength)
    : FMaxLength(maxLength), FSequenceCount(sequences.Count()), FSequences(sequences) {
  for (int32_t i = 0; i < sequences.Count(); ++i) FPositions[sequences.GetItems(i)->SeqName].insert(i);
}

int32_t TSequenceNameFilter::FindName(const std::string& name, int32_t start) const {
  const auto it = FPositions.find(name);
  if (it == FPositions.end()) return -1;
  const auto at = it->second.lower_bound(start);
  return at == it->second.end() ? -1 : *at;
}

int32_t TSequenceNameFilter::InvalidCharPosition(const std::string& name) const {
  return NameFaultPosition(name, FMaxLength);
}

void TSequenceNameFilter::Rename(TSequence& sequence, int32_t index, const std::string& name) {
  const auto old = FPositions.find(sequence.SeqName);
  if (old != FPositions.end()) {
    old->second.erase(index);
    if (old->second.empty()) FPositions.erase(old);
  }
  sequence.SeqName = name;
  FPositions[name].insert(index);
}

void TSequenceNameFilter::FilterName(TSequence& sequence, int32_t index) {
  std::string name = sequence.SeqName;
  const auto m = static_cast<std::size_t>(std::max(FMaxLength, 0));
  for (int32_t p; (p = InvalidCharPosition(name)) > 0;) {
    const auto pos = static_cast<std::size_t>(p);
    if (pos == m + 1) {
      name = name.substr(0, m >= 3 ? m - 3 : 0) + "...";
    } else if (pos == m && name.size() > m && IsValidLaterNameChar(name[m - 1])) {
      // Deleting the character at the limit until the name fits leaves the first m-1 and the last.
      name = name.substr(0, m - 1) + name.back();
    } else {
      name.erase(pos - 1, 1);
    }
  }
  if (name != sequence.SeqName) Rename(sequence, index, name);
  const auto bearers = FPositions.find(name);
  if (bearers == FPositions.end() || *bearers->second.begin() >= index) return;
  for (int32_t k = 2;; ++k) {
    const std::string suffix = "(" + IntToStr(k) + ")";
    const std::size_t keep = m > suffix.size() ? m - suffix.size() : 0;
    const std::string candidate = name.substr(0, keep) + suffix;
    const auto it = FPositions.find(candidate);
    const bool borneByOther = it != FPositions.end() && (it->second.size() > 1 || !it->second.count(index));
    if (!borneByOther) {
      Suffixed.push_back("\"" + name + "\" (sequence " + std::to_string(index + 1) + ") -> \"" + candidate +
                         "\"");
      Rename(sequence, index, candidate);
      return;
    }
  }
}

TRawFastaLoaderThread::TRawFastaLoaderThread(const std::string& fileName, TRuntimeProgress* progress,
                                             bool asNewData, char gapSymbol, char identicalSymbol,
                                             char missingSymbol)
    : FFileName(fileName),
      FProgress(progress),
      FAsNewData(asNewData),
      FGapSymbol(gapSymbol),
      FIdenticalSymbol(identicalSymbol),
      FMissingSymbol(missingSymbol) {}

TRawFastaLoaderThread::~TRawFastaLoaderThread() {
  FProgress = nullptr;
}

bool TRawFastaLoaderThread::StopQuery() {
  if (FProgress) Synchronize([this] { FCancelled = FCancelled || FProgress->StopRequested(); });
  return FCancelled || Terminated() || StoppedByUser();
}

void TRawFastaLoaderThread::DoStatusUpdate(const std::string& name, const std::string& value) {
  FStatusName = name;
  FStatusValue = value;
  if (FProgress) Synchronize([this] { FProgress->UpdateRunStatusInfo(FStatusName, FStatusValue); });
}

void TRawFastaLoaderThread::Execute() {
  try {
    FLoadedSequences = std::make_unique<TSequenceList>();
    auto loader = std::make_unique<TRawFastaLoader>(FFileName, FGapSymbol, FIdenticalSymbol, FMissingSymbol);
    loader->CancelCheck = [this] { return StopQuery(); };
    loader->StatusUpdate = [this](const std::string& n, const std::string& v) { DoStatusUpdate(n, v); };
    FLoadSuccess = loader->Load();
    if (FLoadSuccess) loader->CheckNames();
    DoStatusUpdate("Status", "Initializing Alignment Explorer...");
    ThreadMessages.AddStrings(loader->Messages);
    FRenamedWarning = loader->RenamedWarning;
    if (FLoadSuccess) loader->TakeSequences(*FLoadedSequences);
    FIsNucleotide = loader->IsNucleotide;
    const int64_t longestRead = loader->Longest();
    loader.reset();

    bool result = FLoadSuccess;
    if (FLoadSuccess) {
      const auto longest = static_cast<std::size_t>(longestRead);
      FHeaderString.assign(longest, ' ');
      if (SiteHeaderComputation) {
        const TSiteHeaderResult r = SiteHeaderComputation(
            *FLoadedSequences, FHeaderString,
            [this](const std::string& n, const std::string& v) { DoStatusUpdate(n, v); },
            [this] { return StopQuery(); });
        if (r.Completed && !r.Cancelled) FHeaderString = r.Header;
      }
      result = FHeaderString.size() == longest;
    }
    SetSuccess(result);
  } catch (const EAbort& e) {
    FCancelled = true;
    SetSuccess(false);
    ThreadMessages.Add(e.what());
  } catch (const std::exception& e) {
    SetSuccess(false);
    ThreadMessages.Add(e.what());
  }
}

std::unique_ptr<TSequenceList> TRawFastaLoaderThread::TakeLoadedSequences() {
  if (!Success() || Cancelled()) return nullptr;
  return std::move(FLoadedSequences);
}

}  // namespace kest
