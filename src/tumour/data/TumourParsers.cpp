/*
 * Reads tables of read counts, fractions, copy numbers and clone frequencies into lists in memory,
 * one line per row. A parse opens the file, hands the header line to ReadHeader, then calls
 * ReadDataRow until no token is left; the header fixes how many values a row must hold, so it
 * comes first. A step that fails adds a line to Messages and returns false, and the common run
 * turns the collected lines into the caller's text. Plain count tables take a faster way through
 * the file's bytes and fall back to the tokens when something is irregular.
 */
#include "tumour/data/TumourParsers.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <typeinfo>

#include "core/FileBytes.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"

namespace kest {

namespace {

// Spaces, tabs and line ends all separate tokens alike, so rows are told apart only by the Row of
// each token, which OnLine compares.
const TDelimiterSet& Blanks() {
  static const TDelimiterSet set = MakeDelimiterSet(std::string("\t\n\r "));
  return set;
}

// The common run: header, then rows while tokens remain, then the end's check when there is one; a
// failure's message is the collected lines.
bool RunParse(TTumourTableTokens& tokens, const std::string& fileName, TStringList& messages,
              const std::function<bool()>& readHeader, const std::function<bool()>& readRow, std::string& msg,
              const std::function<bool()>& readEnd = {}) {
  bool ok = false;
  // A failed step is thrown, so that parse errors and errors from opening the file leave by the
  // same catch. msg is written only on a failure.
  try {
    tokens.Open(fileName);
    if (!readHeader()) throw EKestError(messages.Text());
    // readRow has to take at least one token or fail, or this loop would not end.
    while (tokens.HasToken())
      if (!readRow()) throw EKestError(messages.Text());
    if (readEnd && !readEnd()) throw EKestError(messages.Text());
    ok = true;
  } catch (const std::exception& e) {
    msg = e.what();
  }
  tokens.Close();
  return ok;
}

// A token on the row's line, or nothing when the line has ended.
const TTokenBase* OnLine(TTumourTableTokens& tokens, int32_t line) {
  // A token on a later line ends the row but stays pending for the next one. The pointer leads
  // into the look-ahead and holds only until Next or Close.
  if (!tokens.HasToken() || tokens.Peek().Row != line) return nullptr;
  return &tokens.Peek();
}

// Cuts at every colon and trims the parts: "S1:ref" gives S1 and ref, "S1" gives one part, and
// "S1:" gives S1 and an empty part. Empty parts are kept because the header check goes by the
// number of parts.
std::vector<std::string> SplitColumnName(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t colon = name.find(':', start);
    parts.push_back(Trim(name.substr(start, colon == std::string::npos ? std::string::npos : colon - start)));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return parts;
}

// Every writer ends its table with a line end: a file whose last byte is part of a number may have lost
// digits or a decimal point there ("35" cut to "3"), and would pass for a whole file.
bool EndsInsideToken(std::string_view bytes) {
  // An empty view passes, which is also how ReadEnd lets a file through whose last byte it could
  // not read.
  if (bytes.empty()) return false;
  const char c = bytes.back();
  return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

// Leaves value as it was when the text is no number, so callers must look at the result first.
bool ReadDecimal(const std::string& text, double& value) {
  Extended v = 0;
  if (!TryStrToFloat(text, v)) return false;
  value = static_cast<double>(v);
  return true;
}

}  // namespace

// The callers stop at the first surplus value and pass expected + 1, so the true length of a long
// row is unknown and only the expected number is printed. Equal counts are not meant to come here:
// they would be worded as too few.
std::string TumourRowLengthMessage(int32_t line, int32_t found, int32_t expected) {
  if (found > expected)
    return Format("Too many values at line %d: expected %d. Please check the input file formatting.", line,
                  expected);
  return Format(
      "Too few values at line %d: found %d but expected %d. Please check the input file formatting.", line,
      found, expected);
}

// Drops the previous file's look-ahead first, or a token left pending would pass for the new
// file's first. Blank lines ahead of the header are allowed: with two of them HeaderLine becomes
// 3.
void TTumourTableTokens::Open(const std::string& fileName) {
  Close();
  FTokenizer = std::make_unique<TGTokenizer>(fileName, Blanks());
  HeaderLine = HasToken() ? Peek().Row : 1;
}

void TTumourTableTokens::Close() {
  FTokenizer.reset();
  FPending.reset();
}

// Fills the look-ahead if it is empty, passing over tokens with an empty Pattern, so a pending
// token has at least one character. The annotated parsers count on that when they take a token's
// first letter. Repeated calls do not advance.
bool TTumourTableTokens::HasToken() {
  while (!FPending && FTokenizer && FTokenizer->HasMore) {
    TTokenBase token;
    FTokenizer->NextToken(token);
    if (!token.Pattern.empty()) FPending = token;
  }
  return FPending.has_value();
}

const TTokenBase& TTumourTableTokens::Peek() {
  if (!HasToken()) throw EKestError("no more tokens");
  return *FPending;
}

// Moves the token out and empties the look-ahead, so a pointer from OnLine or a reference from
// Peek is dead afterwards; copy what is still needed.
TTokenBase TTumourTableTokens::Next() {
  if (!HasToken()) throw EKestError("no more tokens");
  TTokenBase token = std::move(*FPending);
  FPending.reset();
  return token;
}

// The caller owns the returned list; the parser keeps its own Profiles.
std::unique_ptr<TTumorSampleProfileList> TAbstractCloneDataParser::GetProfiles() const {
  auto copy = std::make_unique<TTumorSampleProfileList>();
  copy->Assign(Profiles);
  return copy;
}

// Tries the byte reader first, then the token run from the start of the file if that gives up.
// Profiles and Messages are added to, not cleared, so their counts are noted before the attempt
// and only what it added is taken out again.
bool TDefaultCloneDataParser::Parse(std::string& msg) {
  std::error_code ec;
  // The error_code form does not throw. A size of 0 turns off the byte reader, the row reservation
  // and the look at the last byte, and leaves the file to the token run.
  FFileSize = std::filesystem::file_size(FileName, ec);
  if (ec) FFileSize = 0;
  FBytesRead = 0;
  FRowsRead = 0;
  FLastValue.reset();
  // Large files are rows of plain counts: those are read from the bytes at once, the header and every
  // irregular file (whose messages the tokens give) through the tokens.
  if (!TokenRowsOnly && typeid(*this) == typeid(TDefaultCloneDataParser) && FFileSize > 0) {
    const int32_t profilesBefore = Profiles.Count();
    const int32_t messagesBefore = Messages.Count();
    bool plain = false;
    try {
      TFileBytes bytes(FileName);
      Tokens.Open(FileName);
      plain = ReadHeader() && ReadPlainRows(bytes.View(), Tokens.HeaderLine);
    } catch (const std::exception&) {
      // Not reported here: the token run goes through the same file again and gives its own
      // message.
      plain = false;
    }
    Tokens.Close();
    if (plain) return true;
    // Without this the second reading would add every sample again behind the first ones.
    Profiles.Truncate(profilesBefore);
    while (Messages.Count() > messagesBefore) Messages.Delete(Messages.Count() - 1);
  }
  return RunParse(
      Tokens, FileName, Messages, [this] { return ReadHeader(); }, [this] { return ReadDataRow(); }, msg,
      [this] { return ReadEnd(); });
}

bool TDefaultCloneDataParser::ReadEnd() {
  // With no value read, as in a table of a header alone, there is no number that could have been
  // cut.
  if (!FLastValue) return true;
  std::string last;
  if (FFileSize > 0) {
    std::ifstream in(FileName, std::ios::binary);
    // Only the last byte is wanted. Binary mode keeps the position exact, and a failed read leaves
    // last empty, which passes.
    in.seekg(-1, std::ios::end);
    last.resize(1);
    if (!in.read(last.data(), 1)) last.clear();
  }
  if (!EndsInsideToken(last)) return true;
  Messages.Add(ReadErrorText(FileName, FLastValue->Row,
                             "The file may be cut short: it ends inside or right after its last value, " +
                                 FLastValue->Pattern + ", with no line end"));
  return false;
}

// Collects the counts in one flat vector and writes to Profiles only when the whole text has
// passed. The vector runs row by row with 2 counts per sample: with 3 samples perRow is 6, and
// sample 1 of row 2, both counted from 0, has its pair at 6 * 2 + 2 = 14 and at 15.
bool TDefaultCloneDataParser::ReadPlainRows(std::string_view text, int32_t headerLine) {
  const char* p = text.data();
  const char* const end = p + text.size();
  // Past the header's line; lines end at CR, LF or CR LF, as the tokens count them.
  for (int32_t line = 1; line <= headerLine; ++line) {
    while (p < end && *p != '\r' && *p != '\n') ++p;
    // The header line is the last one and has no line end: a table without rows, which counts as
    // read.
    if (p == end) return true;
    // Taking CR LF as two line ends would put the count ahead of headerLine when blank lines come
    // before the header.
    if (*p++ == '\r' && p < end && *p == '\n') ++p;
  }
  const int32_t samples = Profiles.Count();
  const size_t perRow = static_cast<size_t>(2 * samples);
  std::vector<int32_t> counts;
  // One row per line at most: sized by the line ends still to come.
  size_t lines = 1;
  // Counts LF only. The result is a size hint, not a limit: a file with bare CR ends counts as one
  // line, and the vector grows as it fills.
  for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(end - q))));
       ++q)
    ++lines;
  counts.reserve(lines * perRow);
  while (p < end) {
    size_t found = 0;
    for (;;) {
      while (p < end && (*p == ' ' || *p == '\t')) ++p;
      if (p == end || *p == '\r' || *p == '\n') break;
      uint64_t v = 0;
      const char* const start = p;
      while (p < end && static_cast<unsigned char>(*p - '0') < 10)
        v = v * 10 + static_cast<uint64_t>(*p++ - '0');
      // Refuses a place without a digit (a sign or a letter), more than ten digits, and values
      // above the int32 limit. Ten digits fit in 64 bits, so v is exact whenever the length
      // passes: 2147483648 fails by value, 99999999999 by length.
      if (p == start || p - start > 10 || v > 2147483647u) return false;
      // In 12.5 or 7x the digits stop at a character that is no blank, and the whole file goes to
      // the tokens.
      if (p < end && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
      if (++found > perRow) return false;
      counts.push_back(static_cast<int32_t>(v));
      // A pair without reads is refused by the tokens' road, which names it.
      if (found % 2 == 0 && v == 0 && counts[counts.size() - 2] == 0) return false;
    }
    // A blank line is passed over. A short row must be refused, or all later counts would shift to
    // the wrong sample.
    if (found != 0 && found != perRow) return false;
    if (p < end && *p++ == '\r' && p < end && *p == '\n') ++p;
  }
  const size_t rows = counts.size() / (perRow ? perRow : 1);
  // A possible cut in the last number is left to the token run, which names the value.
  if (rows > 0 && EndsInsideToken(text)) return false;
  // Each sample's records are apart from the others': large tables are spread over a few threads, as
  // writing the records (80-odd bytes each, fresh memory) is most of the time.
  auto fill = [&](int32_t from, int32_t step) {
    // Takes every step-th sample, so no two threads write to the same profile: with 10 samples on
    // 4 threads, thread 1 fills samples 1, 5 and 9. The counts are only read, from an offset of
    // two per sample.
    for (int32_t i = from; i < samples; i += step)
      Profiles.GetProfile(i).AddCountPairs(counts.data() + 2 * static_cast<size_t>(i), rows, perRow);
  };
  // The number of threads is held to the samples, to 8 and to the cores; hardware_concurrency may
  // answer 0, hence the floor of 1. With 4 samples and 300000 rows there are 1200000 pairs, so at
  // most 4 threads are used.
  const int32_t threads =
      rows * static_cast<size_t>(samples) < 1000000
          ? 1
          : std::min({samples, 8, std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()))});
  std::vector<std::thread> pool;
  // One slot per thread, so that failures are stored without a lock.
  std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
  for (int32_t t = 1; t < threads; ++t)
    pool.emplace_back([&, t] {
      // An exception leaving a thread's function would end the program, so it is carried over to
      // the calling thread.
      try {
        fill(t, threads);
      } catch (...) {
        failures[static_cast<size_t>(t)] = std::current_exception();
      }
    });
  // Caught here too, because the other threads must be joined before the pool is destroyed.
  try {
    fill(0, threads);
  } catch (...) {
    failures[0] = std::current_exception();
  }
  for (std::thread& t : pool) t.join();
  // The first failure goes up to Parse, which drops the half-filled profiles and reads the file
  // through the tokens.
  for (const std::exception_ptr& f : failures)
    if (f) std::rethrow_exception(f);
  return true;
}

