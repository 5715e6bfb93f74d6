/*
 * Turns a native-format sequence file into one text row per taxon, plus gene and domain regions
 * and site labels. The header's settings arrive through FormatVariable, which also serves the gene
 * and domain commands inside the data. After the header, the rows come either token by token
 * through ReadData or whole from "name=residues" entries through TakeRows, and both finish in
 * EndData, which settles the totals. SiteCount holds the sites of finished blocks and
 * CurBlockWidth those of the block being read, so every step that ends a block must move one into
 * the other exactly once. GetSequence and BuildSiteDomainMarks rely on those totals and come last.
 */
#include "formats/LexSeq.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

#include "core/PascalRtl.h"
#include "core/ThreadRanges.h"
#include "data/NativeTaxonName.h"

namespace kest {

namespace {

// The underscore passes here although it labels nothing: ReadSiteLabels uses it to step over a
// site.
bool IsSiteLabelChar(char c) {
  return c == '*' || c == '+' || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

}  // namespace

TLexSeq::TLexSeq() : AllDomainInfo(std::make_unique<TAllDomainInfo>()) {
  IdenticalSym = '.';
  GapSym = '-';
  MissingSym = '?';
  OnFormatVariable = [this](const std::string& n, const std::string& v) { FormatVariable(n, v); };
  OnFormatEnd = [this] { FormatEnd(); };
}

TLexSeq::~TLexSeq() = default;

void TLexSeq::ReadHeader() {
  HeaderEndedOnCommand = ReadHeaderCommands();
}

// The symbols and the layout must be settled before ReadData, which builds its character tables
// from them. Problems are raised, so the result is never false.
bool TLexSeq::Read() {
  CheckSymbolsDiffer();
  FormatEnd();
  ReadData();
  return true;
}

// Only the first character counts. It is judged by the data type known at that moment, and with
// neither nucleotide nor protein set no test is made. A nucleotide symbol may be a letter only if
// it is not in the list of base codes: "x" passes, "a" does not. An empty value becomes NUL, which
// strchr would find at the end of its list, hence the separate test for protein.
char TLexSeq::CheckedSymbol(const std::string& value) const {
  const char c = value.empty() ? '\0' : value[0];
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool ok = true;
  if (DataType == snNucleotide)
    ok = u == '-' || u == '.' || u == '?' ||
         (u >= 'A' && u <= 'Z' && std::strchr("ABCDGHKMRSTUVWY", u) == nullptr);
  else if (DataType == snProtein)
    ok = u != '\0' && std::strchr("-.?JOUX", u) != nullptr;
  if (!ok) Error("Invalid Property");
  return c;
}

// Called for header settings and, by ProcessGeneDomain, for the variables of a gene or domain
// command. Keywords compare without case, while code table, domain and gene names keep the letters
// of the file.
void TLexSeq::FormatVariable(const std::string& name, const std::string& value) {
  Information.Add(name + "=" + value);
  const std::string n = LowerCase(name);
  const std::string v = LowerCase(value);
  if (n == "datatype") {
    if (v == "dna" || v == "rna" || v == "nucleotide")
      DataType = snNucleotide;
    else if (v == "protein")
      DataType = snProtein;
    else
      Error("Invalid Property");
  } else if (n == "ntaxa" || n == "nseqs") {
    NoOfTaxa = StrToInt(v);
  } else if (n == "nsites") {
    NoOfSites = StrToInt(v);
  } else if (n == "dataformat") {
    if (v == "continuous" || v == "noninterleaved")
      DataFormat = snContinuous;
    else if (v == "blockwise" || v == "interleaved")
      DataFormat = snBlockwise;
    else
      Error("Invalid Property");
  } else if (n == "indel") {
    GapSym = CheckedSymbol(v);
  } else if (n == "missing") {
    MissingSym = CheckedSymbol(v);
  } else if (n == "identical" || n == "matchchar") {
    IdenticalSym = CheckedSymbol(v);
  } else if (n == "codetable") {
    CodeTableName = value;
  } else if (n == "codonstart") {
    // Codon positions are 1 to 3; anything else would make every coding site wrong.
    const int32_t start = StrToInt(v);
    if (start < 1 || start > 3) Error("Invalid Property");
    // Kept counting from 0: "codonstart=2" is stored as 1.
    CodonStart = start - 1;
  } else if (n == "domain") {
    DomainName = value;
  } else if (n == "gene") {
    GeneName = value;
  } else if (n == "property") {
    if (v == "exon")
      DomainProperty = snExon;
    else if (v == "coding")
      DomainProperty = snCoding;
    else if (v == "intron")
      DomainProperty = snIntron;
    else if (v == "noncoding")
      DomainProperty = snNoncoding;
    else if (v == "domainend")
      DomainProperty = snDomainEnd;
    else
      Error("Invalid Property");
  } else {
    Error("Invalid statement in the Format command.");
  }
}

// Runs at the end of a Format command and again before the data, so the default also holds when no
// Format was given. A second call changes nothing.
void TLexSeq::FormatEnd() {
  if (DataFormat == snNoToken) DataFormat = snBlockwise;
}

// Checked once before the data and not as each symbol is set, because settings arrive one by one
// and may clash on the way. With the defaults, "missing=- indel=?" makes both symbols "-" after
// the first setting, yet ends with two different ones.
void TLexSeq::CheckSymbolsDiffer() const {
  // The symbols come from the Format statement when there is one: its line is the one to fix.
  if (GapSym == MissingSym || GapSym == IdenticalSym || MissingSym == IdenticalSym)
    ErrorInLine("Gap, missing, and Identical site symbols must be different.",
                FormatSeen ? FFormatLine : Line());
}

namespace {

// Characters that must reach the tokenizer, since they separate, open comments or start commands
// and names. NUL counts as blank through the first test.
bool IsBlankOrPunctuation(char c) {
  return static_cast<unsigned char>(c) <= ' ' || std::strchr("!\"#;=[]{}", c) != nullptr;
}

}  // namespace

// The three special symbols count before the data type is looked at, so they pass even where the
// type's own alphabet lacks them.
bool TLexSeq::IsValidSequenceChar(char c) const {
  if (c == MissingSym || c == GapSym || c == IdenticalSym) return true;
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (DataType == snNucleotide) return u != '\0' && std::strchr("ABCDGHKMNRSTUVWY", u) != nullptr;
  if (DataType == snProtein) return u == '*' || (u >= 'A' && u <= 'Z' && u != 'J' && u != 'O' && u != 'U');
  return false;
}

// Index of the taxon in file order, or -1. The keys are lower case, so names differing only in
// case are the same taxon.
int32_t TLexSeq::OtuNameExists(const std::string& name) const {
  const auto it = FNameIndex.find(LowerCase(name));
  return it == FNameIndex.end() ? -1 : it->second;
}

// Table 0 is for the first taxon and table 1 for the others. The identical symbol refers to the
// first taxon's residue, so that taxon itself cannot use it. The tables are a snapshot: symbols or
// data type changed afterwards have no effect until this runs again.
void TLexSeq::SetAcceptedCharacters() {
  bool later[256] = {};
  bool first[256] = {};
  for (int c = 1; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    later[c] = !IsBlankOrPunctuation(ch) && IsValidSequenceChar(ch);
    first[c] = later[c] && ch != IdenticalSym;
  }
  FAccept[0].Assign(first);
  FAccept[1].Assign(later);
}

// Takes a whole alignment without tokenizing it, provided nothing has been read yet. False means
// that some entry does not fit; by then no taxon has been added and the entries are as they were,
// because everything is checked before anything is moved.
bool TLexSeq::TakeRows(TStringList& entries) {
  const int32_t n = entries.Count();
  if (n == 0 || HeaderEndedOnCommand || DomainPending || !SequenceList.empty() || FTaxonNames.Count() > 0)
    return false;
  CheckSymbolsDiffer();
  FormatEnd();
  SetAcceptedCharacters();
  std::vector<size_t> nameEnds(static_cast<size_t>(n));
  std::vector<bool> quoted(static_cast<size_t>(n));
  std::unordered_map<std::string, int32_t> index;
  // Residues hold no "=" (nor does a taken row), names may: every row is as wide as the narrowest reading.
  size_t width = std::string::npos;
  // For "A=x=ACGT" and "B=ACGA" the first "=" leaves 6 and 4 characters, so the width is 4.
  // Counted from the end, the first entry then splits into the name "A=x" and the row "ACGT".
  for (int32_t i = 0; i < n; ++i) {
    const size_t equals = entries[i].find('=');
    if (equals == std::string::npos) return false;
    width = std::min(width, entries[i].size() - equals - 1);
  }
  if (width == 0) return false;
  // The residues checked, and later moved in front of their names, on several threads for large data.
  const int threads = static_cast<int64_t>(width) * n >= (int64_t{4} << 20) ? ReadingThreads() : 1;
  const int64_t pieces = std::min<int64_t>(n, 4 * threads);
  auto inPieces = [&](auto work) {
    RunPiecesOnDemand(threads, pieces, [&](int64_t p) {
      // The bounds cover each row exactly once: 10 rows in 4 pieces start at 0, 2, 5 and 7. No two
      // threads touch the same row, so the rows need no lock.
      for (auto i = static_cast<int32_t>(n * p / pieces); i < n * (p + 1) / pieces; ++i) work(i);
    });
  };
  std::atomic<bool> accepted{true};
  inPieces([&](int32_t i) {
    const std::string& entry = entries[i];
    // Relaxed order is enough: the flag only ever goes from true to false, and a late view of it
    // costs no more than one needless scan.
    if (accepted.load(std::memory_order_relaxed) &&
        !FAccept[i == 0 ? 0 : 1].All(std::string_view(entry).substr(entry.size() - width)))
      accepted = false;
  });
  if (!accepted) return false;
  for (int32_t i = 0; i < n; ++i) {
    const std::string& entry = entries[i];
    if (entry.size() < width + 1 || entry[entry.size() - width - 1] != '=') return false;
    const size_t equals = entry.size() - width - 1;
    const std::string name = entry.substr(0, equals);
    // The text's "#" line reads back as this very name when the name is its own plain token, or else when
    // it is quoted whole (no control characters, no blanks at its ends).
    const bool plain =
        IsPlainTaxonToken(name) && NativeTaxonToken(name) == name && name.find('{') == std::string::npos;
    if (!plain &&
        (name.empty() || name.front() == ' ' || name.back() == ' ' ||
         std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; })))
      return false;
    quoted[static_cast<size_t>(i)] = !plain;
    if (!index.emplace(LowerCase(name), i).second) return false;
    nameEnds[static_cast<size_t>(i)] = equals;
  }
  // Asked before the entries are moved: a reading stopped at the question takes them again.
  CheckCount("sites", NoOfSites, static_cast<int32_t>(width));
  CheckCount("sequences", NoOfTaxa, n);
  for (int32_t i = 0; i < n; ++i) {
    const std::string& entry = entries[i];
    const size_t equals = nameEnds[static_cast<size_t>(i)];
    const std::string name = entry.substr(0, equals);
    if (quoted[static_cast<size_t>(i)]) {
      TaxonToken = QuotedTaxonName(name);
      CurrentTaxon = ParseTaxonText("'", &name);
    } else {
      TaxonToken = name;
      CurrentTaxon = ParseTaxonText(TaxonToken);
    }
    IsOutgroup = CurrentTaxon.IsOutgroup;
    // Count() is read before AddCurrentTaxon, while it is still the index the new taxon will get.
    FNameIndex.emplace(LowerCase(CurrentTaxon.Name), FTaxonNames.Count());
    FFirstBlockTaxa.push_back({IsPlainTaxonToken(TaxonToken) ? TaxonToken : std::string(), CurrentTaxon.Name,
                               CurrentTaxon.Values[0]});
    AddCurrentTaxon();
    if (CurrentTaxon.IsOutgroup) SetGroupName(FTaxonNames.Count() - 1, "outgroup");
  }
  // Sized before the threads start, so that each one fills its own element and the list never
  // reallocates under them.
  SequenceList.resize(static_cast<size_t>(n));
  inPieces([&](int32_t i) {
    std::string& entry = entries[i];
    // Name and "=" are cut off within the entry's own string, which is then moved, so the residues
    // need no second large buffer. From here on the entries are used up.
    entry.erase(0, nameEnds[static_cast<size_t>(i)] + 1);
    SequenceList[static_cast<size_t>(i)] = std::move(entry);
  });
  // Leaves the state of a file with one block just read, which EndData turns into totals. The
  // counts it compares again were already matched or answered above.
  CurSeqInBlock = n;
  FirstSeqLength = static_cast<int32_t>(width);
  CurBlockWidth = static_cast<int32_t>(width);
  EndData();
  return true;
}

