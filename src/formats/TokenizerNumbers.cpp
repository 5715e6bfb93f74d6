// The tokenizer's read-ahead of long runs of plain numbers (a distance matrix) on several threads.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/KestErrors.h"
#include "formats/Tokenizer.h"

namespace kest {

namespace {

uint64_t ByteSwap(uint64_t x) {
  uint64_t y = 0;
  for (int i = 0; i < 8; ++i, x >>= 8) y = (y << 8) | (x & 0xFF);
  return y;
}

// Set bits of a 16-bit mask (the targets built for need not have a count instruction).
int Bits16(unsigned m) {
  static constexpr auto kTable = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(std::popcount(i));
    return t;
  }();
  return kTable[m & 0xFF] + kTable[(m >> 8) & 0xFF];
}

// Bytes of input per piece of work: small enough that the threads' buffers stay a small part of what a
// large file's values take, large enough that a piece costs far more than handing it out.
constexpr int64_t kPieceBytes = 32 * 1024;
// Values a thread gathers before handing them on.
constexpr std::size_t kRunValues = 1024;

// As the tokenizer sees the input: its NUL bytes are blanks.
bool IsBlankByte(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

bool IsPlainNumberChar(char c) {
  return c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// The first pass over bytes [from, to) with prev the byte before them, in one loop of local counts: the
// tokens that begin there and the line breaks (as TLineCount counts them), or false when a byte other than
// a blank, digit, minus sign or point is met.
bool ScanPlainBytes(const char* from, const char* to, char prev, int64_t& tokens, int64_t& breaks,
                    const char*& lastBreakEnd) {
  int64_t t = 0, n = 0;
  unsigned other = 0;
  auto p = static_cast<unsigned char>(prev);
  const char* c = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time, as bit masks: a token begins at a non-blank after a blank, a line break is a
  // CR or an LF not after a CR.
  {
    unsigned blankBefore = static_cast<unsigned>(p <= 32), crBefore = static_cast<unsigned>(p == '\r');
    const __m128i space = _mm_set1_epi8(32), minus = _mm_set1_epi8('-'), plainSpan = _mm_set1_epi8('9' - '-');
    const __m128i slash = _mm_set1_epi8('/'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    for (; to - c >= 16; c += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
      const unsigned blank = mask(_mm_cmpeq_epi8(_mm_min_epu8(x, space), x));
      // '-', '.' and the digits are the bytes from '-' to '9' but '/'.
      const __m128i d = _mm_sub_epi8(x, minus);
      const unsigned plain =
          mask(_mm_andnot_si128(_mm_cmpeq_epi8(x, slash), _mm_cmpeq_epi8(_mm_min_epu8(d, plainSpan), d)));
      if ((blank | plain) != 0xFFFFU) return false;
      t += Bits16(~blank & ((blank << 1) | blankBefore));
      const unsigned crs = mask(_mm_cmpeq_epi8(x, cr)), lfs = mask(_mm_cmpeq_epi8(x, lf));
      n += Bits16(crs | (lfs & ~((crs << 1) | crBefore)));
      if ((crs | lfs) != 0) lastBreakEnd = c + (std::bit_width(crs | lfs));
      blankBefore = blank >> 15;
      crBefore = crs >> 15;
    }
    if (c > from) p = static_cast<unsigned char>(c[-1]);
  }
#endif
  for (; c < to; ++c) {
    const auto x = static_cast<unsigned char>(*c);
    const unsigned blank = static_cast<unsigned>(x <= 32);
    t += static_cast<int64_t>((blank ^ 1U) & static_cast<unsigned>(p <= 32));
    other |=
        (blank ^ 1U) & static_cast<unsigned>(!(static_cast<unsigned>(x - '0') < 10 || x == '-' || x == '.'));
    if (x == '\r' || x == '\n') {
      n += static_cast<int64_t>(x == '\r' || p != '\r');
      lastBreakEnd = c + 1;
    }
    p = x;
  }
  tokens = t;
  breaks = n;
  return other == 0;
}

// Line breaks among bytes [from, to), counted as the tokenizer counts them (CR LF is one), with prev the
// byte before from; LastStart becomes the offset (from at) after the last break, when there is one.
struct TLineCount {
  int64_t Breaks = 0;
  int64_t LastStart = -1;
  void Add(const char* from, const char* to, char prev, const char* base, int64_t at) {
    if (from >= to) return;
    int64_t n = static_cast<int64_t>(*from == '\r' || (*from == '\n' && prev != '\r'));
    for (const char* c = from + 1; c < to; ++c)
      n += static_cast<int64_t>(static_cast<unsigned>(*c == '\r') |
                                (static_cast<unsigned>(*c == '\n') & static_cast<unsigned>(c[-1] != '\r')));
    Breaks += n;
    for (const char* c = to; c > from; --c)
      if (c[-1] == '\r' || c[-1] == '\n') {
        LastStart = at + (c - base);
        break;
      }
  }
};

// The number that eight digits at c make; false when one of them is not a digit.
bool EightDigits(const char* c, uint64_t& value) {
  uint64_t x = 0;
  std::memcpy(&x, c, 8);
  if constexpr (std::endian::native == std::endian::big) x = ByteSwap(x);
  if (((x & 0xF0F0F0F0F0F0F0F0) | (((x + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) !=
      0x3333333333333333)
    return false;
  // Pairs of digits, then fours, then the eight, each step one multiplication for every lane.
  x -= 0x3030303030303030;
  x = x * 10 + (x >> 8);
  constexpr uint64_t kLanes = 0x000000FF000000FF;
  x = ((x & kLanes) * (100 + (uint64_t{1000000} << 32)) +
       ((x >> 16) & kLanes) * (1 + (uint64_t{10000} << 32))) >>
      32;
  value = static_cast<uint32_t>(x);
  return true;
}

// Scans the token that begins at b (its end is the first blank at or after b, or end) and answers that end.
// When the token is a plain number quick to know, at most 19 digits that make a whole number m of at most
// 2^53 and at most 22 decimals, quick is set with the signed m and 10^decimals: their quotient, one
// correctly rounded division of two exact doubles, is what strtod gives. Otherwise the caller reads it.
const char* ScanNumberToken(const char* b, const char* end, double& mantissa, double& divisor, bool& quick) {
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const bool minus = b < end && *b == '-';
  const char* c = minus ? b + 1 : b;
  uint64_t m = 0;
  int digits = 0, decimals = 0;
  quick = false;
  auto digitRun = [&](int decimal) {
    // Past 19 digits the number is not quick: eight at a time stop before m could overflow.
    for (uint64_t eight; end - c >= 8 && digits <= 11 && EightDigits(c, eight); c += 8) {
      m = m * 100000000 + eight;
      digits += 8;
      decimals += 8 * decimal;
    }
    for (unsigned d; c < end && (d = static_cast<unsigned char>(*c) - unsigned{'0'}) < 10; ++c) {
      m = m * 10 + d;
      ++digits;
      decimals += decimal;
    }
  };
  digitRun(0);
  if (c < end && *c == '.') {
    ++c;
    digitRun(1);
  }
  if (c < end && !IsBlankByte(*c)) {
    while (c < end && !IsBlankByte(*c)) ++c;
    return c;
  }
  if (digits == 0 || digits > 19 || m > (uint64_t{1} << 53) || decimals > 22) return c;
  quick = true;
  mantissa = minus ? -static_cast<double>(m) : static_cast<double>(m);
  divisor = kTens[decimals];
  return c;
}

// One piece: the tokens that begin in [Begin, End) of the input.
struct TPiece {
  int64_t Begin = 0, End = 0;
  // First pass: the tokens of the piece up to the first that is not a plain number; where that one
  // begins (-1 when none); the line breaks before it.
  int64_t Tokens = 0;
  int64_t Cut = -1;
  TLineCount Lines;
  // Second pass: the index of the piece's first token among all, the token that failed to parse (-1 when
  // none), the end of the last token taken.
  int64_t First = 0;
  int64_t Failed = -1;
  int64_t LastEnd = -1;
};

// The bytes of a piece and of the token that reaches past its end, with the byte before it.
class TPieceText {
 public:
  // False when the piece cannot be read.
  bool Load(const std::function<std::size_t(int64_t, char*, std::size_t)>& readAt, const TPiece& p,
            int64_t inputEnd) {
    FAt = std::max<int64_t>(0, p.Begin - 1);
    int64_t want = std::min(inputEnd, p.End + 256) - FAt;
    for (;;) {
      FText.resize(static_cast<std::size_t>(want));
      const std::size_t got = readAt(FAt, FText.data(), FText.size());
      if (got < static_cast<std::size_t>(std::min(want, p.End - FAt))) return false;
      FText.resize(got);
      // The token that reaches past the piece's end is read whole.
      if (FAt + static_cast<int64_t>(got) >= inputEnd ||
          std::any_of(FText.begin() + (p.End - FAt), FText.end(), IsBlankByte))
        return true;
      want = std::min(inputEnd - FAt, 2 * want);
    }
  }
  const char* Data() const { return FText.data(); }
  int64_t At() const { return FAt; }
  int64_t EndAt() const { return FAt + static_cast<int64_t>(FText.size()); }
  char Byte(int64_t offset) const { return FText[static_cast<std::size_t>(offset - FAt)]; }

 private:
  std::vector<char> FText;
  int64_t FAt = 0;
};

// Walks the tokens that begin in the piece: visit(begin, inputEnd) reads the token at begin and answers
// where it ends, or null to stop.
template <class Visit>
void WalkTokens(const TPieceText& text, const TPiece& p, int64_t start, Visit visit) {
  const char* const base = text.Data();
  const char* i = base + (p.Begin - text.At());
  const char* const stop = base + (p.End - text.At());
  const char* const end = base + (text.EndAt() - text.At());
  // A token that began in the piece before this one is that piece's.
  if (p.Begin > start)
    while (i < end && !IsBlankByte(i[-1]) && !IsBlankByte(*i)) ++i;
  for (;;) {
    while (i < stop && IsBlankByte(*i)) ++i;
    if (i >= stop) return;
    i = visit(i, end);
    if (!i) return;
  }
}

const char* TokenEnd(const char* b, const char* end) {
  while (b < end && !IsBlankByte(*b)) ++b;
  return b;
}

// A thread's values before they are handed on.
struct TRun {
  std::array<double, kRunValues> Mantissas;
  std::array<double, kRunValues> Divisors;
  std::array<double, kRunValues> Values;
  std::size_t Size = 0;
};

bool IsPlainToken(const char* b, const char* e) {
  if (e - b == 1 && *b == '?') return true;
  return std::all_of(b, e, IsPlainNumberChar);
}

// The end of the token that reaches past the piece's end (the end itself when none does).
const char* LastTokenEnd(const TPieceText& text, const TPiece& p) {
  const char* const base = text.Data();
  const char* c = base + (p.End - text.At());
  const char* const end = base + (text.EndAt() - text.At());
  if (c == base || IsBlankByte(c[-1])) return c;
  while (c < end && !IsBlankByte(*c)) ++c;
  return c;
}

// Runs work(piece, slot) for every piece on up to threads threads, slot 0 the calling one, which between
// its pieces asks poll whether to stop; the first failure of any thread is raised after all end.
void RunPieces(std::size_t count, int threads, const std::function<void(std::size_t, std::size_t)>& work,
               const std::function<bool()>& poll) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto run = [&](std::size_t slot) {
    try {
      for (std::size_t i; !stop.load(std::memory_order_relaxed) && (i = next++) < count;) work(i, slot);
    } catch (...) {
      const std::lock_guard<std::mutex> g(failureLock);
      if (!failure) failure = std::current_exception();
      stop = true;
    }
  };
  std::vector<std::thread> pool;
  const auto wanted = static_cast<std::size_t>(std::max(1, threads)) - 1;
  for (std::size_t t = 0; t < std::min(wanted, count); ++t) {
    try {
      pool.emplace_back(run, t + 1);
    } catch (const std::system_error&) {
      break;  // fewer threads: the others take the pieces on demand
    }
  }
  try {
    for (std::size_t i; !stop.load() && (i = next++) < count;) {
      work(i, 0);
      if (poll()) stop = true;
    }
  } catch (...) {
    const std::lock_guard<std::mutex> g(failureLock);
    if (!failure) failure = std::current_exception();
    stop = true;
  }
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

int64_t TTokenizer::TakePlainNumbers(int64_t most, double missing, int threads, const TNumberRunSink& store) {
  if (most <= 0 || !FReaderAt || PushedBack || FBuffer.empty() || TokenMode != tmGeneral ||
      (SingleCharLimit && LimitLength == 1))
    return 0;
  const int64_t start = FConsumedBefore + FPos;
  const int64_t end = FStreamSize;
  if (end - start <= 0) return 0;
  std::vector<TPiece> pieces(static_cast<std::size_t>((end - start + kPieceBytes - 1) / kPieceBytes));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].Begin = start + static_cast<int64_t>(i) * kPieceBytes;
    pieces[i].End = std::min(end, pieces[i].Begin + kPieceBytes);
  }
  const char before = FAfterCR ? '\r' : ' ';
  auto prevByte = [&](const TPieceText& text, const TPiece& p) {
    return p.Begin == start ? before : text.Byte(p.Begin - 1);
  };
  bool stopped = false;
  auto lastPoll = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  std::atomic<int64_t> piecesDone{0};
  // Two passes over the pieces; progress goes as over the bytes from here to the end.
  auto poll = [&](int pass) {
    if (!FProgress) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPoll < std::chrono::milliseconds(50)) return false;
    lastPoll = now;
    const double share =
        (pass + static_cast<double>(piecesDone.load()) / static_cast<double>(pieces.size())) / 2;
    const int64_t at = start + static_cast<int64_t>(share * static_cast<double>(end - start));
    const int percent = end > 0 ? static_cast<int>(std::min<int64_t>(100, at * 100 / end)) : 100;
    stopped = FProgress(percent);
    return stopped;
  };
  auto failedRead = [this] { throw EKestError("Unable to read the file " + FileName); };
  // Per thread: a reader of the input, the text of its piece, the values it gathers.
  const auto slots = static_cast<std::size_t>(std::max(1, threads));
  std::vector<TReadAt> readers(slots);
  std::vector<TPieceText> texts(slots);
  std::vector<TRun> runs(slots);
  auto load = [&](std::size_t slot, const TPiece& p) -> const TPieceText& {
    if (!readers[slot]) readers[slot] = FReaderAt();
    if (!texts[slot].Load(readers[slot], p, end)) failedRead();
    return texts[slot];
  };

  // First pass: the plain tokens of each piece, up to its first other one.
  RunPieces(
      pieces.size(), threads,
      [&](std::size_t i, std::size_t slot) {
        TPiece& p = pieces[i];
        const TPieceText& text = load(slot, p);
        const char* const base = text.Data();
        const char* const from = base + (p.Begin - text.At());
        const char* linesTo = base + (p.End - text.At());
        {
          int64_t tokens = 0, breaks = 0, tailTokens = 0, tailBreaks = 0;
          const char* lastBreakEnd = nullptr;
          const char* tailBreakEnd = nullptr;
          const char* const tokenEnd = LastTokenEnd(text, p);
          if (ScanPlainBytes(from, linesTo, prevByte(text, p), tokens, breaks, lastBreakEnd) &&
              ScanPlainBytes(linesTo, tokenEnd, ' ', tailTokens, tailBreaks, tailBreakEnd)) {
            p.Tokens = tokens;
            p.Lines.Breaks = breaks;
            if (lastBreakEnd) p.Lines.LastStart = text.At() + (lastBreakEnd - base);
            ++piecesDone;
            return;
          }
        }
        WalkTokens(text, p, start, [&](const char* b, const char* end) -> const char* {
          const char* const e = TokenEnd(b, end);
          if (!IsPlainToken(b, e)) {
            p.Cut = text.At() + (b - base);
            linesTo = b;
            return nullptr;
          }
          ++p.Tokens;
          return e;
        });
        p.Lines.Add(base + (p.Begin - text.At()), linesTo, prevByte(text, p), base, text.At());
        ++piecesDone;
      },
      [&] { return poll(0); });
  if (stopped) throw EAbort("User aborted process...");
  std::size_t used = 0;
  int64_t total = 0;
  while (used < pieces.size()) {
    pieces[used].First = total;
    total += pieces[used].Tokens;
    if (pieces[used++].Cut >= 0) break;
  }
  const int64_t limit = std::min(most, total);
  if (limit == 0) return 0;
  while (used > 0 && pieces[used - 1].First >= limit) --used;

  // Second pass: the values, each piece's from the index of its first token on.
  piecesDone = 0;
  RunPieces(
      used, threads,
      [&](std::size_t i, std::size_t slot) {
        TPiece& p = pieces[i];
        const TPieceText& text = load(slot, p);
        TRun& run = runs[slot];
        run.Size = 0;
        int64_t k = p.First;
        int64_t runFirst = k;
        const char* const base = text.Data();
        const char* last = nullptr;
        // The divisions are left to the run's end, where they go side by side.
        auto flush = [&] {
          for (std::size_t r = 0; r < run.Size; ++r) run.Values[r] = run.Mantissas[r] / run.Divisors[r];
          store(runFirst, run.Values.data(), run.Size);
          runFirst += static_cast<int64_t>(run.Size);
          run.Size = 0;
        };
        WalkTokens(text, p, start, [&](const char* b, const char* end) -> const char* {
          if (k >= limit) return nullptr;
          double m = 0, d = 1;
          bool quick = false;
          const char* const e = ScanNumberToken(b, end, m, d, quick);
          if (!quick) {
            d = 1;
            m = missing;
            if (!(e - b == 1 && *b == '?')) {
              const auto r = std::from_chars(b, e, m, std::chars_format::fixed);
              if (r.ec != std::errc() || r.ptr != e) {
                p.Failed = k;
                return nullptr;
              }
            }
          }
          run.Mantissas[run.Size] = m;
          run.Divisors[run.Size++] = d;
          if (run.Size == kRunValues) flush();
          last = e;
          ++k;
          return e;
        });
        if (run.Size > 0) flush();
        if (last) p.LastEnd = text.At() + (last - base);
        ++piecesDone;
      },
      [&] { return poll(1); });
  if (stopped) throw EAbort("User aborted process...");
  int64_t taken = limit;
  for (std::size_t i = 0; i < used; ++i)
    if (pieces[i].Failed >= 0) taken = std::min(taken, pieces[i].Failed);
  if (taken == 0) return 0;
  // The piece of the last value taken, and the lines read up to that value's end.
  std::size_t m = used - 1;
  while (pieces[m].First > taken - 1 || pieces[m].LastEnd < 0) --m;
  int64_t lines = 0;
  int64_t lineStart = -1;
  for (std::size_t i = 0; i < m; ++i) {
    lines += pieces[i].Lines.Breaks;
    if (pieces[i].Lines.LastStart >= 0) lineStart = pieces[i].Lines.LastStart;
  }
  {
    const TPieceText& text = load(0, pieces[m]);
    TLineCount toLast;
    const char* const base = text.Data();
    toLast.Add(base + (pieces[m].Begin - text.At()), base + (pieces[m].LastEnd - text.At()),
               prevByte(text, pieces[m]), base, text.At());
    lines += toLast.Breaks;
    if (toLast.LastStart >= 0) lineStart = toLast.LastStart;
  }
  // Reading goes on from the end of that value.
  const int64_t stop = pieces[m].LastEnd;
  FBuffer[FSentinel] = FSaved;
  if (lineStart < 0) lineStart = FConsumedBefore + FLineStart;
  FStream->clear();
  FStream->seekg(stop);
  if (!*FStream) failedRead();
  FStreamEnded = false;
  FConsumedBefore = stop;
  FPos = FDataEnd = FSentinel = 0;
  FBuffer[0] = FSaved = '\0';
  FLine += static_cast<int32_t>(lines);
  FLineStart = static_cast<int32_t>(lineStart - stop);
  FAfterCR = false;
  FStepCount = 0;
  FillBuffer();
  return taken;
}

}  // namespace kest