// Calls the virtual ReadHeaderSegment until the line ends, so a subclass can change the columns of
// one sample without touching this loop. The annotated parsers call it after taking their own
// columns from the same line.
bool TDefaultCloneDataParser::ReadHeader() {
  if (!Tokens.HasToken()) {
    Messages.Add("No data found in input file");
    return false;
  }
  while (OnLine(Tokens, Tokens.HeaderLine))
    if (!ReadHeaderSegment()) return false;
  // Comes about when the annotation columns have used up the whole header line.
  if (Profiles.Count() == 0) {
    Messages.Add("No sample columns found in the header line");
    return false;
  }
  return true;
}

// Takes two columns and adds one profile: "S1:ref S1:alt" gives a profile named S1. The names
// before the colon must agree, case aside. ReadCountPairs then goes by place and takes the first
// column of the pair as the reference count.
bool TDefaultCloneDataParser::ReadHeaderSegment() {
  if (!OnLine(Tokens, Tokens.HeaderLine)) {
    Messages.Add("next header segment not found");
    return false;
  }
  const std::string first = Tokens.Next().Pattern;
  const std::vector<std::string> a = SplitColumnName(first);
  if (a.size() != 2) {
    Messages.Add("invalid column header: " + first);
    return false;
  }
  // The partner must stand on the header's line as well, or an odd number of columns would take
  // the first data value for a name.
  if (!OnLine(Tokens, Tokens.HeaderLine)) {
    Messages.Add("Invalid header. Reference count column not found");
    return false;
  }
  const std::string second = Tokens.Next().Pattern;
  const std::vector<std::string> b = SplitColumnName(second);
  if (b.size() != 2) {
    Messages.Add("invalid column header: " + second);
    return false;
  }
  if (!SameText(a[0], b[0])) {
    Messages.Add("Invalid header. Alternative and reference count columns must be grouped in pairs");
    return false;
  }
  auto profile = std::make_unique<TTumorSampleProfile>();
  profile->Name = a[0];
  Profiles.Add(std::move(profile));
  return true;
}