void TLexSeq::ReadData() {
  SetAcceptedCharacters();
  SingleCharLimit = false;
  SiteCount = BlockStart = BlockEnd = BlockCount = SeqsPerBlock = 0;
  CurBlockWidth = CurSeqInBlock = 0;
  InFirstBlock = true;
  // The header reader has already consumed the start of this command, so its keyword is the
  // current token and must not be skipped by NextToken.
  if (HeaderEndedOnCommand) {
    PushedBack = false;
    ReadCommand();
  }
  for (;;) {
    const uint8_t kind = NextToken();
    if (kind == tkEnd) break;
    if (SkipCommentOrQuote(kind)) continue;
    if (kind == '!') {
      SkipCommentsAndQuotes();
      ReadCommand();
    } else if (kind == '#') {
      PushedBack = true;
      for (;;) {
        // A full block is closed before the next row is tried, since that row belongs to the first
        // taxon again. With 3 taxa and blocks of 60 sites, the third row of block two moves
        // SiteCount from 60 to 120. Rows the quick path refuses go to ReadSequence, which also
        // reports what is wrong with them.
        if (!InFirstBlock && CurSeqInBlock == SeqsPerBlock) {
          SiteCount += CurBlockWidth;
          CurBlockWidth = 0;
          CurSeqInBlock = 0;
        }
        if (InFirstBlock || !TakePlainLaterRow()) break;
      }
      ReadSequence();
    } else {
      Error("Unexpected symbol : " + TokenText());
    }
  }
  EndData();
}

