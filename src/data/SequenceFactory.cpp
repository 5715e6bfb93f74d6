/*
 * Reads GenBank records into a TSequence and builds sequences from FASTA headers and text. A
 * record parse points FLines at the caller's lines, then runs definition, features and origin in
 * that order and stops at the first that fails. ParseFeatures hands a line index to a block
 * reader, which returns the index where the scan goes on. CdsBlock gathers coding regions in FCds
 * and reads each location twice: ScanRanges takes the numbers, TLocationShape decides whether they
 * can be used. GetCDSList offers these regions, and ParseOriginWithCDS cuts the chosen ones out of
 * the residues.
 */
#include "data/SequenceFactory.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"
#include "core/StringUtils.h"
#include "data/D_Sequences.h"

namespace kest {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool Contains(const std::string& line, const char* part) {
  return line.find(part) != std::string::npos;
}

// The value of a qualifier found in the line: after the name and the opening quote, up to the closing
// quote or the end of the line.
std::string QualifierValue(const std::string& line, const std::string& qualifier) {
  // The caller must have found the qualifier in the line already; the result of find is not tested
  // here.
  const std::size_t at = line.find(qualifier);
  // A name that ends in "=" is followed by the quote alone; a bare name such as /locus_tag is
  // followed by both "=" and the quote, hence 2.
  const std::size_t skip = qualifier.back() == '=' ? 1 : 2;
  std::size_t from = at + qualifier.size() + skip;
  // substr throws when it starts past the end, which a line cut off right after the name would
  // cause.
  if (from > line.size()) from = line.size();
  std::string value = line.substr(from);
  const std::size_t quote = value.find('"');
  if (quote != std::string::npos) value.resize(quote);
  return value;
}

// Leading digits of the text from position at, as a number (0 when there are none).
int32_t NumberAt(const std::string& s, std::size_t at, std::size_t& digits) {
  digits = 0;
  int64_t n = 0;
  while (at + digits < s.size() && IsDigit(s[at + digits])) {
    // The value stops at INT32_MAX instead of overflowing, while digits still counts the whole run
    // so that the caller can step over it.
    n = std::min<int64_t>(n * 10 + (s[at + digits] - '0'), INT32_MAX);
    ++digits;
  }
  return static_cast<int32_t>(n);
}

std::size_t SkipToDigit(const std::string& s, std::size_t at) {
  while (at < s.size() && !IsDigit(s[at])) ++at;
  return at;
}

// The ranges of a location text that starts at the first number of its first range. One pass: a join of
// many ranges must not cost the square of its length.
std::vector<TCDSRange> ScanRanges(const std::string& text) {
  std::vector<TCDSRange> ranges;
  std::size_t from = 0;
  std::size_t dots;
  // For 12..34,50..60 the first turn finds the dots at 2, walks back to 0 and reads 12, then reads
  // 34 from index 4. from moves to 7, so the second turn starts at 50 and cannot walk back into
  // the first range.
  while ((dots = text.find("..", from)) != std::string::npos) {
    TCDSRange r;
    std::size_t b = dots;
    while (b > from && IsDigit(text[b - 1])) --b;
    std::size_t digits;
    // The number just before "..", even when the text does not begin with it.
    r.Start = b < dots ? NumberAt(text, b, digits) : 1;
    // Skipping to a digit also passes the ">" of an open end, so 5..>90 gives 5 and 90.
    from = SkipToDigit(text, dots + 2);
    r.End = NumberAt(text, from, digits);
    if (digits == 0) r.End = static_cast<int32_t>(text.size() - from);
    from = SkipToDigit(text, std::min(text.size(), from + digits + 1));
    ranges.push_back(r);
  }
  return ranges;
}

// The shape of a feature location, read by its grammar, to tell which ones the range list above extracts
// correctly.
class TLocationShape {
 public:
  // Blanks and control characters are dropped first, so the grammar needs no rule for them. A
  // location is readable only if the grammar uses up the whole text; anything left over counts as
  // unreadable.
  explicit TLocationShape(const std::string& location) {
    for (char c : location)
      if (c > ' ') FText += c;
    std::size_t p = 0;
    FReadable = Location(p, false, 0) && p == FText.size();
  }