// One surplus token is enough to know that the row is too long, hence found + 1.
bool TDefaultCloneDataParser::EndOfRow(int32_t line, int32_t found) {
  if (!OnLine(Tokens, line)) return true;
  Messages.Add(TumourRowLengthMessage(line, found + 1, found));
  return false;
}

// Appends one record to every profile, so the same index means the same row in all samples.
// readBefore is the number of columns the caller has already taken and serves only the counts in
// messages: 4 annotation columns and 2 samples make expected 8. A row that fails midway leaves the
// earlier samples one record longer, and the run stops there.
bool TDefaultCloneDataParser::ReadCountPairs(int32_t line, int32_t readBefore,
                                             std::vector<TReadCount*>& added) {
  const int32_t expected = readBefore + 2 * Profiles.Count();
  int32_t found = readBefore;
  for (int32_t i = 0; i < Profiles.Count(); ++i) {
    int32_t counts[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      if (!OnLine(Tokens, line)) {
        Messages.Add(TumourRowLengthMessage(line, found, expected));
        return false;
      }
      const TTokenBase token = Tokens.Next();
      // The extra 1 stands for the separator, for the estimate in ReserveRows.
      FBytesRead += token.Pattern.size() + 1;
      if (!TryStrToInt(token.Pattern, counts[k])) {
        Messages.Add(Format(k == 0 ? "Invalid ref count string at row %d, col %d (%s)"
                                   : "Invalid alt count string at row %d, col %d (%s)",
                            token.Row, token.Column, token.Pattern));
        return false;
      }
      if (counts[k] < 0) {
        Messages.Add(ReadErrorText(
            FileName, line,
            Format("Negative %s count (%s) for sample %s: read counts cannot be negative",
                   k == 0 ? "reference" : "alternative", token.Pattern, Profiles.GetProfile(i).Name)));
        return false;
      }
      // Kept for ReadEnd, which names this value if the file stops right behind it.
      FLastValue = token;
      ++found;
    }
    if (counts[0] == 0 && counts[1] == 0) {
      Messages.Add(ReadErrorText(
          FileName, line,
          Format("No reads (0/0) for sample %s: every SNV needs at least one read in each sample",
                 Profiles.GetProfile(i).Name)));
      return false;
    }
    TReadCount rc;
    rc.RefCount = counts[0];
    rc.AltCount = counts[1];
    // Stays so unless TAnnotatedCloneDataParser2 puts the row's id in its place.
    rc.SnvId = "-1";
    TTumorSampleProfile& profile = Profiles.GetProfile(i);
    profile.Add(std::move(rc));
    added.push_back(&profile.GetReadCount(profile.Count() - 1));
  }
  if (++FRowsRead == 64) ReserveRows();
  return EndOfRow(line, found);
}