void TLexSeq::EndData() {
  // The last region has no command after it to close it. The width is added here by hand because
  // SiteCount does not yet include the open block.
  if (DomainPending) ProcessGeneDomain(SiteCount + CurBlockWidth, false);
  SiteCount += CurBlockWidth;
  CurBlockWidth = 0;

  CheckCount("sites", NoOfSites, SiteCount);
  NoOfSites = SiteCount;
  // Still 0 when the file had a single block and no command closed it. A CurSeqInBlock of 0 below
  // means that the last block was already closed.
  if (SeqsPerBlock == 0) SeqsPerBlock = CurSeqInBlock;
  if (CurSeqInBlock != 0 && CurSeqInBlock != SeqsPerBlock)
    Error(Format("Expecting : %d, but found only : %d sequences in the last block.", SeqsPerBlock,
                 CurSeqInBlock));
  CheckCount("sequences", NoOfTaxa, SeqsPerBlock);
  NoOfTaxa = SeqsPerBlock;
  if (NoOfTaxa == 0) Error("No sequences found");
  if (NoOfSites == 0) Error("All Sequences are of length zero");
}

// A declared count of 0 or less means none was given. A mismatch is thrown as a question, and the
// reading ends there; when the data are read again, the answer is looked up in Answers by the
// question's text. Yes lets the count found stand, no raises the error. The text holds both
// numbers, so another mismatch is a new question.
void TLexSeq::CheckCount(const char* what, int32_t declared, int32_t read) {
  if (declared <= 0 || declared == read) return;
  const std::string sentence = Format(
      "The specified number of %s in the format statement (%d) does not match the number of %s found by Kest "
      "(%d).  ",
      what, declared, what, read);
  const TReadQuestion question{"Warning",
                               sentence + "Ignore the difference and proceed with what Kest read?"};
  const auto answer = Answers.find(question.Text);
  if (answer == Answers.end()) throw EReadQuestion{question};
  if (!answer->second) ErrorNoLine(Trim(sentence));
}

