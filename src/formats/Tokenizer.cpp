/*
 * Cuts a file, a text or a list of lines into tokens, statements, taxon names and residue runs.
 * The Open methods wrap the input in a stream, and OpenStream resets what the readers share: one
 * buffer, a position, the line count, the current token and one pushed-back token. The readable
 * part of the buffer ends in a NUL behind a line break or at the end of the data; a reader that
 * meets it asks AtInputEnd and then refills. Shortcuts that scan without Consume must leave
 * position, line and progress counts as Consume would.
 */
#include "formats/Tokenizer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ReadErrors.h"
#include "core/TextRoutines.h"
#include "data/GeographicalInfo.h"

namespace kest {

namespace {

// A blank or line break at p, counted as the reader counts lines (CR LF is one break); false for any other
// character.
bool PassBlank(const char* p, int32_t& line, const char*& lineStart, bool& afterCR) {
  // NUL is refused, so a loop over blanks stops at the buffer's closing NUL. For CR LF the CR
  // raises the line, and the LF finds afterCR set and just moves the line start.
  const auto c = static_cast<unsigned char>(*p);
  if (c == '\n') {
    if (!afterCR) ++line;
    lineStart = p + 1;
    afterCR = false;
  } else if (c == '\r') {
    ++line;
    lineStart = p + 1;
    afterCR = true;
  } else if (c != 0 && c <= 32) {
    afterCR = false;
  } else {
    return false;
  }
  return true;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsPunctuation(char c) {
  // strchr also finds a string's own terminator, so NUL has to be ruled out separately.
  return std::strchr("!\"#;=[]{}", c) != nullptr && c != '\0';
}
bool IsGeneralWordChar(char c) {
  return c == '-' || c == '.' || IsDigit(c) || IsLetter(c);
}
bool IsBlank(char c) {
  return c != '\0' && static_cast<unsigned char>(c) <= 32;
}

// Bytes the read buffer holds beyond its closing NUL, so that a run's end may be looked for 32 bytes a step.
constexpr int kBufferPadding = 32;

std::string TrimControls(const std::string& s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
  return s.substr(a, b - a);
}

}  // namespace

TTokenizer::TTokenizer() = default;
TTokenizer::~TTokenizer() = default;

void TTokenizer::SetKeywordFile(const std::string& fileName) {
  FKeywords.Clear();
  FKeywords.LoadFromFile(fileName);
  FKeywordsLoaded = true;
  Information.Add("Keywords=" + fileName);
}

void TTokenizer::SetDefaultKeywordFile() {
  SetKeywordFile(GetPrivateFile("Private/Ini/Keywords.ini", true));
}

void TTokenizer::OpenFile(const std::string& fileName) {
  auto stream = std::make_unique<std::ifstream>(fileName, std::ios::binary);
  if (!stream->is_open()) throw EKestError("Unable to open the file " + fileName);
  stream->seekg(0, std::ios::end);
  const int64_t size = static_cast<int64_t>(stream->tellg());
  stream->seekg(0, std::ios::beg);
  OpenStream(std::move(stream), fileName, size < 0 ? 0 : size);
  // Set after OpenStream, which clears it. Each call opens the file anew, so reads at a chosen
  // place do not move the tokenizer's own stream.
  FReaderAt = [fileName]() -> TReadAt {
    auto in = std::make_shared<std::ifstream>(fileName, std::ios::binary);
    return [in](int64_t at, char* out, std::size_t n) -> std::size_t {
      // A read that ran into the end leaves fail bits that would make the next read fail.
      in->clear();
      in->seekg(at);
      in->read(out, static_cast<std::streamsize>(n));
      return static_cast<std::size_t>(std::max<std::streamsize>(0, in->gcount()));
    };
  };
}

namespace {

// An input stream over a text it owns, so that a large text is not copied once more into a string stream.
class TOwnedTextStream : public std::istream {
 public:
  explicit TOwnedTextStream(std::string text) : std::istream(&FBuf), FBuf(std::move(text)) {}
  const std::string& Text() const { return FBuf.Text; }

 private:
  struct TBuf : std::streambuf {
    explicit TBuf(std::string text) : Text(std::move(text)) {
      setg(Text.data(), Text.data(), Text.data() + Text.size());
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
      char* base = Text.data();
      char* to = (dir == std::ios_base::beg   ? base
                  : dir == std::ios_base::cur ? gptr()
                                              : base + Text.size()) +
                 off;
      // A target outside the text is refused and the position stays; one just behind the last byte
      // is allowed.
      if (to < base || to > base + Text.size()) return pos_type(off_type(-1));
      setg(base, to, base + Text.size());
      return pos_type(to - base);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
      return seekoff(off_type(pos), std::ios_base::beg, which);
    }
    std::string Text;
  } FBuf;
};

// An input stream over borrowed lines, each followed by a line feed: the text of a large conversion is
// never joined into one more copy.
class TLinesStream : public std::istream {
 public:
  explicit TLinesStream(const TStringList& lines) : std::istream(&FBuf), FBuf(lines, nullptr) {}
  // Lines handed over are released once read, so that their memory serves what the reading builds.
  explicit TLinesStream(TStringList&& lines)
      : std::istream(&FBuf), FOwned(std::move(lines)), FBuf(FOwned, &FOwned) {}