// Scales the mean length of the rows so far to the whole file, with 5 percent and 16 rows to
// spare: 640 bytes over 64 rows are 10 a row, so 6400000 bytes give 640000 * 1.05 + 16 = 672016
// rows.
void TDefaultCloneDataParser::ReserveRows() {
  if (FFileSize == 0 || FBytesRead == 0) return;
  const double perRow = static_cast<double>(FBytesRead) / FRowsRead;
  const double rows = static_cast<double>(FFileSize) / perRow * 1.05 + 16;
  // Too many to reserve on an estimate; the limit also keeps the cast to int32_t in range.
  if (rows > 1e8) return;
  for (int32_t i = 0; i < Profiles.Count(); ++i) Profiles.GetProfile(i).Reserve(static_cast<int32_t>(rows));
}

bool TDefaultCloneDataParser::ReadDataRow() {
  std::vector<TReadCount*> added;
  return ReadCountPairs(Tokens.Peek().Row, 0, added);
}

// Checks up to four leading columns by name, then leaves the rest of the line to the base class.
// The data rows take the four by place: chromosome, position, wild base, mutant base.
bool TAnnotatedCloneDataParser::ReadHeader() {
  if (!Tokens.HasToken()) {
    Messages.Add("No data found in input file");
    return false;
  }
  for (int read = 0; read < 4 && OnLine(Tokens, Tokens.HeaderLine); ++read) {
    const std::string token = Tokens.Next().Pattern;
    const std::string lower = LowerCase(token);
    // Any part of "posi" or "mutant" names those columns: pos, posi, mut, mutant (not position).
    const bool ok = SameText(token, "chr") || lower == "chromosome" ||
                    std::string("posi").find(lower) != std::string::npos ||
                    std::string("mutant").find(lower) != std::string::npos || SameText(token, "wild");
    if (!ok) {
      Messages.Add("Invalid header token found: " + token);
      return false;
    }
  }
  return TDefaultCloneDataParser::ReadHeader();
}