void TLexSeq::ReadCommand() {
  const bool isLabel = IsToken("label");
  if (!isLabel && !IsToken("gene") && !IsToken("domain"))
    Error("All command statements in sequence data files must begin with gene, domain or mark keywords.");
  // Inclusive: a block starting at site 120 with 60 sites ends at 179.
  BlockEnd = BlockStart + CurBlockWidth - 1;
  if (isLabel) {
    if (InFirstBlock) {
      SeqsPerBlock = CurSeqInBlock;
      CurSeqInBlock = 0;
    }
    SiteCount += CurBlockWidth;
    if (CurBlockWidth < 1) Error("No sequence data in the current block, so Mark statement is invalid.");
    ReadSiteLabels(BlockStart, BlockEnd);
    // The width has been added to SiteCount above; left as it is, it would be added again when the
    // next block starts or the data end.
    CurBlockWidth = 0;
    return;
  }
  if (!InFirstBlock && CurSeqInBlock != SeqsPerBlock)
    Error("Previous block did not contain enough sequences.");
  // Must come before ProcessGeneDomain, which takes SiteCount both as the end of the open region
  // and as the start of the next.
  if (CurSeqInBlock > 0 && (InFirstBlock || CurSeqInBlock == SeqsPerBlock)) SiteCount += CurBlockWidth;
  ProcessGeneDomain(SiteCount, true);
  CurBlockWidth = 0;
  CurSeqInBlock = 0;
}