 private:
  // Declared before FBuf, which is built from a reference to it.
  TStringList FOwned;
  struct TBuf : std::streambuf {
    TBuf(const TStringList& lines, TStringList* owned) : Lines(lines), Owned(owned) {}
    // Bulk reads go from the lines straight into the caller's memory; what an earlier underflow
    // left in Chunk has to go out first to keep the order.
    std::streamsize xsgetn(char* out, std::streamsize n) override {
      const std::streamsize held = std::min<std::streamsize>(egptr() - gptr(), n);
      if (held > 0) {
        std::memcpy(out, gptr(), static_cast<size_t>(held));
        gbump(static_cast<int>(held));
      }
      return held + Copy(out + held, n - held);
    }
    int_type underflow() override {
      const std::streamsize got = Copy(Chunk, sizeof Chunk);
      if (got == 0) return traits_type::eof();
      setg(Chunk, Chunk, Chunk + got);
      return traits_type::to_int_type(Chunk[0]);
    }
    // Only the return to the start, which is all the tokenizer asks.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
      if (off != 0 || dir != std::ios_base::beg || Released) return pos_type(off_type(-1));
      Line = 0;
      Offset = 0;
      setg(Chunk, Chunk, Chunk);
      return pos_type(0);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
      return seekoff(off_type(pos), std::ios_base::beg, which);
    }
    std::streamsize Copy(char* out, std::streamsize n) {
      std::streamsize got = 0;
      while (got < n && Line < Lines.Count()) {
        const std::string& line = Lines[Line];
        const size_t take = std::min(line.size() - Offset, static_cast<size_t>(n - got));
        std::memcpy(out + got, line.data() + Offset, take);
        got += static_cast<std::streamsize>(take);
        Offset += take;
        if (Offset == line.size() && got < n) {
          out[got++] = '\n';
          if (Owned) {
            // Swapping with an empty string gives the memory back, which clear() need not do; from
            // here on the text cannot be read again.
            std::string().swap((*Owned)[Line]);
            Released = true;
          }
          ++Line;
          Offset = 0;
        }
      }
      return got;
    }
    const TStringList& Lines;
    TStringList* Owned;
    bool Released = false;
    int Line = 0;
    size_t Offset = 0;  // in Lines[Line]; its line feed follows once all of it is read
    char Chunk[4096];
  } FBuf;
};

}  // namespace

void TTokenizer::OpenLines(const TStringList& lines) {
  int64_t size = 0;
  // One more per line for the line feed the stream adds, so that the percents match the characters
  // read.
  for (const std::string& line : lines) size += static_cast<int64_t>(line.size()) + 1;
  OpenStream(std::make_unique<TLinesStream>(lines), "", size);
}

void TTokenizer::OpenLines(TStringList&& lines) {
  int64_t size = 0;
  for (const std::string& line : lines) size += static_cast<int64_t>(line.size()) + 1;
  OpenStream(std::make_unique<TLinesStream>(std::move(lines)), "", size);
}

void TTokenizer::OpenText(std::string text) {
  const auto size = static_cast<int64_t>(text.size());
  auto stream = std::make_unique<TOwnedTextStream>(std::move(text));
  // Points into the stream that FStream holds from the next line on; it stays good until
  // OpenStream replaces that stream.
  const std::string* held = &stream->Text();
  OpenStream(std::move(stream), "", size);
  FReaderAt = [held]() -> TReadAt {
    return [held](int64_t at, char* out, std::size_t n) -> std::size_t {
      const auto from =
          static_cast<std::size_t>(std::clamp<int64_t>(at, 0, static_cast<int64_t>(held->size())));
      // The start is clamped to the text, so a place behind the end reads 0 bytes and the
      // subtraction cannot wrap.
      const std::size_t take = std::min(n, held->size() - from);
      std::memcpy(out, held->data() + from, take);
      return take;
    };
  };
}

void TTokenizer::OpenStream(std::unique_ptr<std::istream> stream, const std::string& fileName, int64_t size) {
  // Dropped before the old stream, into which the text reader points.
  FReaderAt = nullptr;
  FStream = std::move(stream);
  // Without this, Reset could take its shortcut and keep the previous input's buffer.
  FFilledFromStart = false;
  FileName = fileName;
  FStreamSize = size;
  // About a hundred reports per input, and a step of at least 1: 10,000 bytes give 101.
  FCharsPerStep = size / 100 + 1;
  Information.Clear();
  Information.Add("Filename=" + (fileName.empty() ? std::string("none") : fileName));
  Reset();
}

void TTokenizer::Reset() {
  // Nothing read yet: the first fill stays, and a stream that cannot go back is not asked to.
  if (FFilledFromStart && FConsumedBefore == 0 && FPos == 0) {
    FTokenKind = tkEnd;
    FTokenText.clear();
    PushedBack = false;
    FStepCount = 0;
    return;
  }
  if (FBuffer.empty()) {
    FCapacity = std::min(kBufferSize, MaxLineLength + 1);
    FBuffer.assign(static_cast<size_t>(FCapacity) + 1 + kBufferPadding, '\0');
  }
  if (FStream) {
    // Needed after a read to the end, since a seek fails while the fail bit is set.
    FStream->clear();
    FStream->seekg(0, std::ios::beg);
  }
  FStreamEnded = FStream == nullptr;
  // FillBuffer begins by putting FSaved back at FSentinel, so these must agree with the empty
  // buffer before the first fill.
  FDataEnd = FSentinel = FPos = FLineStart = 0;
  FBuffer[0] = '\0';
  FSaved = '\0';
  FConsumedBefore = 0;
  FLine = 1;
  FAfterCR = false;
  FStepCount = 0;
  FTokenKind = tkEnd;
  FTokenText.clear();
  PushedBack = false;
  if (FStream) FillBuffer();
  FFilledFromStart = FStream != nullptr;
}

// Refills happen only behind a line break, so no token ever spans two fills. A line longer than the buffer
// doubles it, and only the bytes new to it are searched for a break: a long line costs its length.
void TTokenizer::FillBuffer() {
  FConsumedBefore += FPos;
  // The NUL stands over a real byte when unread data follow it, so that byte returns before the
  // tail is moved.
  FBuffer[FSentinel] = FSaved;
  const int32_t unread = FDataEnd - FPos;
  if (unread > 0 && FPos > 0) std::memmove(FBuffer.data(), FBuffer.data() + FPos, unread);
  // Positions are kept as offsets, since the resize below may move the buffer; a pointer into it
  // does not survive a call of FillBuffer.
  FLineStart -= FPos;
  FPos = 0;
  FDataEnd = unread;
  int32_t searched = 0;  // the bytes before this hold no line break
  for (;;) {
    int32_t got = 0;
    if (FStream && !FStreamEnded) {
      FStream->read(FBuffer.data() + FDataEnd, FCapacity - FDataEnd);
      got = static_cast<int32_t>(FStream->gcount());
      if (!*FStream) FStreamEnded = true;
    }
    // A NUL byte in the data would read as the end of the buffer.
    char* const fillEnd = FBuffer.data() + FDataEnd + got;
    for (char* z = FBuffer.data() + FDataEnd;
         (z = static_cast<char*>(std::memchr(z, '\0', static_cast<size_t>(fillEnd - z)))) != nullptr;)
      *z++ = ' ';
    FDataEnd += got;
    FSentinel = FDataEnd;
    // A buffer that is not full, or a stream at its end, means that all the remaining input is
    // here, so the NUL goes behind the last byte.
    if (FDataEnd < FCapacity || FStreamEnded) break;
    int32_t k = FDataEnd - 1;
    while (k >= searched && FBuffer[k] != '\n' && FBuffer[k] != '\r') --k;
    if (k >= searched) {
      // The bytes behind the last break stay hidden until the next fill. The cut can fall between
      // CR and LF: FAfterCR outlives the fill, so the pair still counts as one break.
      FSentinel = k + 1;
      break;
    }
    if (FCapacity > MaxLineLength) {
      FSaved = FBuffer[FSentinel];
      FBuffer[FSentinel] = '\0';
      Error("Line Too Long");
    }
    searched = FDataEnd;
    FCapacity =
        static_cast<int32_t>(std::min<int64_t>(2 * static_cast<int64_t>(FCapacity), MaxLineLength + 1LL));
    FBuffer.resize(static_cast<size_t>(FCapacity) + 1 + kBufferPadding, '\0');
  }
  FSaved = FBuffer[FSentinel];
  FBuffer[FSentinel] = '\0';
}

// A NUL at FPos alone marks just the end of this fill; the input has ended when no bytes lie
// behind it and the stream gives no more.
bool TTokenizer::AtInputEnd() const {
  return FBuffer.empty() || (FBuffer[FPos] == '\0' && FSentinel == FDataEnd && FStreamEnded);
}

// Takes one character and keeps the line count: of a CR LF pair the CR raises the line, and the LF
// moves the line start alone. May throw through Progress.
void TTokenizer::Consume() {
  const char c = FBuffer[FPos++];
  if (c == '\r') {
    ++FLine;
    FLineStart = FPos;
    FAfterCR = true;
  } else {
    if (c == '\n') {
      if (!FAfterCR) ++FLine;
      FLineStart = FPos;
    }
    FAfterCR = false;
  }
  if (FProgress && ++FStepCount > FCharsPerStep) {
    FStepCount = 0;
    Progress();
  }
}

void TTokenizer::Progress() {
  const int64_t done = FConsumedBefore + FPos;
  const int percent =
      FStreamSize > 0 ? static_cast<int>(std::min<int64_t>(100, done * 100 / FStreamSize)) : 100;
  // The throw can come in the middle of a token or statement, so callers that change a mode must
  // restore it on the way out.
  if (FProgress(percent)) throw EAbort("User aborted process...");
}

uint8_t TTokenizer::NextToken() {
  // Hands out the same token once more; its text and kind must still be the ones of the last call.
  if (PushedBack) {
    PushedBack = false;
    return FTokenKind;
  }
  FTokenText.clear();
  if (FBuffer.empty()) return FTokenKind = tkEnd;
  for (;;) {
    const char c = FBuffer[FPos];
    if (c == '\0') {
      if (AtInputEnd()) return FTokenKind = tkEnd;
      FillBuffer();
      continue;
    }
    if (!IsBlank(c)) break;
    Consume();
  }
  const int32_t start = FPos;
  const char c = FBuffer[FPos];
  Consume();
  const bool limited = SingleCharLimit && LimitLength == 1;
  const auto extend = [&](auto inSet) {
    while (inSet(FBuffer[FPos])) Consume();
  };
  uint8_t kind = tkWord;
  if (IsPunctuation(c)) {
    kind = static_cast<uint8_t>(c);
  } else {
    switch (TokenMode) {
      case tmGeneral:
        if (IsGeneralWordChar(c) && !limited) extend(IsGeneralWordChar);
        break;
      case tmIdentifier:
        if (IsLetter(c)) {
          if (!limited) extend([](char x) { return IsLetter(x) || IsDigit(x); });
        } else {
          // tkEnd here reports a character that does not fit the mode; it has been consumed and is
          // in FTokenText, which is empty at the real end of the input.
          kind = tkEnd;
        }
        break;
      case tmNumeric:
        // A sign is taken at the start alone, so "-1.5-2" gives "-1.5"; a lone "?" passes as a
        // word.
        if (c == '+' || c == '-' || c == '.' || IsDigit(c))
          extend([](char x) { return x == '.' || IsDigit(x); });
        else if (c != '?')
          kind = tkEnd;
        break;
      case tmCharacter:
        break;
      default:
        // Other first characters, such as a single quote, stay a word of one character, which
        // ReadTaxonName tests for.
        if (c == '+' || c == '-' || c == '.' || IsDigit(c) || IsLetter(c)) extend(IsNativeTaxonChar);
        break;
    }
  }
  FTokenText.assign(FBuffer.data() + start, FPos - start);
  return FTokenKind = kind;
}

// Does in one scan what NextToken does for a general word, and also parses the number. In the
// cases left to NextToken parsed stays false even when the text is a number, so the caller must
// then look at the text itself.
uint8_t TTokenizer::NextNumberToken(double& value, bool& parsed) {
  parsed = false;
  if (PushedBack || FBuffer.empty() || TokenMode != tmGeneral || (SingleCharLimit && LimitLength == 1))
    return NextToken();
  // A matrix has a number or two of blanks per value: a step per character through Consume cost more
  // than the parse.
  const char* const base = FBuffer.data();
  const char* p = base + FPos;
  int32_t line = FLine;
  const char* lineStart = base + FLineStart;
  bool afterCR = FAfterCR;
  while (PassBlank(p, line, lineStart, afterCR)) ++p;
  const char* const start = p;
  while (IsGeneralWordChar(*p)) ++p;
  // A token that is not a word, or reaches the buffer's end (where a refill may go on with it), goes the
  // ordinary way from its first character on.
  if (p == start || *p == '\0') {
    FStepCount += start - (base + FPos);
    FPos = static_cast<int32_t>(start - base);
    FLine = line;
    FLineStart = static_cast<int32_t>(lineStart - base);
    FAfterCR = afterCR;
    return NextToken();
  }
  const auto from = FPos;
  FPos = static_cast<int32_t>(p - base);
  FLine = line;
  FLineStart = static_cast<int32_t>(lineStart - base);
  FAfterCR = false;
  FTokenText.assign(start, static_cast<size_t>(p - start));
  FTokenKind = tkWord;
  if (FProgress && (FStepCount += FPos - from) > FCharsPerStep) {
    FStepCount = 0;
    Progress();
  }
  if (std::all_of(start, p, [](char c) { return c == '-' || c == '.' || IsDigit(c); })) {
    double v = 0;
    // The characters alone prove nothing: "12-5" stops after 12, r.ptr is not p, and parsed stays
    // false.
    const auto r = std::from_chars(start, p, v, std::chars_format::fixed);
    if (r.ec == std::errc() && r.ptr == p) {
      value = v;
      parsed = true;
    }
  }
  return tkWord;
}

// Appends accepted characters to out across blanks, line breaks and refills, and stops before the
// first other character, which stays unread. That character is returned; punctuation and the
// input's end return NUL. lastLine is changed when something is taken.
char TTokenizer::ReadCharacterRun(const TCharacterSet& accept, std::string& out, int32_t& lastLine) {
  if (PushedBack || FBuffer.empty()) return '\0';
  // Taken characters gather here and go onto the text in long pieces: converted text breaks its residues
  // into runs of ten, and a piece appended per run cost more than the scan.
  char stage[4096];
  std::size_t staged = 0;
  const auto flush = [&] {
    out.append(stage, staged);
    staged = 0;
  };
  for (;;) {
    const char* const begin = FBuffer.data() + FPos;
    const char* const end = FBuffer.data() + FSentinel;
    // As far as the next progress report at most.
    const int64_t budget = FProgress ? std::max<int64_t>(FCharsPerStep - FStepCount + 1, 1) : end - begin;
    const char* const stop = end - begin > budget ? begin + budget : end;
    const char* p = begin;
    int32_t line = FLine;
    const char* lineStart = FBuffer.data() + FLineStart;
    bool afterCR = FAfterCR;
    while (p < stop) {
      // A run of taken characters (the buffer's closing NUL ends it at the latest) is copied whole.
      const char* const r = accept.RunEnd(p);
      if (r != p) {
        const auto n = static_cast<std::size_t>(r - p);
        // Flushing first keeps the order, also for a long run that skips the stage.
        if (staged + n > sizeof stage) flush();
        if (n >= sizeof stage) {
          out.append(p, n);
        } else {
          std::memcpy(stage + staged, p, n);
          staged += n;
        }
        lastLine = line;
        afterCR = false;
        p = r;
        continue;
      }
      // Blanks between runs (one after every ten residues of converted text) change no line.
      if (!PassBlank(p, line, lineStart, afterCR)) break;
      ++p;
    }
    FPos = static_cast<int32_t>(p - FBuffer.data());
    FLine = line;
    FLineStart = static_cast<int32_t>(lineStart - FBuffer.data());
    FAfterCR = afterCR;
    if (FProgress && (FStepCount += p - begin) > FCharsPerStep) {
      // Progress may throw; out then holds all the characters already consumed.
      flush();
      FStepCount = 0;
      Progress();
    }
    if (p >= stop && p != end) continue;
    const char c = *p;
    if (c == '\0') {
      if (AtInputEnd()) break;
      FillBuffer();
      continue;
    }
    flush();
    return IsPunctuation(c) ? '\0' : c;
  }
  flush();
  return '\0';
}

bool TTokenizer::IsToken(const std::string& text) const {
  return SameText(FTokenText, text);
}

void TTokenizer::CheckToken(const std::string& text) {
  if (!IsToken(text)) Error("Symbol Expected");
}

bool TTokenizer::IsNumericText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || c == '.' || IsDigit(c); });
}