// Holds the annotation back until ReadCountPairs has accepted the row, as the records it belongs
// to are made there.
bool TAnnotatedCloneDataParser::ReadDataRow() {
  const int32_t line = Tokens.Peek().Row;
  std::string annotation[4];
  for (int k = 0; k < 4; ++k) {
    if (!OnLine(Tokens, line)) {
      Messages.Add(Format("invalid data on row %d. Expected more tokens but only found %d", line, k));
      return false;
    }
    const TTokenBase token = Tokens.Next();
    annotation[k] = token.Pattern;
    FBytesRead += token.Pattern.size() + 1;
  }
  int32_t position = -1;
  if (!TryStrToInt(annotation[1], position)) {
    Messages.Add(Format("invalid token (%s) for chromosome position at line %d", annotation[1], line));
    return false;
  }
  std::vector<TReadCount*> added;
  if (!ReadCountPairs(line, 4, added)) return false;
  // The row describes one SNV, so each sample's record gets the same annotation. Only the first
  // letter of a base is kept.
  for (TReadCount* rc : added) {
    rc->Chromosome = annotation[0];
    rc->Position = position;
    rc->WildBase = annotation[2][0];
    rc->MutantBase = annotation[3][0];
  }
  return true;
}

// Works like the four-column layout, but with three columns whose names must match in full, case
// aside.
bool TAnnotatedCloneDataParser2::ReadHeader() {
  if (!Tokens.HasToken()) {
    Messages.Add("No data found in input file");
    return false;
  }
  for (int read = 0; read < 3 && OnLine(Tokens, Tokens.HeaderLine); ++read) {
    const std::string token = Tokens.Next().Pattern;
    if (!SameText(token, "snvid") && !SameText(token, "wild") && !SameText(token, "mut")) {
      Messages.Add("Invalid header token found: " + token);
      return false;
    }
  }
  return TDefaultCloneDataParser::ReadHeader();
}