  std::string Refusal() const {
    // Tested before FReadable because a reference to another record is the more useful answer even
    // if the rest of the text fails to parse.
    if (FRemote) return "it refers to ranges of another record";
    if (!FReadable) return "its location cannot be read";
    if (FSingle) return "it holds single-base positions";
    if (FStrands.empty()) return "its location has no range";
    // One flag per range, true for the complementary strand: join(1..5,complement(8..9)) gives
    // false, true and is refused, while complement(join(1..5,8..9)) gives true, true and passes.
    const bool anyMinus = std::find(FStrands.begin(), FStrands.end(), true) != FStrands.end();
    const bool allMinus = std::find(FStrands.begin(), FStrands.end(), false) == FStrands.end();
    if (anyMinus && !allMinus) return "it joins ranges on both strands";
    if (FNested) return "its strands are nested";
    return "";
  }
  // join(complement(a),complement(b)...): every range complemented on its own.
  bool EachRangeComplement() const { return FEachRange && !FOuterComplement; }

 private:
  // compare throws when p lies beyond the text. p moves only over text already matched, so it
  // reaches FText.size() at most.
  bool Starts(std::size_t p, const char* word) const {
    return FText.compare(p, std::strlen(word), word) == 0;
  }

  // Recursive descent over complement(...), join(...), order(...) and plain ranges. p is left
  // after the part that was read, and minus is the strand inherited from the enclosing
  // complements. The depth limit keeps a long run of opening brackets from exhausting the stack;
  // such a location ends up unreadable.
  bool Location(std::size_t& p, bool minus, int depth) {
    if (depth > 50) return false;
    if (Starts(p, "complement(")) {
      if (depth == 0) FOuterComplement = true;
      // A complement must be the whole location or wrap one range of a join.
      const bool wrapsWhole = depth == 0;
      p += 11;
      // The growth of FStrands across the inner call tells how many ranges the complement wrapped.
      const std::size_t before = FStrands.size();
      if (!Location(p, !minus, depth + 1) || !Starts(p, ")")) return false;
      ++p;
      const bool oneRange = FStrands.size() == before + 1;
      if (!wrapsWhole) {
        if (!oneRange || depth != 1) FNested = true;
        FComplementedRanges += static_cast<int>(FStrands.size() - before);
      }
      return true;
    }
    const bool join = Starts(p, "join(");
    if (join || Starts(p, "order(")) {
      p += join ? 5 : 6;
      // A list may stand at the top or directly inside an outer complement. Elsewhere, as in
      // join(join(1..2,4..5),8..9), it marks the location as nested.
      if (depth >= 1 && !(depth == 1 && FOuterComplement)) FNested = true;
      const std::size_t before = FStrands.size();
      const int complementedBefore = FComplementedRanges;
      for (;;) {
        if (!Location(p, minus, depth + 1)) return false;
        if (Starts(p, ",")) {
          ++p;
          continue;
        }
        if (!Starts(p, ")")) return false;
        ++p;
        break;
      }
      const int complemented = FComplementedRanges - complementedBefore;
      // In join(complement(1..5),complement(8..9)) both counts are 2, so the flag is set. With one
      // plain range among them the counts differ and it stays false.
      if (depth == 0 && complemented > 0 && complemented == static_cast<int>(FStrands.size() - before))
        FEachRange = true;
      return true;
    }
    return Range(p, minus);
  }

  bool Range(std::size_t& p, bool minus) {
    // An accession before ":" names another record.
    const std::size_t colon = NextColon(p);
    const std::size_t end = FText.find_first_of(",()", p);
    // The colon must come before the next comma or bracket; otherwise it belongs to a later range.
    // Parsing goes on after it, so the remaining ranges are still checked.
    if (colon != std::string::npos && (end == std::string::npos || colon < end)) {
      FRemote = true;
      p = colon + 1;
    }
    if (Starts(p, "<")) ++p;
    if (!Digits(p)) return false;
    // The two dots must be tried before the single dot, which would match the first of them.
    // 12^13, 12.15 and a lone 12 all count as single-base positions.
    if (Starts(p, "..")) {
      p += 2;
      if (Starts(p, ">")) ++p;
      if (!Digits(p)) return false;
    } else if (Starts(p, "^") || Starts(p, ".")) {
      ++p;
      if (!Digits(p)) return false;
      FSingle = true;
    } else {
      FSingle = true;
    }
    FStrands.push_back(minus);
    return true;
  }