double TTokenizer::TokenAsFloat() const {
  return StrToFloat(FTokenText);
}

// Collects text up to the terminator; the opening character has been read by the caller. Brackets
// nest: "[a [b] c]" ends at the second "]" and gives "a [b] c". Other terminators end at their
// first occurrence.
void TTokenizer::ReadUntil(char terminator) {
  std::string text;
  int depth = 0;
  for (;;) {
    const char c = FBuffer.empty() ? '\0' : FBuffer[FPos];
    if (c == '\0') {
      if (AtInputEnd()) Error(std::string("Unable to find the command terminator '") + terminator + "'");
      FillBuffer();
      continue;
    }
    Consume();
    if (terminator == ']' && c == '[') {
      ++depth;
    } else if (c == terminator) {
      if (depth == 0) break;
      --depth;
    } else if (terminator == ';' && (c == '!' || c == '#')) {
      // Stops a statement with a forgotten ";" at the next command or taxon, before it takes in
      // the data.
      Error("Do not use # or ! in the Description because they are reserved characters.");
    }
    text += c;
  }
  StatementText = TrimControls(text);
  FTokenKind = static_cast<uint8_t>(terminator);
  FTokenText.assign(1, terminator);
}

void TTokenizer::ReadRestOfLine() {
  std::string text;
  for (;;) {
    const char c = FBuffer.empty() ? '\0' : FBuffer[FPos];
    if (c == '\0') {
      if (AtInputEnd()) break;
      FillBuffer();
      continue;
    }
    if (c == '\r' || c == '\n') break;
    Consume();
    text += c;
  }
  StatementText = TrimControls(text);
}