// Reads one taxon's stretch of one block. In the first block an unknown name adds a taxon, and the
// first taxon's name seen again opens the second block; from then on names must follow the order
// of the first block. So A, B, C, A gives three sequences per block.
void TLexSeq::ReadSequence() {
  // In later blocks a name is mostly written as in the first one: taken as it stands, it needs no parse.
  const TFirstBlockTaxon* known = nullptr;
  if (!InFirstBlock) {
    const auto k = static_cast<size_t>(CurSeqInBlock == SeqsPerBlock ? 0 : CurSeqInBlock);
    if (k < FFirstBlockTaxa.size() && ReadKnownTaxonToken(FFirstBlockTaxa[k].Token))
      known = &FFirstBlockTaxa[k];
  }
  if (!known) ReadTaxonName();
  const std::string& name = known ? known->Name : CurrentTaxon.Name;
  if (InFirstBlock) {
    if (OtuNameExists(name) >= 0) {
      if (!SameText(name, FTaxonNames[0]))
        Error(
            "Kest has detected two sequences with the same name, but the data does not appear to be in "
            "proper "
            "interleaved format.  Check for duplicate names.");
      // Names compare without case, so the first name again in other letters starts the next block; data
      // declared sequential have no next block, and that taxon would vanish into the first one's sites.
      if (DataFormat == snContinuous && name != FTaxonNames[0])
        Error(
            "Kest has detected two sequences whose names, \"" + FTaxonNames[0] + "\" and \"" + name +
            "\", differ only in letter case, in data declared non-interleaved.  Check for duplicate names.");
      InFirstBlock = false;
      ++BlockCount;
      if (SeqsPerBlock == 0)
        SeqsPerBlock = CurSeqInBlock;
      else if (CurSeqInBlock != 0 && CurSeqInBlock != SeqsPerBlock)
        Error("Different blocks appear to have different number of sequences");
      CurSeqInBlock = 0;
      SiteCount += CurBlockWidth;
      CurBlockWidth = 0;
      // Every row will grow by as much as the first block gave it, again and again: room for all of it
      // at once, as far as the input can hold (a declared width alone is only a claim).
      const int64_t bound = InputSize() / std::max(SeqsPerBlock, 1) + 1;
      // For 1,000,000 bytes of input and 10 taxa the room is at most 100,001 characters a row,
      // whatever width was declared.
      const int64_t room = NoOfSites > 0 ? std::min<int64_t>(NoOfSites, bound) : bound;
      for (std::string& row : SequenceList) row.reserve(static_cast<size_t>(room));
    } else {
      FNameIndex.emplace(LowerCase(name), FTaxonNames.Count());
      FFirstBlockTaxa.push_back(
          {IsPlainTaxonToken(TaxonToken) ? TaxonToken : std::string(), name, CurrentTaxon.Values[0]});
      AddCurrentTaxon();
      if (CurrentTaxon.IsOutgroup) SetGroupName(FTaxonNames.Count() - 1, "outgroup");
    }
  }
  if (!InFirstBlock) {
    if (CurSeqInBlock == SeqsPerBlock) {
      CurSeqInBlock = 0;
      CurBlockWidth = 0;
    }
    if (CurSeqInBlock == 0) BlockStart = SiteCount;
    const std::string& expected = FTaxonNames[CurSeqInBlock];
    if (name != expected && !SameText(name, expected))
      Error("Expecting Sequence " + expected + ", but found " + name + ".");
    const std::string& group = known ? known->Group : CurrentTaxon.Values[0];
    // A later block may leave the group out, but may not name a different one.
    if (!group.empty() && !SameText(group, FGroupNames[CurSeqInBlock]))
      Error("Conflicting Group designations [" + FGroupNames[CurSeqInBlock] + "," + group + " for Sequence " +
            name + ".");
  }

  // Every block's stretch goes straight onto its taxon's text: the characters are written once.
  const auto row = static_cast<size_t>(CurSeqInBlock);
  if (row == SequenceList.size()) {
    SequenceList.emplace_back();
    // The first taxon's text so far, all of it in a sequential file; never the declared width, which only
    // the header claims.
    if (row > 0) SequenceList.back().reserve(SequenceList.front().size());
  }
  std::string& text = SequenceList[row];
  const size_t before = text.size();
  int32_t lastLine = Line();
  // Residues are read one character per token. The general mode must be back before the next name
  // or command is read, hence the reset after the loop.
  SingleCharLimit = true;
  LimitLength = 1;
  TokenMode = tmCharacter;
  const TCharacterSet& accept = FAccept[CurSeqInBlock == 0 ? 0 : 1];
  for (;;) {
    // Accepted characters are appended in runs. A run that ends without a bad character has met
    // something for the tokenizer: comments and quotes are skipped and the row goes on, while
    // anything else ends the row and is pushed back for ReadData.
    const char bad = ReadCharacterRun(accept, text, lastLine);
    if (bad != '\0') {
      if (bad == IdenticalSym) Error("Cannot use identical symbol in the first sequence");
      Error(std::string("Invalid base found: ") + bad);
    }
    const uint8_t kind = NextToken();
    if (SkipCommentOrQuote(kind)) continue;
    PushedBack = true;
    break;
  }
  SingleCharLimit = false;
  LimitLength = -1;
  TokenMode = tmGeneral;

  // Only this block's part is measured, so blocks of 60, 60 and 35 sites are fine as long as all
  // taxa agree within each. The error names lastLine because the reader has already moved on to
  // the next token.
  const auto length = static_cast<int32_t>(text.size() - before);
  CurBlockWidth = std::max(CurBlockWidth, length);
  if (CurSeqInBlock == 0)
    FirstSeqLength = length;
  else if (length != FirstSeqLength)
    ErrorInLine("Aligned sequences must be equal lengths.", lastLine);
  ++CurSeqInBlock;
}