  // The first ":" at or after p; positions only grow, so the search runs once over the text.
  std::size_t NextColon(std::size_t p) {
    // The last answer is reused until p passes it, and npos is kept as "no colon left". Searching
    // anew for each range would make a long join without colons cost the square of its length.
    if (FColonAt == kUnknown || (FColonAt != std::string::npos && FColonAt < p))
      FColonAt = FText.find(':', p);
    return FColonAt;
  }

  bool Digits(std::size_t& p) const {
    const std::size_t from = p;
    while (p < FText.size() && IsDigit(FText[p])) ++p;
    return p > from;
  }

  std::string FText;
  std::vector<bool> FStrands;
  bool FReadable = false;
  bool FRemote = false;
  bool FSingle = false;
  bool FNested = false;
  bool FOuterComplement = false;
  bool FEachRange = false;
  int FComplementedRanges = 0;
  // Differs from npos, which is itself a valid cached answer.
  static constexpr std::size_t kUnknown = std::string::npos - 1;
  std::size_t FColonAt = kUnknown;
};

// The tags stand without the ">" that CreateFromFasta puts in front. No tag is the beginning of
// another, so their order does not affect which one matches.
const char* const kIdTags[] = {"gb",  "emb", "pir", "sp", "ref", "dbj", "prf",
                               "tpg", "tpe", "tpd", "tr", "gpp", "nat"};

// Blank fields are dropped, so a header that ends in "|" still has its last real field at the end
// of the list. The first field keeps its ">".
TStringList TrimmedPieces(const std::string& header) {
  TStringList pieces;
  TStringList raw = SplitOnChar(header, '|', false);
  for (const std::string& piece : raw) {
    const std::string t = Trim(piece);
    if (!t.empty()) pieces.Add(t);
  }
  return pieces;
}

}  // namespace

bool IsHeaderKeyword(const std::string& line) {
  static const char* const kKeywords[] = {"ACCESSION", "VERSION", "KEYWORDS", "SOURCE", "ORGANISM", "AUTHORS",
                                          "TITLE",     "JOURNAL", "PUBMED",   "REMARK", "REFERENCE"};
  for (const char* k : kKeywords)
    if (StartsWithText(line, k)) return true;
  return false;
}

std::string GetFastaName(const std::string& header) {
  const std::string trimmed = Trim(header);
  const TStringList pieces = TrimmedPieces(trimmed);
  // ">ref|X1| some gene" gives "some gene". Without a "|" there is a single piece, and the header
  // is taken from its second character, which drops the ">".
  std::string name = pieces.Count() > 1 ? pieces[pieces.Count() - 1] : Copy(trimmed, 2, INT32_MAX);
  if (name.empty() || name == "undefined") name = Copy(header, 2, INT32_MAX);
  return name;
}

std::string GetFieldAfter(const std::string& header, const std::string& tag) {
  if (header.find('|') == std::string::npos) return "undefined";
  const TStringList pieces = TrimmedPieces(header);
  // The loop ends one short of the last field, since a tag there has no field after it.
  for (int i = 0; i + 1 < pieces.Count(); ++i)
    if (pieces[i] == tag) return pieces[i + 1];
  return "undefined";
}

std::string TSequenceFactory::ReverseComplement(const std::string& text) {
  std::string out(text.rbegin(), text.rend());
  for (char& c : out) c = IupacComplement(c);
  return out;
}

std::unique_ptr<TSequence> TSequenceFactory::CreateSequence(const TStringList& lines) {
  auto sequence = std::make_unique<TSequence>();
  ParseRecord(lines, *sequence);
  return sequence;
}

std::string TSequenceFactory::GetAccession(const TStringList& lines) const {
  // The keyword takes nine characters and a blank follows, so the value starts at the 1-based
  // position 11. The first such line decides, even if its value is blank.
  for (const std::string& line : lines)
    if (line.compare(0, 9, "ACCESSION") == 0) return Trim(Copy(line, 11, INT32_MAX));
  return "";
}

