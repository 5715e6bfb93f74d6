/*
 * Turns the tokens of a CHARACTERS or DATA block into taxon names and rows of equal length, and
 * writes them out as native-format text. Validate does the reading: DIMENSIONS first, then FORMAT,
 * then MATRIX, because the matrix reader needs the site count and the interleave flag that the
 * other two leave in the fields. Faults in those readers travel as exceptions up to ReadBlock,
 * which adds them to the block's error message. The converter at the end parses a whole file,
 * accepts exactly one character block and hands back its text.
 */
#include "formats/NexusCharactersBlock.h"

#include <unordered_map>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "formats/FormatConvertToKest.h"
#include "formats/Tokenizer.h"
#include "tree/NexusWriter.h"

namespace kest {

namespace {

bool IsForbiddenSymbol(char c) {
  static const std::string forbidden = "()[]{}/\\,;:=*<>^\"'";
  return forbidden.find(c) != std::string::npos;
}

// Removes one line (exactly equal after trimming) from a CR LF separated message.
std::string WithoutLine(const std::string& message, const std::string& line) {
  TStringList lines;
  lines.SetText(message);
  std::string result;
  // The separator goes in only when result already holds text, so a dropped or blank first line
  // leaves no leading line break.
  for (const std::string& l : lines)
    if (Trim(l) != line) result += (result.empty() ? "" : "\r\n") + l;
  return result;
}

}  // namespace

bool TCharactersBlock::Validate() {
  ReadBlock();
  ErrorMessage = Trim(ErrorMessage);
  return ErrorMessage.empty();
}

// The header checks each add a line to ErrorMessage and go on, while the readers stop at the first
// exception, so a bad DIMENSIONS leaves FORMAT and MATRIX unread. The result of the base check is
// not tested here; Validate judges by whether ErrorMessage is empty.
void TCharactersBlock::ReadBlock() {
  TNexusBlock::Validate();
  if (Tokens.size() <= 7) {
    // Assigning instead of appending drops whatever the base check reported.
    ErrorMessage = "Characters block requires at least 8 tokens";
    return;
  }
  if (CleanText(1) != "CHARACTERS") AppendError("missing CHARACTERS command");
  if (CleanText(2) != ";") AppendError("missing semicolon");
  if (!HasToken("MATRIX", true)) AppendError("missing MATRIX command");
  if (!HasToken("DIMENSIONS", true)) AppendError("missing DIMENSIONS command");
  if (!HasToken("NCHAR", true)) AppendError("missing NCHAR command");
  try {
    ReadDimensions();
    // FORMAT is optional: without it the symbols stay "-", "." and "?", the rows are sequential
    // and the data type is snNoToken.
    if (HasToken("FORMAT", true)) ReadFormat();
    ReadMatrix();
  } catch (const std::exception& e) {
    AppendError(e.what());
  }
}

bool TDataBlock::Validate() {
  ReadBlock();
  if (Tokens.size() <= 7) {
    ErrorMessage = Trim(ErrorMessage);
    return false;
  }
  // ReadBlock asks for CHARACTERS, so for a DATA block its complaint is taken out and the same
  // token is checked for DATA. The text must match the one ReadBlock appends, or a correct DATA
  // block would fail.
  ErrorMessage = WithoutLine(ErrorMessage, "missing CHARACTERS command");
  if (CleanText(1) != "DATA") AppendError("missing DATA command");
  ErrorMessage = Trim(ErrorMessage);
  return ErrorMessage.empty();
}

// Reads "word = number" with the word at index, which must be a valid clean index because its
// token supplies the position for the message. With index 5 the list needs at least 8 tokens, for
// 5, 6 and 7. The caller's index is not moved.
int32_t TCharactersBlock::ReadIntAssignment(int32_t index, const std::string& missingMessage) {
  const TNexusToken* word = GetToken(index, true);
  if (index + 2 >= TokenCount(true))
    throw EKestError(missingMessage + " - row: " + IntToStr(word->Row) +
                     " column: " + IntToStr(word->Column));
  const TNexusToken* eq = GetToken(index + 1, true);
  if (eq->Pattern != "=")
    RaiseTokenError(*eq, "expected an \"=\" character but found \"" + eq->Pattern + "\"");
  const TNexusToken* value = GetToken(index + 2, true);
  int v = 0;
  if (!TryStrToInt(value->Pattern, v))
    RaiseTokenError(*value, "Expected an intEger value but found \"" + value->Pattern + "\"");
  return v;
}

void TCharactersBlock::ReadDimensions() {
  int32_t dim = -1;
  const int32_t semi = FindDimensions(dim);
  // In NTAX=3 NCHAR=8 the loop acts on the two words; the "=" and the numbers it passes next match
  // no branch. Without NTAX, NumTaxa stays -1, which turns off the count check in ReadMatrix.
  for (int32_t i = dim + 1; i < semi; ++i) {
    const std::string text = UpperCase(CleanText(i));
    if (text == "NEWTAXA")
      FHasNewTaxa = true;
    else if (text == "NCHAR")
      FNumSites = ReadIntAssignment(i, "failed to parse the NCHARS command");
    else if (text == "NTAX")
      NumTaxa = ReadIntAssignment(i, "failed to parse the NTAXA command");
  }
  // FNumSites starts at -1, so this catches a missing NCHAR as well as zero or a negative one.
  if (FNumSites < 1) throw EKestError("failed to parse the required NCHAR command.");
}

// Reads "word = symbol" and moves index onto the symbol, so that the caller's ++i reaches the next
// word: in MISSING=? GAP=- with MISSING at 10, index becomes 12 and GAP at 13 follows. Only the
// first character of the value is used.
char TCharactersBlock::ReadSymbol(int32_t& index, const std::string& what) {
  if (index + 2 >= TokenCount(true)) throw EKestError("failed to parse the " + what + " command");
  const TNexusToken* eq = GetToken(index + 1, true);
  if (eq->Pattern != "=")
    RaiseTokenError(*eq, "expected an \"=\" character but found \"" + eq->Pattern + "\"");
  const TNexusToken* value = GetToken(index + 2, true);
  if (value->Pattern.empty() || IsForbiddenSymbol(value->Pattern[0]))
    throw EKestError("unsupported " + what + " symbol - found \"" + value->Pattern + "\"");
  index += 2;
  return value->Pattern[0];
}

void TCharactersBlock::ReadFormat() {
  int32_t fmt = -1;
  FindToken("FORMAT", true, fmt);
  const int32_t semi = FindNextToken(fmt, ";", true);
  if (semi < 0) throw EKestError("failed to parse the FORMAT command - terminating semicolon not found");
  // Words without a branch here, such as SYMBOLS, are passed over, and so is the closing
  // semicolon.
  for (int32_t i = fmt + 1; i <= semi; ++i) {
    const std::string word = UpperCase(CleanText(i));
    if (word == "DATATYPE") {
      if (i + 2 >= TokenCount(true)) throw EKestError("failed to parse the DATATYPE command");
      const TNexusToken* eq = GetToken(i + 1, true);
      if (eq->Pattern != "=")
        RaiseTokenError(*eq, "expected an \"=\" character but found \"" + eq->Pattern + "\"");
      // STANDARD is accepted but sets no sequence type: the text converter goes on with it, while
      // ActivateNexusData refuses it.
      const std::string value = UpperCase(CleanText(i + 2));
      if (value == "DNA" || value == "RNA" || value == "NUCLEOTIDE")
        FDataType = snNucleotide;
      else if (value == "PROTEIN")
        FDataType = snProtein;
      else if (value == "STANDARD")
        FDataType = snNoToken;
      else
        throw EKestError(
            "unsupported DATATYPE (must be one of (DNA, RNA, NUCLEOTIDE, PROTEIN, STANDARD) but found \"" +
            CleanText(i + 2) + "\"");
      i += 2;
    } else if (word == "MISSING") {
      FMissingSymbol = ReadSymbol(i, "MISSING");
    } else if (word == "GAP") {
      FGapSymbol = ReadSymbol(i, "GAP");
    } else if (word == "MATCHCHAR") {
      FIdenticalSymbol = ReadSymbol(i, "MATCHCHAR");
    } else if (word == "INTERLEAVE") {
      // INTERLEAVE alone or with YES switches interleaving on; with NO (or FALSE) it stays off.
      FIsInterleaved = true;
      if (CleanText(i + 1) == "=" && i + 2 < semi) {
        const std::string value = UpperCase(CleanText(i + 2));
        FIsInterleaved = !(value == "NO" || value == "FALSE");
        i += 2;
      }
    } else if (word == "TRANSPOSE") {
      RaiseTokenError(*GetToken(i, true), "the TRANSPOSE command is not supported");
    }
  }
}

// Sequential rows take tokens, over as many lines as needed, until they reach NCHAR; interleaved rows are
// the tokens on the label's line. Every row must end with NCHAR sites.
void TCharactersBlock::ReadMatrix() {
  int32_t mtx = -1;
  if (!FindToken("MATRIX", true, mtx)) throw EKestError("missing required MATRIX command");
  const int32_t semi = FindCommandEnd(mtx);
  if (semi < 0) throw EKestError("failed to parse the MATRIX command, missing semicolon not found");
  TStringList names;
  TStringList rows;
  std::unordered_map<std::string, int32_t> index;  // upper-case label -> row
  std::vector<const TNexusToken*> rowLabels;       // the first label of every row, for the line of a fault
  const TNexusToken* lastLabel = nullptr;
  // The message as it stands, the line and column those of the token.
  auto raiseAt = [this](const TNexusToken& token, const std::string& message) {
    ErrorRow = token.Row;
    ErrorColumn = token.Column;
    throw EKestError(message);
  };
  // labels counts the labels met, rowCount those followed by sequence; in an interleaved matrix
  // both count pieces, not taxa. They differ only when the last label has nothing after it, which
  // breaks off the loop.
  int32_t labels = 0;
  int32_t rowCount = 0;
  int32_t i = mtx + 1;
  while (i < semi) {
    const TNexusToken* t = GetToken(i, true);
    std::string label;
    lastLabel = t;
    int32_t labelRow = t->Row;
    if (t->NexusType == ntSingleQuote) {
      const int32_t close = FindClosingQuote(i);
      if (close < 0 || close > semi) RaiseTokenError(*t, "malformed quoted label");
      label = QuotedWord(i, close);
      // An interleaved row is matched by the line on which its label ends, since the sequence
      // follows the closing quote.
      labelRow = GetToken(close, true)->Row;
      i = close + 1;
    } else {
      // Original keeps the file's spelling, while Pattern may have been upper-cased as a keyword.
      label = t->Original;
      ++i;
      // A quote that touches an unquoted word belongs to the name, which only a quoted name may hold.
      const TNexusToken* q = i < semi ? GetToken(i, true) : nullptr;
      if (q && q->NexusType == ntSingleQuote && q->Row == t->Row && q->Column == t->EndColumn()) {
        // Rebuilds the whole word for the message by joining tokens as long as each starts at the
        // column where the one before ended: E, ' and coli give E'coli, and the blank before the
        // sequence stops it.
        std::string word = label;
        int32_t column = t->EndColumn();
        for (int32_t k = i; k < semi; ++k) {
          const TNexusToken* x = GetToken(k, true);
          if (x->Row != t->Row || x->Column != column) break;
          word += x->Original;
          column = x->EndColumn();
        }
        raiseAt(*t, "The name " + word +
                        " holds a single quote, which NEXUS allows only in a quoted name "
                        "with the quote doubled: " +
                        NexusTaxonWord(word));
      }
    }
    ++labels;
    if (i >= semi) break;
    std::string row;
    // Sequential tokens are added whole, so a row can pass NCHAR: pieces of 6 and 6 with NCHAR=10
    // give 12 sites, which the length check below rejects. Only the site count tells where a row
    // ends, so a short row runs on into the next label.
    if (!FIsInterleaved) {
      while (i < semi && static_cast<int32_t>(row.size()) < FNumSites) row += GetToken(i++, true)->Pattern;
      // NEXUS names are one taxon whatever their letter case.
      const auto [at, added] = index.emplace(UpperCase(label), names.Count());
      // emplace leaves an existing entry alone, so at points to the earlier row of that name.
      if (!added) {
        // Both spellings as the file writes them, so each row can be found.
        const std::string& first = names[at->second];
        const std::string alike = first == label
                                      ? " are both \"" + label + "\""
                                      : ", \"" + first + "\" and \"" + label +
                                            "\", differ only in letter case, which NEXUS does not tell apart";
        raiseAt(*t, "The names on lines " + IntToStr(rowLabels[static_cast<size_t>(at->second)]->Row) +
                        " and " + IntToStr(t->Row) + alike +
                        ": every row of the matrix needs a name of its own");
      }
      names.Add(label);
      rows.Add(row);
      rowLabels.push_back(t);
    } else {
      // A sequence that does not start on the label's line must be a single token, because the
      // token after it is read as the next label.
      const TNexusToken* first = GetToken(i, true);
      if (first->Row == labelRow) {
        while (i < semi && GetToken(i, true)->Row == labelRow) row += GetToken(i++, true)->Pattern;
      } else {
        row = first->Pattern;
        ++i;
      }
      const std::string key = UpperCase(label);
      const auto found = index.find(key);
      const int32_t known = found == index.end() ? -1 : found->second;
      if (known < 0) {
        index.emplace(key, names.Count());
        names.Add(label);
        rows.Add(row);
        rowLabels.push_back(t);
      } else {
        // A label met again continues its row: with NCHAR=8, ACGT and later TTTT under the same
        // label give ACGTTTTT. A repeated name is thus not refused here, but shows in the length
        // check once the row grows past NCHAR.
        rows[known] += row;
      }
    }
    ++rowCount;
  }
  if (labels != rowCount)
    raiseAt(*lastLabel,
            "malformed MATRIX command, the number of labels does not match the number of sequences");
  for (int k = 0; k < rows.Count(); ++k)
    if (static_cast<int32_t>(rows[k].size()) != FNumSites)
      raiseAt(*rowLabels[static_cast<size_t>(k)], "the sequence of " + names[k] + " has " +
                                                      IntToStr(static_cast<int>(rows[k].size())) +
                                                      " sites but NCHAR is " + IntToStr(FNumSites));
  // A declared NTAX that the matrix does not fill means a cut or miscounted file: the line is where the
  // matrix ends early or the first row beyond NTAX.
  if (NumTaxa > 0 && rows.Count() != NumTaxa)
    raiseAt(
        rows.Count() < NumTaxa ? *GetToken(semi, true) : *rowLabels[static_cast<size_t>(NumTaxa)],
        "NTAX is " + IntToStr(NumTaxa) + " but the MATRIX holds " + IntToStr(rows.Count()) + " sequences");
  // The lists are filled only after the checks, so a matrix that fails leaves TaxonNames and
  // Sequences as they were. NumTaxa becomes the number of rows found, also when NTAX was not
  // given.
  TaxonNames = names;
  Sequences = rows;
  NumTaxa = rows.Count();
}

TStringList TCharactersBlock::GetInfo() const {
  TStringList list = TNexusBlock::GetInfo();
  auto line = [&](const std::string& key, const std::string& value) {
    list.Add(Format("%-40s = %s", key, value));
  };
  line("FContainsCodingNuc", BoolToStr(FContainsCodingNuc, true));
  line("FDataType", TokenCodeToString(FDataType));
  line("FGapSymbol", std::string(1, FGapSymbol));
  line("FIdenticalSymbol", std::string(1, FIdenticalSymbol));
  line("FIsInterleaved", BoolToStr(FIsInterleaved, true));
  line("FMissingSymbol", std::string(1, FMissingSymbol));
  line("FNumSites", IntToStr(FNumSites));
  line("FHasNewTaxa", BoolToStr(FHasNewTaxa, true));
  for (int i = 0; i < TaxonNames.Count(); ++i) list.Add(Format("%-40s %s", TaxonNames[i], Sequences[i]));
  return list;
}

std::unique_ptr<TStringList> TCharactersBlock::ToKestText(const std::string& sourceName) {
  auto lines = std::make_unique<TStringList>();
  lines->Add("#kest");
  lines->Add(Format("!TITLE %s;", Title));
  lines->Add("");
  lines->Add(Format("!FORMAT DataType=%s Indel=%s Identical=%s Missing=%s;", TokenCodeToString(FDataType),
                    std::string(1, FGapSymbol), std::string(1, FIdenticalSymbol),
                    std::string(1, FMissingSymbol)));
  lines->Add(
      Format("!DESCRIPTION - Converted from %s NEXUS file;", ChangeFileExt(ExtractFileName(sourceName), "")));
  // Both bounds count: after a failed matrix NumTaxa may hold the declared NTAX while Sequences is
  // empty. Identical symbols are written unexpanded, as the !FORMAT line declares them.
  for (int i = 0; i < NumTaxa && i < Sequences.Count(); ++i) {
    lines->Add("");
    lines->Add("#" + NativeTaxonToken(TaxonNames[i]));
    WrapSequenceLines(Sequences[i], *lines);
  }
  return lines;
}

TNexusAlignmentConverter::TNexusAlignmentConverter() : NexusFile(std::make_unique<TNexusFile>(false)) {}

bool TNexusAlignmentConverter::ConvertText(const std::string& fileName, const std::string& text,
                                           TStringList& lines) {
  NexusFile->SetText(text);
  return Convert(fileName, lines);
}

// lines is replaced only on success. A false return adds one entry to Messages, which is not
// cleared between calls.
bool TNexusAlignmentConverter::Convert(const std::string& fileName, TStringList& lines) {
  NexusFile->SetFileName(fileName);
  if (!NexusFile->Parse()) {
    Messages.Add(NexusFile->ErrorText());
    return false;
  }
  const int32_t n = NexusFile->CharactersBlockCount();
  if (n == 0) {
    Messages.Add("alignment data not found in NEXUS file");
    return false;
  }
  if (n > 1) {
    Messages.Add(
        Format("multiple sequence data blocks are not supported but %d CHARACTER/DATA blocks were found", n));
    return false;
  }
  lines = *NexusFile->GetCharactersBlock(0)->ToKestText(fileName);
  return true;
}

}  // namespace kest