// Quick path for a later-block row written just as the first block suggests. The caller must have
// closed a full block first, as CurSeqInBlock picks the taxon. The first row of a block may have
// any length, passed as -1, and sets the length required of the others.
bool TLexSeq::TakePlainLaterRow() {
  const int32_t k = CurSeqInBlock;
  if (k >= static_cast<int32_t>(FFirstBlockTaxa.size()) || k >= static_cast<int32_t>(SequenceList.size()))
    return false;
  const TFirstBlockTaxon& taxon = FFirstBlockTaxa[static_cast<size_t>(k)];
  if (taxon.Name != FTaxonNames[k] || (!taxon.Group.empty() && !SameText(taxon.Group, FGroupNames[k])))
    return false;
  // Each line goes onto another taxon's text, far from the last: the lines they will be written to are
  // fetched a few taxa ahead, or every append waits for its memory.
  if (const auto ahead = static_cast<size_t>(k) + 8; ahead < SequenceList.size()) {
    const std::string& text = SequenceList[ahead];
    __builtin_prefetch(text.data() + text.size(), 1);
    // The far end of the stretch to be written. At the first row FirstSeqLength is still that of
    // the previous block, which is harmless in a mere hint.
    __builtin_prefetch(text.data() + text.size() + FirstSeqLength, 1);
  }
  const int32_t length =
      TakeKnownTaxonLine(taxon.Token, FAccept[k == 0 ? 0 : 1], k == 0 ? -1 : FirstSeqLength,
                         SequenceList[static_cast<size_t>(k)]);
  if (length < 0) return false;
  if (k == 0) {
    BlockStart = SiteCount;
    FirstSeqLength = length;
  }
  CurBlockWidth = std::max(CurBlockWidth, length);
  ++CurSeqInBlock;
  return true;
}