// The first column becomes the SnvId. There is no position to parse, so Chromosome and Position
// are not set here.
bool TAnnotatedCloneDataParser2::ReadDataRow() {
  const int32_t line = Tokens.Peek().Row;
  std::string annotation[3];
  for (int k = 0; k < 3; ++k) {
    if (!OnLine(Tokens, line)) {
      Messages.Add(Format("invalid data on row %d. Expected more tokens but only found %d", line, k));
      return false;
    }
    annotation[k] = Tokens.Next().Pattern;
    FBytesRead += annotation[k].size() + 1;
  }
  std::vector<TReadCount*> added;
  if (!ReadCountPairs(line, 3, added)) return false;
  for (TReadCount* rc : added) {
    rc->SnvId = annotation[0];
    rc->WildBase = annotation[1][0];
    rc->MutantBase = annotation[2][0];
  }
  return true;
}

// The inherited parse stores percentages, which are then turned into counts in place. A fraction
// of 0.8 is held as 80; at a coverage of 100 AltCount becomes 80 * 100 * 0.5 / 100 = 40 and
// RefCount 100 - 40 = 60.
bool TCancerCellFractionsParser::Parse(std::string& msg) {
  // The negated test refuses NaN as well as zero, negatives and the default of -1.
  if (!(ReadCoverage > 0))
    throw EKestError("read coverage is required for parsing cancer cell fraction data");
  const bool ok = TDefaultCloneDataParser::Parse(msg);
  for (int32_t p = 0; p < Profiles.Count(); ++p) {
    TTumorSampleProfile& profile = Profiles.GetProfile(p);
    for (int32_t i = 0; i < profile.Count(); ++i) {
      TReadCount& rc = profile.GetReadCount(i);
      // AltCount has to be replaced first, since RefCount is the coverage less the new value.
      rc.AltCount = static_cast<int32_t>(Round(rc.AltCount * ReadCoverage * 0.5 / 100.0));
      rc.RefCount = static_cast<int32_t>(Round(ReadCoverage - rc.AltCount));
    }
  }
  return ok;
}

// One column per sample here, and the whole token is the name, colons included.
bool TCancerCellFractionsParser::ReadHeaderSegment() {
  if (!OnLine(Tokens, Tokens.HeaderLine)) {
    Messages.Add("next header segment not found");
    return false;
  }
  auto profile = std::make_unique<TTumorSampleProfile>();
  profile->Name = Tokens.Next().Pattern;
  Profiles.Add(std::move(profile));
  return true;
}

// Leaves the fraction times 100 in AltCount for Parse to convert. Rounding to a whole number keeps
// two decimals of the fraction: 0.804 is held as 80.
bool TCancerCellFractionsParser::ReadDataRow() {
  const int32_t line = Tokens.Peek().Row;
  for (int32_t i = 0; i < Profiles.Count(); ++i) {
    if (!OnLine(Tokens, line)) {
      Messages.Add(TumourRowLengthMessage(line, i, Profiles.Count()));
      return false;
    }
    const TTokenBase token = Tokens.Next();
    double value = 0;
    if (!ReadDecimal(token.Pattern, value)) {
      Messages.Add(
          Format("Invalid count string at row %d, col %d (%s)", token.Row, token.Column, token.Pattern));
      return false;
    }
    FLastValue = token;
    auto rc = std::make_unique<TReadCount>();
    rc->AltCount = static_cast<int32_t>(Round(value * 100));
    rc->RefCount = 0;
    rc->SnvId = "-1";
    Profiles.GetProfile(i).Add(std::move(rc));
  }
  return EndOfRow(line, Profiles.Count());
}