bool TSequenceFactory::IsCompleteRecord(const TStringList& lines) const {
  if (lines.Count() <= 2) return false;
  int origin = -1;
  for (int i = 0; i < lines.Count(); ++i)
    if (Contains(lines[i], "ORIGIN")) {
      origin = i;
      break;
    }
  if (origin < 0) return false;
  // The end mark counts only after ORIGIN, because "//" can occur earlier, for example in a web
  // address among the header lines.
  for (int i = origin + 1; i < lines.Count(); ++i)
    if (Contains(lines[i], "//")) return true;
  return false;
}

int TSequenceFactory::FindLine(const std::string& keyword) const {
  for (int i = 0; i < LineCount(); ++i)
    if (Line(i).compare(0, keyword.size(), keyword) == 0) return i;
  return -1;
}

// The list must stay alive and unchanged during the parse, since FLines merely points to it. A
// blank accession leaves the one already in the sequence.
bool TSequenceFactory::ParseRecord(const TStringList& lines, TSequence& sequence) {
  FLines = &lines;
  const std::string accession = GetAccession(lines);
  if (!Trim(accession).empty()) sequence.Accession = accession;
  return ParseDefinition(sequence) && ParseFeatures(sequence) && ParseOrigin(sequence);
}

// ParseFeatures empties and refills FCds, so cds must be a separate list, such as the one
// GetCDSList fills, and not the reference that Cds() returns. Besides answering false, this can
// throw from ParseOriginWithCDS.
bool TSequenceFactory::ParseRecordWithCDS(const TStringList& lines, const TCDSArray& cds,
                                          TSequence& sequence) {
  FLines = &lines;
  const std::string accession = GetAccession(lines);
  if (!Trim(accession).empty()) sequence.Accession = accession;
  return ParseDefinition(sequence) && ParseFeatures(sequence) && ParseOriginWithCDS(cds, sequence);
}

bool TSequenceFactory::ParseDefinition(TSequence& sequence) {
  int i = FindLine("DEFINITION");
  if (i < 0) return false;
  sequence.SeqName = Trim(Copy(Line(i), 11, INT32_MAX));
  // A record without the usual header lines must not have its feature table taken for the name.
  for (++i; i < LineCount() && !IsHeaderKeyword(Line(i)) && !StartsWithText(Line(i), "FEATURES") &&
            !StartsWithText(Line(i), "ORIGIN");
       ++i)
    sequence.SeqName += " " + Trim(Line(i));
  return !Trim(sequence.SeqName).empty();
}

// Offers each line to the source, gene and CDS readers in that order and continues at the index
// they return. FCds and FCdsCount are rebuilt here, so they describe the record parsed last. A
// feature table without usable blocks still counts as success; only a missing FEATURES line fails.
bool TSequenceFactory::ParseFeatures(TSequence& sequence) {
  int i = FindLine("FEATURES");
  if (i < 0) return false;
  ++i;
  FCdsCount = 0;
  FCds.clear();
  sequence.Species.clear();
  sequence.Strain.clear();
  sequence.Host.clear();
  sequence.Serotype.clear();
  sequence.Gene.clear();
  sequence.Allele.clear();
  while (i < LineCount()) {
    const std::string& line = Line(i);
    if (StartsWithText(line, "ORIGIN")) break;
    const int from = i;
    if (Contains(line, "source"))
      i = SourceBlock(i, sequence);
    else if (Contains(line, "gene"))
      i = GeneBlock(i, sequence);
    else if (Contains(Trim(line), "CDS "))
      i = CdsBlock(i);
    else
      ++i;
    // A line that two blocks hand to each other (a qualifier holding both "gene" and "CDS") must not stop
    // the scan.
    if (i <= from) i = from + 1;
  }
  return true;
}