// Closes the open region and, with a statement, opens the next one. The given site is the first
// one after the closed region: a domain begun at 0 and closed at 300 covers 0 to 299, and the next
// starts at 300.
void TLexSeq::ProcessGeneDomain(int32_t site, bool withStatement) {
  if (DomainPending) {
    auto d = std::make_unique<TDomainInfo>();
    d->Name = DomainName;
    if (!GeneName.empty()) d->GeneName = GeneName;
    d->FromSite = DomainStart;
    d->ToSite = site - 1;
    d->IsCoding = false;
    if (DataType == snNucleotide && (DomainProperty == snExon || DomainProperty == snCoding)) {
      d->IsCoding = true;
      d->CodonStart = CodonStart;
    }
    AllDomainInfo->Add(std::move(d));
    DomainName.clear();
    GeneName.clear();
    DomainPending = false;
  }
  // Reset only after the closed region has used its property; a statement that names none thus
  // opens a noncoding region.
  DomainProperty = snNoncoding;
  // Recorded now, because ReadCommand sets CurSeqInBlock to 0 right after this call.
  if (CurSeqInBlock > 0 && SeqsPerBlock == 0) SeqsPerBlock = CurSeqInBlock;
  if (!withStatement) return;

  PushedBack = false;
  // Starts from the current token: the keyword "gene" or "domain" is itself the first variable of
  // the statement.
  for (uint8_t kind = TokenKind(); kind != ';'; kind = NextToken()) {
    if (kind == '#' || kind == '!') Error("Error while parsing data or file");
    if (SkipCommentOrQuote(kind)) continue;
    std::string name;
    std::string value;
    ReadVariable(name, value);
    FormatVariable(name, value);
  }
  if (DomainProperty == snDomainEnd) {
    // The names of a closing command name no region; they must not pass to the next one.
    DomainName.clear();
    GeneName.clear();
    return;
  }
  DomainStart = site < 1 ? 0 : site;
  if (DomainName.empty()) {
    if (GeneName.empty()) Error("No Gene/Domain name given.");
    // A gene "abc" without a domain gives a region named "abc data".
    DomainName = GeneName + " data";
  }
  DomainPending = true;
}