void TTokenizer::SkipTo(char c) {
  for (;;) {
    const char x = FBuffer.empty() ? '\0' : FBuffer[FPos];
    if (x == '\0') {
      if (AtInputEnd()) return;
      FillBuffer();
      continue;
    }
    if (x == c) return;
    Consume();
  }
}

// A skipped comment overwrites StatementText, so a statement must be used before the next skip.
bool TTokenizer::SkipCommentOrQuote(uint8_t kind) {
  if (kind == '[')
    ReadUntil(']');
  else if (kind == '"')
    ReadUntil('"');
  else
    return false;
  return true;
}

void TTokenizer::SkipCommentsAndQuotes() {
  while (SkipCommentOrQuote(NextToken())) {
  }
}

// Expects "Format" as the next token; ReadHeaderCommands pushes it back for this. Each name and
// value go to OnFormatVariable in reading order, and OnFormatEnd runs once the ";" has been read.
void TTokenizer::ReadFormat() {
  NextToken();
  if (!IsToken("Format")) ErrorNoLine("Invalid call to read format");
  if (!FKeywordsLoaded) SetDefaultKeywordFile();
  for (;;) {
    const uint8_t kind = NextToken();
    if (kind == ';') break;
    if (kind == '#') Error("Unexpected end of Format statement or invalid # sign.");
    std::string name;
    std::string value;
    ReadVariable(name, value);
    if (OnFormatVariable) OnFormatVariable(name, value);
  }
  if (OnFormatEnd) OnFormatEnd();
}