int TSequenceFactory::SourceBlock(int i, TSequence& sequence) {
  struct TQualifier {
    const char* Name;
    TRareText TSequence::*Field;
  };
  // Several qualifiers share a field, and a later line replaces an earlier one. The first name
  // found in a line ends the search through this table.
  static const TQualifier kQualifiers[] = {
      {"/organism=", &TSequence::Species},
      {"/sub_species=", &TSequence::Subspecies},
      {"/cultivar=", &TSequence::Subspecies},
      {"/variety=", &TSequence::Subspecies},
      {"/serovar=", &TSequence::Subspecies},
      {"/strain=", &TSequence::Strain},
      {"/ecotype=", &TSequence::Strain},
      {"/pop_variant=", &TSequence::Strain},
      {"/specimen_voucher=", &TSequence::Strain},
      {"/isolate=", &TSequence::Strain},
      {"/host=", &TSequence::Host},
      {"/serotype=", &TSequence::Serotype},
  };
  for (;;) {
    if (i >= LineCount() || StartsWithText(Line(i), "ORIGIN")) return i;
    ++i;
    if (i >= LineCount()) return i;
    const std::string& line = Line(i);
    // The line is handed back unread so that ParseFeatures can choose the block reader for it.
    if (Contains(line, "gene") || Contains(line, "CDS")) return i;
    for (const TQualifier& q : kQualifiers) {
      if (!Contains(line, q.Name)) continue;
      const bool isolate = std::string(q.Name) == "/isolate=";
      // An isolate only fills an empty strain. With strain K1 and isolate 7 the result is K1 in
      // either order, because a strain line overwrites whatever is there.
      if (!isolate || sequence.Strain.empty()) sequence.*q.Field = QualifierValue(line, q.Name);
      break;
    }
  }
}

int TSequenceFactory::GeneBlock(int i, TSequence& sequence) {
  for (;;) {
    if (i >= LineCount() || Contains(Line(i), "CDS") || StartsWithText(Line(i), "ORIGIN")) return i;
    ++i;
    if (i >= LineCount()) return i;
    const std::string& line = Line(i);
    if (Contains(line, "/gene=")) {
      const std::string v = QualifierValue(line, "/gene=");
      // A second gene name is appended after a comma unless the text so far begins with it: abc
      // followed by abc stays abc, and abc followed by xyz becomes "abc, xyz".
      if (sequence.Gene.empty())
        sequence.Gene = v;
      else if (sequence.Gene.str().compare(0, v.size(), v) != 0)
        sequence.Gene += ", " + v;
    } else if (Contains(line, "/locus_tag") && sequence.Gene.empty()) {
      // A locus tag, like a product below, serves as the name only while none has been found.
      sequence.Gene = QualifierValue(line, "/locus_tag");
    } else if (Contains(line, "/product") && sequence.Gene.empty()) {
      sequence.Gene = QualifierValue(line, "/product");
    } else if (Contains(line, "/allele=")) {
      sequence.Allele = QualifierValue(line, "/allele=");
    } else if (Contains(line, "/haplotype=")) {
      sequence.Allele = QualifierValue(line, "/haplotype=");
    }
  }
}

// Builds two texts from the same lines: location, which starts at the first number for ScanRanges,
// and whole, which keeps the operators for TLocationShape. The caller has already found "CDS" in
// the line, so the search for the key succeeds.
int TSequenceFactory::CdsBlock(int i) {
  TCDS cds;
  const std::string& first = Line(i);
  std::size_t p = first.find("..");
  if (p == std::string::npos) {
    // With no range on the first line, the line is kept entire. ScanRanges walks back from each
    // "..", so the text in front does no harm.
    p = 0;
  } else {
    while (p > 0 && IsDigit(first[p - 1])) --p;
  }
  std::string location = first.substr(p);
  const std::size_t key = first.find("CDS");
  std::string whole = Trim(first.substr(key + 3));
  ++i;
  // Continuation lines of a location hold no blank and no "/"; the next feature's line has both a key and
  // a location, so a region without qualifiers does not swallow it.
  while (i < LineCount() && !Contains(Line(i), "/") && !StartsWithText(Line(i), "ORIGIN") &&
         Trim(Line(i)).find(' ') == std::string::npos) {
    location += Trim(Line(i));
    whole += Trim(Line(i));
    ++i;
  }
  // True for an outer complement and for complements inside a join alike; EachRangeComplement
  // tells them apart when the residues are cut.
  cds.IsComplement = Contains(whole, "complement");
  cds.Ranges = ScanRanges(location);
  cds.NumRanges = static_cast<int32_t>(cds.Ranges.size());
  const TLocationShape shape(whole);
  // A refused region stays in the list with its reason, so that it can be shown and is rejected
  // only if it is chosen.
  cds.Unsupported = shape.Refusal();
  cds.EachRangeComplement = cds.Unsupported.empty() && shape.EachRangeComplement();
  // The first line without a "/", such as the continuation of a long translation, ends the region
  // and goes back to ParseFeatures.
  while (i < LineCount() && Contains(Line(i), "/")) {
    const std::string& line = Line(i);
    if (Contains(line, "/gene="))
      cds.GeneName = QualifierValue(line, "/gene=");
    else if (Contains(line, "/allele="))
      cds.AlleleName = QualifierValue(line, "/allele=");
    else if (Contains(line, "/haplotype="))
      cds.AlleleName = QualifierValue(line, "/haplotype=");
    ++i;
  }
  FCds.push_back(std::move(cds));
  ++FCdsCount;
  return i;
}