// One character per site, spaces not counted. From site 120, "a_b;" labels 120 with "a" and 122
// with "b". Fewer labels than sites are accepted, more are an error. LabelSites and LabelChars
// grow together, and BuildSiteDomainMarks pairs them by index.
void TLexSeq::ReadSiteLabels(int32_t firstSite, int32_t lastSite) {
  SingleCharLimit = true;
  LimitLength = 1;
  // Restores the token mode on every way out, including an error raised in the loop.
  struct TRestore {
    TLexSeq& R;
    ~TRestore() {
      R.SingleCharLimit = false;
      R.LimitLength = -1;
    }
  } restore{*this};
  int32_t site = firstSite;
  for (;;) {
    const uint8_t kind = NextToken();
    if (kind == ';') break;
    if (kind == '#' || kind == '!' || kind == tkEnd) Error("All mark statements must end with a semicolon");
    if (SkipCommentOrQuote(kind)) continue;
    if (site > lastSite) Error("Mark statements contains too many labels");
    const char c = TokenText()[0];
    if (!IsSiteLabelChar(c)) Error("Invalid site mark found.");
    if (c != '_') {
      LabelSites.Add(site);
      LabelChars.push_back(c);
    }
    ++site;
  }
}

// Returns a copy with the identical symbol resolved; the stored rows keep it. With a first row
// "ACGT", the row "..A." comes back as "ACAT". It needs the NoOfSites that EndData settled, as
// each row must have exactly that length.
std::string TLexSeq::GetSequence(int32_t i) const {
  if (i < 0 || i >= NoOfTaxa) throw EKestError("Index overrun in TLexSeq.");
  if (static_cast<size_t>(i) >= SequenceList.size() ||
      static_cast<int32_t>(SequenceList[static_cast<size_t>(i)].size()) != NoOfSites)
    throw EKestError("Site count mismatch in TLexSeq.");
  std::string text = SequenceList[static_cast<size_t>(i)];
  const std::string& first = SequenceList[0];
  // Blocks line up, so the identical symbol stands for the first taxon's character at the same site.
  if (i > 0)
    for (size_t k = text.find(IdenticalSym); k != std::string::npos; k = text.find(IdenticalSym, k + 1))
      text[k] = first[k];
  return text;
}

// Builds the marks once; later calls return at once, so regions or labels added afterwards are not
// picked up. Without any region, one called "Data" is made to span all sites.
void TLexSeq::BuildSiteDomainMarks() {
  if (SiteDomainMarks) return;
  SiteDomainMarks = std::make_unique<TAllSiteDomainMark>();
  SiteDomainMarks->SetNoOfSites(NoOfSites);
  if (!AllDomainInfo) AllDomainInfo = std::make_unique<TAllDomainInfo>();
  if (AllDomainInfo->NoOfDomains() == 0) {
    auto d = std::make_unique<TDomainInfo>();
    d->Name = "Data";
    d->FromSite = 0;
    d->ToSite = NoOfSites - 1;
    AllDomainInfo->Add(std::move(d));
  }
  for (int32_t k = 0; k < AllDomainInfo->NoOfDomains(); ++k) {
    TDomainInfo* d = AllDomainInfo->GetItem(k);
    if (d->IsGene || d->FromSite < 0) continue;
    // The second bound keeps a region that runs past the data from marking sites that do not
    // exist.
    for (int32_t s = d->FromSite; s <= d->ToSite && s < NoOfSites; ++s) SiteDomainMarks->SetDomainMark(s, d);
  }
  for (int32_t k = 0; k < LabelSites.Count(); ++k)
    SiteDomainMarks->SetSiteLabel(LabelSites[k], LabelChars[k]);
}

}  // namespace kest