std::string TTokenizer::KeywordType(const std::string& name) const {
  const int i = FKeywords.IndexOfName(Trim(name));
  return i < 0 ? std::string() : Trim(FKeywords.ValueFromIndex(i));
}

bool TTokenizer::IsValidVariable(const std::string& name) const {
  return !name.empty() && FKeywords.IndexOfName(name) >= 0;
}

// The keyword's type is int, char, name, bool or a comma list of allowed values. StrToInt serves
// as a test by throwing, which ReadVariable turns into an error with a line.
bool TTokenizer::IsValidOption(const std::string& name, const std::string& value) const {
  const std::string type = LowerCase(KeywordType(name));
  if (type == "int") {
    StrToInt(value);
    return true;
  }
  if (type == "char") return value.size() == 1;
  if (type == "name") return !value.empty();
  if (type == "bool") return SameText(value, "yes") || SameText(value, "no");
  // For the type "dna,rna," the value "RNA" is sought as ",rna," in ",dna,rna,"; the commas keep
  // "na" from matching a part of a value.
  return Pos("," + LowerCase(value) + ",", "," + type) > 0;
}

void TTokenizer::ReadVariable(std::string& name, std::string& value) {
  if (!FKeywordsLoaded) SetDefaultKeywordFile();
  if (FTokenKind != tkWord) Error("Symbol Expected");
  name = FTokenText;
  if (!IsValidVariable(name)) Error("Error while parsing data or file");
  SkipCommentsAndQuotes();
  if (FTokenKind != '=') Error("Error while parsing data or file");
  // The type sets how the value is cut: a char value, for example, is one character even when
  // letters follow it directly.
  const std::string type = LowerCase(KeywordType(name));
  if (type == "int")
    TokenMode = tmNumeric;
  else if (type == "char")
    TokenMode = tmCharacter;
  else if (type == "name")
    TokenMode = tmTaxonName;
  else
    TokenMode = tmIdentifier;
  try {
    SkipCommentsAndQuotes();
  } catch (...) {
    // Without this a failure would leave later tokens cut in the value's mode.
    TokenMode = tmGeneral;
    throw;
  }
  TokenMode = tmGeneral;
  if (FTokenKind != tkWord) Error("Symbol Expected");
  value = FTokenText;
  bool valid = false;
  try {
    valid = IsValidOption(name, value);
  } catch (const EConvertError& e) {
    Error(e.what());
  }
  if (!valid) Error("Error while parsing data or file");
}