bool TSequenceFactory::ParseOrigin(TSequence& sequence) {
  const int origin = FindLine("ORIGIN");
  if (origin < 0) return false;
  // Residues are appended to what the sequence already holds, so a fresh sequence is needed to get
  // this record alone.
  std::string data = sequence.GetSeqData();
  for (int i = origin + 1; i < LineCount(); ++i) {
    const std::string& line = Line(i);
    if (line.compare(0, 2, "//") == 0) break;
    const std::size_t gap = line.find("[gap ");
    if (gap != std::string::npos) {
      // A line such as "[gap 50 bp]" stands for unknown residues and becomes 50 letters N, which
      // keeps later positions in step with the feature table. Nothing else on the line is read.
      std::size_t end = gap + 5;
      while (end < line.size() && IsDigit(line[end])) ++end;
      const int32_t n = StrToInt(line.substr(gap + 5, end - gap - 5));
      if (n > 0) data.append(static_cast<std::size_t>(n), 'N');
      continue;
    }
    // Position numbers and blanks are dropped: "61 acgt ggcc" adds ACGTGGCC.
    for (const char c : line)
      if (c != ' ' && !IsDigit(c)) data += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  sequence.SetSeqData(std::move(data));
  return !Trim(sequence.GetSeqData()).empty();
}

bool TSequenceFactory::ParseOriginWithCDS(const TCDSArray& cds, TSequence& sequence) {
  if (FindLine("ORIGIN") < 0) throw EKestError("failed to find sequence data ORIGIN in Genbank result");
  // Checked for all chosen regions before the residues are read, so a refusal leaves no partly cut
  // sequence data behind.
  for (const TCDS& c : cds)
    if (!c.Unsupported.empty())
      throw EKestError(Format("The coding region %s cannot be extracted: %s", c.GeneName, c.Unsupported));
  ParseOrigin(sequence);
  const std::string full = sequence.GetSeqData();
  auto piece = [&full](const TCDS& c) {
    std::string s;
    for (int32_t r = 0; r < c.NumRanges && r < static_cast<int32_t>(c.Ranges.size()); ++r) {
      // Both ends belong to the range, hence the + 1: 3..5 takes three residues.
      std::string part = Copy(full, c.Ranges[r].Start, c.Ranges[r].End - c.Ranges[r].Start + 1);
      s += c.EachRangeComplement ? ReverseComplement(part) : part;
    }
    // The order matters. With ranges 1..2 and 5..6 of AACCGGTT, an outer complement joins AAGG and
    // then turns it into CCTT, while separate complements give TT and CC, joined as TTCC.
    return (c.IsComplement && !c.EachRangeComplement) ? ReverseComplement(s) : s;
  };
  if (cds.size() == 1) {
    std::string s = piece(cds[0]);
    if (s.size() < full.size()) {
      sequence.SetSeqData(std::move(s));
      sequence.Gene = cds[0].GeneName;
      sequence.Allele = cds[0].AlleleName;
    }
  } else if (cds.size() > 1) {
    sequence.Allele.clear();
    sequence.Gene.clear();
    std::string data;
    for (std::size_t k = 0; k < cds.size(); ++k) {
      if (k > 0) {
        // Three gap characters, the width of a codon, separate the regions: ATG and CCC become
        // ATG---CCC. They are left out while nothing precedes them, but the gene names get their
        // comma regardless.
        if (!data.empty()) data += "---";
        sequence.Gene += ", ";
      }
      data += piece(cds[k]);
      sequence.Gene += cds[k].GeneName;
    }
    sequence.SetSeqData(std::move(data));
  }
  return !Trim(sequence.GetSeqData()).empty();
}

void TSequenceFactory::GetCDSList(const TStringList& lines, TCDSArray& list) {
  FLines = &lines;
  list.clear();
  if (FindLine("FEATURES") < 0) return;
  // Receives the names and residues that the parse steps write; only the regions and the sequence
  // length are of interest here.
  TSequence scratch;
  ParseFeatures(scratch);
  if (FCdsCount > 0) {
    list.assign(FCds.begin(), FCds.begin() + FCdsCount);
    for (TCDS& c : list) c.Accession.clear();
    return;
  }
  // A record without coding regions is offered as a single entry that names the full sequence.
  TCDS whole;
  whole.Accession = GetAccession(lines);
  whole.GeneName = "full sequence";
  ParseOrigin(scratch);
  whole.Ranges.push_back({1, scratch.GetSeqLength()});
  whole.NumRanges = 0;
  list.push_back(std::move(whole));
}

bool TSequenceFactory::IsValidFastaText(TStringList& lines) const {
  // Runs backwards because deleting a line shifts the ones after it. The caller's list is changed
  // even if the check then fails.
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (ContainsTextIgnoreCase(Trim(lines[i]), "External link")) lines.Delete(i);
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '>') continue;
    for (const char c : line) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      // J and O are refused in both cases, as are digits and blanks inside a line. A text with
      // nothing but headers or empty lines passes.
      const bool allowed = c == '*' || c == '-' || (letter && c != 'J' && c != 'j' && c != 'O' && c != 'o');
      if (!allowed) return false;
    }
  }
  return true;
}