// Passes no readEnd, so the file's last byte is not looked at.
bool TCnvFileParser::Parse(std::string& msg) {
  return RunParse(
      Tokens, FileName, Messages, [this] { return ReadHeader(); }, [this] { return ReadDataRow(); }, msg);
}

std::unique_ptr<TCnvProfileList> TCnvFileParser::GetCnvProfiles() const {
  auto copy = std::make_unique<TCnvProfileList>();
  copy->Assign(CnvProfiles);
  return copy;
}

// The header line is that of the first token, so once there is a token at least one profile
// follows and no check for zero columns is needed.
bool TCnvFileParser::ReadHeader() {
  if (!Tokens.HasToken()) {
    Messages.Add("No data found in input file");
    return false;
  }
  while (OnLine(Tokens, Tokens.HeaderLine))
    if (!ReadHeaderSegment()) return false;
  return true;
}

bool TCnvFileParser::ReadHeaderSegment() {
  if (!OnLine(Tokens, Tokens.HeaderLine)) {
    Messages.Add("next header segment in CNV file not found");
    return false;
  }
  auto profile = std::make_unique<TCnvProfile>();
  profile->Name = Tokens.Next().Pattern;
  CnvProfiles.Add(std::move(profile));
  return true;
}

// Values are kept as text without being parsed. Each profile gets one entry per row, under its
// sample's name.
bool TCnvFileParser::ReadDataRow() {
  const int32_t line = Tokens.Peek().Row;
  for (int32_t i = 0; i < CnvProfiles.Count(); ++i) {
    if (!OnLine(Tokens, line)) {
      Messages.Add(TumourRowLengthMessage(line, i, CnvProfiles.Count()));
      return false;
    }
    TCnvProfile& profile = *CnvProfiles.GetProfile(i);
    auto data = std::make_unique<TCnvData>();
    data->SampleName = profile.Name;
    data->Value = Tokens.Next().Pattern;
    profile.Add(std::move(data));
  }
  if (!OnLine(Tokens, line)) return true;
  Messages.Add(TumourRowLengthMessage(line, CnvProfiles.Count() + 1, CnvProfiles.Count()));
  return false;
}

bool TCloneFrequencyParser::Parse(std::string& msg) {
  return RunParse(
      Tokens, FileName, Messages, [this] { return ReadHeader(); }, [this] { return ReadDataRow(); }, msg);
}

std::unique_ptr<TTumorCloneFrequenciesList> TCloneFrequencyParser::GetCloneFrequencies() const {
  auto copy = std::make_unique<TTumorCloneFrequenciesList>();
  copy->Assign(Frequencies);
  return copy;
}

// The first column must be headed Tumor. The names after it fill CloneNames, whose order is the
// order of the values in each row.
bool TCloneFrequencyParser::ReadHeader() {
  if (!Tokens.HasToken()) {
    Messages.Add("No data found in input file");
    return false;
  }
  const std::string first = Tokens.Next().Pattern;
  if (!SameText(first, "Tumor")) {
    Messages.Add("Invalid header. Expected 'Tumor' but found " + first);
    return false;
  }
  while (OnLine(Tokens, Tokens.HeaderLine))
    if (!ReadHeaderSegment()) return false;
  return true;
}

bool TCloneFrequencyParser::ReadHeaderSegment() {
  if (!OnLine(Tokens, Tokens.HeaderLine)) {
    Messages.Add("next header segment not found");
    return false;
  }
  CloneNames.Add(Tokens.Next().Pattern);
  return true;
}