// Reads one name into TaxonToken and CurrentTaxon. The "#" before it may still be ahead or already
// read; comments between it and the name are skipped.
void TTokenizer::ReadTaxonName() {
  TokenMode = tmTaxonName;
  try {
    uint8_t kind = NextToken();
    if (kind == '!') Error("Two consecutive Command statements are not allowed");
    if (kind == '#') kind = NextToken();
    while (kind == '[' || kind == '"') {
      ReadUntil(kind == '[' ? ']' : '"');
      kind = NextToken();
    }
    TaxonToken = FTokenText;
    std::string quoted;
    std::string metadata;
    const bool isQuoted = kind == tkWord && FTokenText == "'";
    if (isQuoted) ReadQuotedName(quoted, metadata);
    try {
      CurrentTaxon = isQuoted ? ParseTaxonText("'" + metadata, &quoted) : ParseTaxonText(TaxonToken);
    } catch (const EParserError&) {
      throw;
    } catch (const EKestError& e) {
      Error(e.what());
    }
    IsOutgroup = CurrentTaxon.IsOutgroup;
  } catch (...) {
    TokenMode = tmGeneral;
    throw;
  }
  TokenMode = tmGeneral;
}

// Matches what NextToken takes in taxon-name mode: true for a text that would come back there as
// one token.
bool TTokenizer::IsPlainTaxonToken(const std::string& token) {
  if (token.empty()) return false;
  const char first = token[0];
  return (first == '+' || first == '-' || first == '.' || IsDigit(first) || IsLetter(first)) &&
         std::all_of(token.begin(), token.end(), IsNativeTaxonChar);
}

// Shortcut for a "#" just pushed back and a name the caller expects. False leaves the state
// untouched, so ReadTaxonName can still read the name; success sets TaxonToken but leaves
// CurrentTaxon as it was.
bool TTokenizer::ReadKnownTaxonToken(const std::string& token) {
  if (!PushedBack || FTokenKind != '#' || FBuffer.empty() || token.empty()) return false;
  const auto n = static_cast<int32_t>(token.size());
  // The character after it must be in the buffer too, to know that the token ends there.
  if (FSentinel - FPos <= n) return false;
  const char* p = FBuffer.data() + FPos;
  // Without the test of the next character "A1" would match the start of "A10".
  if (std::memcmp(p, token.data(), token.size()) != 0 || IsNativeTaxonChar(p[n])) return false;
  FPos += n;
  FAfterCR = false;
  if (FProgress && (FStepCount += n) > FCharsPerStep) {
    FStepCount = 0;
    Progress();
  }
  PushedBack = false;
  FTokenText = token;
  FTokenKind = tkWord;
  TaxonToken = token;
  return true;
}