std::unique_ptr<TSequence> TSequenceFactory::CreateFromFasta(const std::string& header,
                                                             const std::string& data) const {
  auto sequence = std::make_unique<TSequence>();
  sequence->SetSeqData(Trim(data));
  sequence->SeqName = GetFastaName(header);
  // A leading gi field wins over other tags: ">gi|5|ref|X1| name" gets the id 5 and the database
  // gi, and ref is not looked at.
  if (StartsWithText(header, ">gi")) {
    sequence->SeqId = GetFieldAfter(header, ">gi");
    sequence->IdDatabase = "gi";
  } else {
    sequence->IdDatabase = "undefined";
    for (const char* tag : kIdTags) {
      // The first field still carries its ">", so the tag must have it too for GetFieldAfter to
      // find an equal field.
      const std::string full = std::string(">") + tag;
      if (StartsWithText(header, full)) {
        sequence->SeqId = GetFieldAfter(header, full);
        sequence->IdDatabase = tag;
        break;
      }
    }
  }
  if (sequence->IdDatabase == "undefined") sequence->SeqId = "undefined";
  return sequence;
}

TSnTokenCode TSequenceFactory::GuessSeqDataType(const std::string& text) const {
  const std::string t = Trim(text);
  const std::size_t examined = std::min<std::size_t>(500, t.size());
  int64_t c = 0;
  // d starts at the number of characters examined and loses one for each gap or N, leaving the
  // letters that tell something about the type.
  int64_t d = static_cast<int64_t>(examined);
  for (std::size_t k = 0; k < examined; ++k) {
    if (IsPlainBaseLetter(t[k]))
      ++c;
    else if (t[k] == '-' || t[k] == 'N')
      --d;
  }
  // Reached for empty text and for text of gaps and N alone; it also keeps the division below from
  // dividing by zero.
  if (d == 0) return snNucleotide;
  // Of 100 characters with 10 gaps, 90 count: 85 bases give 0.94 and a nucleotide, 80 give 0.89
  // and a protein.
  return static_cast<double>(c) / static_cast<double>(d) >= 0.9 ? snNucleotide : snProtein;
}

}  // namespace kest