// Builds the tumour's item on the side and adds it only when the row has passed, so a refused row
// leaves nothing in Frequencies. The name counts as a value in messages: 3 clones make expected 4,
// and a row that ends after two frequencies reports 3 found.
bool TCloneFrequencyParser::ReadDataRow() {
  const int32_t line = Tokens.Peek().Row;
  auto item = std::make_unique<TTumorCloneFrequencies>();
  item->Name = Tokens.Next().Pattern;
  item->SetNumClones(CloneNames.Count());
  const int32_t expected = CloneNames.Count() + 1;
  double sum = 0;
  for (int32_t j = 0; j < CloneNames.Count(); ++j) {
    if (!OnLine(Tokens, line)) {
      Messages.Add(TumourRowLengthMessage(line, j + 1, expected));
      return false;
    }
    const TTokenBase token = Tokens.Next();
    TCloneFrequency f;
    if (!ReadDecimal(token.Pattern, f.Frequency)) {
      Messages.Add(Format("Invalid clone frequency string at row %d, col %d (%s)", token.Row, token.Column,
                          token.Pattern));
      return false;
    }
    // With negatives refused one by one, the limit on the sum also bounds each single frequency.
    if (f.Frequency < 0) {
      Messages.Add(
          ReadErrorText(FileName, line,
                        Format("Negative clone frequency (%s) for clone %s of tumour %s: frequencies "
                               "lie between 0 and 1",
                               token.Pattern, CloneNames[j], item->Name)));
      return false;
    }
    // Five decimals are off by at most 0.000005 each, so the 0.001 allowed further down covers the
    // rounding of 200 clones.
    sum += f.Frequency;
    f.Name = CloneNames[j];
    item->SetItem(j, f);
  }
  if (OnLine(Tokens, line)) {
    Messages.Add(TumourRowLengthMessage(line, expected + 1, expected));
    return false;
  }
  // Written with five decimals each, a whole tumour's frequencies may pass 1 by their rounding only.
  if (sum > 1.001) {
    Messages.Add(ReadErrorText(
        FileName, line,
        Format("The clone frequencies of tumour %s sum to %s: a tumour's clone frequencies sum to 1 at most",
               item->Name, FloatToStrF(sum, ffGeneral, 15, 0))));
    return false;
  }
  Frequencies.Add(std::move(item));
  return true;
}

bool TCcfFileParser::Parse(std::string& msg) {
  return RunParse(
      Tokens, FileName, Messages, [this] { return ReadHeader(); }, [this] { return ReadDataRow(); }, msg);
}

std::unique_ptr<TCancerCellFractionList> TCcfFileParser::GetCancerCellFractions() const {
  auto copy = std::make_unique<TCancerCellFractionList>();
  copy->Assign(Fractions);
  return copy;
}

// The three names must come in this order, case aside, because ReadDataRow fills ECM1, ECM2 and
// ECpt by place.
bool TCcfFileParser::ReadHeader() {
  static const char* const names[3] = {"ECM1", "ECM2", "ECpt"};
  for (int k = 0; k < 3; ++k) {
    if (!Tokens.HasToken()) {
      Messages.Add("missing header token");
      return false;
    }
    const std::string token = Tokens.Next().Pattern;
    if (!SameText(token, names[k])) {
      Messages.Add(std::string("invalid header token. Expected ") + names[k] + " but got " + token);
      return false;
    }
  }
  return true;
}

// A record is made only after three values have parsed and the line has ended, so Fractions holds
// whole rows only.
bool TCcfFileParser::ReadDataRow() {
  const int32_t line = Tokens.Peek().Row;
  double values[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    if (!OnLine(Tokens, line)) {
      Messages.Add(Format("cancer cell fraction value not found at line %d", line));
      return false;
    }
    const TTokenBase token = Tokens.Next();
    if (!ReadDecimal(token.Pattern, values[k])) {
      Messages.Add(Format("Invalid cancer cell fraction value at row %d, col %d (%s)", token.Row,
                          token.Column, token.Pattern));
      return false;
    }
  }
  if (OnLine(Tokens, line)) {
    Messages.Add(TumourRowLengthMessage(line, 4, 3));
    return false;
  }
  auto item = std::make_unique<TCancerCellFraction>();
  item->ECM1 = values[0];
  item->ECM2 = values[1];
  item->ECpt = values[2];
  Fractions.Add(std::move(item));
  return true;
}

}  // namespace kest