// Takes the rest of a line "#name residues" in one step and returns the number of residues, or -1
// with nothing changed. With "#" pushed back, token "A" and the buffer at "A ACG TT", a line break
// and "#B", it appends "ACGTT" and returns 5. A negative width accepts any count above 0.
int32_t TTokenizer::TakeKnownTaxonLine(const std::string& token, const TCharacterSet& accept, int32_t width,
                                       std::string& out) {
  if (!PushedBack || FTokenKind != '#' || FBuffer.empty() || token.empty()) return -1;
  // The buffer ends in a NUL, which no test below passes.
  const auto blank = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u != 0 && u <= 32 && u != '\n' && u != '\r';
  };
  const char* const base = FBuffer.data();
  const char* p = base + FPos;
  if (FSentinel - FPos <= static_cast<int32_t>(token.size()) ||
      std::memcmp(p, token.data(), token.size()) != 0)
    return -1;
  p += token.size();
  if (!blank(*p)) return -1;
  while (blank(*p)) ++p;
  const char* const first = p;
  int32_t count = 0;
  bool pieces = false;
  for (;;) {
    const char* const r = accept.RunEnd(p);
    count += static_cast<int32_t>(r - p);
    p = r;
    if (!blank(*p)) break;
    while (blank(*p)) ++p;
    pieces = true;
  }
  const char* const last = p;
  // A character that is neither accepted nor blank, the buffer's end, no residues or a wrong width
  // leave the line to the slower readers.
  if ((*p != '\n' && *p != '\r') || count == 0 || (width >= 0 && count != width)) return -1;
  int32_t line = FLine;
  const char* lineStart = base + FLineStart;
  bool afterCR = false;
  while (PassBlank(p, line, lineStart, afterCR)) ++p;
  // Data that go on over another line, or a next name beyond this fill, are not taken here.
  if (*p != '#') return -1;
  // out is changed from here on, when no test can fail any more; a line without blanks inside is
  // copied in one go.
  if (!pieces) {
    out.append(first, static_cast<size_t>(count));
  } else {
    for (const char* q = first; q < last;) {
      const char* r = q;
      while (r < last && accept.Contains(*r)) ++r;
      out.append(q, static_cast<size_t>(r - q));
      q = r;
      while (q < last && blank(*q)) ++q;
    }
  }
  const int32_t from = FPos;
  // Passes the next "#" and pushes it back, which is the state this method starts from, so calls
  // can follow line by line.
  FPos = static_cast<int32_t>(p + 1 - base);
  FLine = line;
  FLineStart = static_cast<int32_t>(lineStart - base);
  FAfterCR = false;
  TaxonToken = token;
  FTokenText.assign(1, '#');
  FTokenKind = '#';
  PushedBack = true;
  if (FProgress && (FStepCount += FPos - from) > FCharsPerStep) {
    FStepCount = 0;
    Progress();
  }
  return count;
}

// A quoted name stays on its line: "''" inside it is one quote; metadata in braces may follow the closing
// quote. TaxonToken becomes the statement as written.
void TTokenizer::ReadQuotedName(std::string& name, std::string& metadata) {
  // The opening quote has been read. For 'a''b'{g} the name becomes a'b and the metadata {g}.
  for (;;) {
    const char c = FBuffer[FPos];
    if (c == '\0' || c == '\r' || c == '\n') Error("A quoted taxon name must end with ' on its line");
    Consume();
    if (c == '\'') {
      if (FBuffer[FPos] != '\'') break;
      Consume();
    }
    name += c;
  }
  const int32_t start = FPos;
  while (IsNativeTaxonChar(FBuffer[FPos])) Consume();
  metadata.assign(FBuffer.data() + start, FPos - start);
  TaxonToken = QuotedTaxonName(name) + metadata;
}

// Reads "#", "kest" and the "!" commands. True means that a command other than Title, Description
// and Format is pushed back for the caller; false means that the commands are over and the next
// token belongs to what follows.
bool TTokenizer::ReadHeaderCommands() {
  Reset();
  SingleCharLimit = false;
  NextToken();
  CheckToken("#");
  NextToken();
  CheckToken("kest");
  bool commandRead = false;
  for (;;) {
    const uint8_t kind = NextToken();
    if (SkipCommentOrQuote(kind)) continue;
    if (kind != '!') {
      // Commands end at the first token without "!"; it is pushed back because it is not part of
      // them.
      if (commandRead) {
        PushedBack = true;
        return false;
      }
      // A title without "!" runs to the end of its line, a ";" at its end is dropped, and
      // everything up to the next "#" is passed over.
      if (kind == tkWord && IsToken("Title")) {
        ReadRestOfLine();
        std::string title = Trim(StatementText);
        if (!title.empty() && title.back() == ';') title.back() = ' ';
        Title = Trim(title);
        Information.Add("Title=" + Title);
        SkipTo('#');
        return false;
      }
      Error("The data file must contain a Title command following the #kest");
    }
    SkipCommentsAndQuotes();
    if (IsToken("Title")) {
      if (Information.IndexOfName("Title") >= 0) Error("Duplicate Title found");
      ReadUntil(';');
      Title = StatementText;
      Information.Add("Title=" + Title);
    } else if (IsToken("Description")) {
      if (Information.IndexOfName("Description") >= 0) Error("Duplicate Descripton found");
      ReadUntil(';');
      Description = StatementText;
      Information.Add("Description=" + Description);
    } else if (IsToken("Format")) {
      if (FormatSeen) Error("Duplicate Format command found");
      PushedBack = true;
      ReadFormat();
      FormatSeen = true;
      FFormatLine = Line();
    } else {
      PushedBack = true;
      return true;
    }
    commandRead = true;
  }
}

// The lists run in parallel, one entry per taxon. SetFromTexts is tested before anything is added,
// so a bad statement leaves their lengths equal. Values 0 to 2 are group, species and population.
void TTokenizer::AddCurrentTaxon() {
  const auto& v = CurrentTaxon.Values;
  auto info = std::make_unique<TGeographicalInfo>();
  std::string reason;
  if (!info->SetFromTexts(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], reason))
    Error(Format("Failed to parse otu name command statement(%s) - %s", TaxonToken, reason));
  FTaxonNames.Add(CurrentTaxon.Name);
  FGroupNames.Add(v[0]);
  FSpeciesNames.Add(v[1]);
  FPopulationNames.Add(v[2]);
  FOutgroupFlags.push_back(CurrentTaxon.IsOutgroup);
  FGeoInfos.push_back(std::move(info));
}

void TTokenizer::SwapTaxa(int32_t a, int32_t b) {
  if (a == b) return;
  for (TStringList* list : {&FTaxonNames, &FGroupNames, &FSpeciesNames, &FPopulationNames})
    if (a < list->Count() && b < list->Count()) list->Exchange(a, b);
  if (static_cast<std::size_t>(std::max(a, b)) < FOutgroupFlags.size()) {
    const bool t = FOutgroupFlags[a];
    FOutgroupFlags[a] = FOutgroupFlags[b];
    FOutgroupFlags[b] = t;
  }
  if (static_cast<std::size_t>(std::max(a, b)) < FGeoInfos.size()) std::swap(FGeoInfos[a], FGeoInfos[b]);
}

// The group is kept both in the list and in the geographical info; the two must change together.
void TTokenizer::SetGroupName(int32_t i, const std::string& group) {
  FGroupNames.SetStrings(i, group);
  if (i < static_cast<int32_t>(FGeoInfos.size()) && FGeoInfos[i]) FGeoInfos[i]->Group = group;
}

void TTokenizer::CheckIndex(int32_t i) const {
  if (i < 0 || i >= FTaxonNames.Count()) throw EKestError("List Index Error");
}

std::string TTokenizer::GetOtuName(int32_t i) const {
  if (FTaxonNames.IsEmpty()) return {};
  CheckIndex(i);
  return FTaxonNames[i];
}

std::string TTokenizer::GetGroupName(int32_t i) const {
  if (FGroupNames.IsEmpty()) return {};
  CheckIndex(i);
  return FGroupNames[i];
}

std::string TTokenizer::GetSpeciesName(int32_t i) const {
  if (FSpeciesNames.IsEmpty()) return {};
  CheckIndex(i);
  return FSpeciesNames[i];
}

std::string TTokenizer::GetPopulationName(int32_t i) const {
  if (FPopulationNames.IsEmpty()) return {};
  CheckIndex(i);
  return FPopulationNames[i];
}

bool TTokenizer::IsOutgroupTaxon(int32_t i) const {
  return i >= 0 && static_cast<std::size_t>(i) < FOutgroupFlags.size() && FOutgroupFlags[i];
}

TGeographicalInfo* TTokenizer::GetGeographicalInfo(int32_t i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= FGeoInfos.size()) return nullptr;
  return FGeoInfos[i].get();
}

// The infos change owner. Null entries take their places, so indexes stay valid, and
// GetGeographicalInfo then gives null.
std::vector<std::unique_ptr<TGeographicalInfo>> TTokenizer::TakeGeographicalInfos() {
  std::vector<std::unique_ptr<TGeographicalInfo>> result = std::move(FGeoInfos);
  FGeoInfos.clear();
  FGeoInfos.resize(result.size());
  return result;
}

// Error and the two methods below leave by throwing; the callers above count on that and have no
// return behind them.
void TTokenizer::Error(const std::string& message) const {
  ErrorInLine(message, FLine);
}

void TTokenizer::ErrorInLine(const std::string& message, int32_t line) const {
  throw EParserError(ReadErrorText(FileName, 0, Format("%s (in line %d)", message, line)));
}

void TTokenizer::ErrorNoLine(const std::string& message) const {
  throw EKestError(ReadErrorText(FileName, 0, message));
}

}  // namespace kest
