/*
 * Turns the tokens of a NEXUS block into checked content such as a title, taxon labels, a
 * translate table or a Newick string. A block owns its tokens, and StripComments derives from them
 * a second list of plain pointers without comments, on which the parsing works. Tokens are
 * therefore added first and Validate called next, before content is looked up. The taxa and tree
 * blocks extend the base Validate and gather problems in ErrorMessage, while broken comments
 * raise. The factory maps a block name to a kind and a kind to a class.
 */
#include "formats/NexusBlock.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "formats/NexusCharactersBlock.h"

namespace kest {

namespace {

const char* const kKindNames[] = {"TaxaBlock",  "DataBlock",      "CharactersBlock",  "TreesBlock",
                                  "NotesBlock", "UnalignedBlock", "AssumptionsBlock", "CodonsBlock",
                                  "SetsBlock",  "DistancesBlock", "PrivateBlock"};

std::string InfoLine(const std::string& key, const std::string& value) {
  return Format("%-40s = %s", key, value);
}

}  // namespace

std::string TNexusBlock::KindName() const {
  const int k = static_cast<int>(Kind);
  if (k < 0 || k > nbPrivate || k == nbData) return "UnknownBlock";
  return kKindNames[k];
}

// Takes over the tokens in run and empties it, since moving leaves null pointers behind.
// CleanTokens lacks the new tokens until StripComments runs again.
void TNexusBlock::AddTokens(TNexusTokenOwners& run) {
  for (auto& t : run) Tokens.push_back(std::move(t));
  run.clear();
}

int32_t TNexusBlock::TokenCount(bool clean) const {
  return static_cast<int32_t>(clean ? CleanTokens.size() : Tokens.size());
}

// An index out of range gives null, which lets callers look ahead without testing bounds first.
// The pointer is borrowed; Tokens keeps ownership.
TNexusToken* TNexusBlock::GetToken(int32_t index, bool clean) const {
  if (index < 0 || index >= TokenCount(clean)) return nullptr;
  return clean ? CleanTokens[static_cast<size_t>(index)] : Tokens[static_cast<size_t>(index)].get();
}

bool TNexusBlock::HasToken(const std::string& text, bool clean) const {
  int32_t index = -1;
  return FindToken(text, clean, index);
}

bool TNexusBlock::FindToken(const std::string& text, bool clean, int32_t& index) const {
  index = FindNextToken(-1, text, clean);
  return index >= 0;
}

int32_t TNexusBlock::FindDimensions(int32_t& dim) {
  if (!FindToken("DIMENSIONS", true, dim)) throw EKestError("missing required DIMENSIONS command");
  const int32_t semi = FindNextToken(dim, ";", true);
  if (semi < 0)
    RaiseTokenError(*GetToken(dim, true), "invalid DIMENSIONS command, did not find a terminating semicolon");
  return semi;
}

// The search begins after start, so -1 covers the whole list and passing the last hit finds the
// next one. Words inside quoted labels match too; FindCommandEnd is the search that steps over
// them.
int32_t TNexusBlock::FindNextToken(int32_t start, const std::string& text, bool clean) const {
  for (int32_t i = start + 1; i < TokenCount(clean); ++i)
    if (GetToken(i, clean)->Pattern == text) return i;
  return -1;
}

std::string TNexusBlock::CleanText(int32_t index) const {
  const TNexusToken* t = GetToken(index, true);
  return t ? t->Pattern : std::string();
}

// Rebuilds the text as written, enclosing quotes included. Gaps come back from the columns: with
// column at 15 and the next token starting at 17, two spaces are added. Columns compare only
// within one row, hence the check that both ends share it.
std::string TNexusBlock::JoinQuotedTokens(int32_t first, int32_t last, bool clean) {
  const TNexusToken* a = GetToken(first, clean);
  const TNexusToken* z = GetToken(last, true);
  if (!a || !z) throw EKestError("malformed quoted label");
  if (a->Row != z->Row) RaiseTokenError(*a, "quoted lables may not be split over multiple lines");
  std::string text = a->Original;
  int32_t column = a->EndColumn();
  for (int32_t i = first + 1; i <= last; ++i) {
    const TNexusToken* t = i == last ? z : GetToken(i, clean);
    if (!t) break;
    if (t->Column > column) text += std::string(static_cast<size_t>(t->Column - column), ' ');
    text += t->Original;
    column = t->EndColumn();
  }
  return text;
}

// Two quotes in adjacent columns of a row stand for one quote character, so the pair is skipped.
// With the tokens ' O ' ' Brien ' at 0 to 5 and open at 0, the quote at 2 touches the one at 3,
// the search resumes after 3 and returns 5. An unclosed label gives -1.
int32_t TNexusBlock::FindClosingQuote(int32_t open) const {
  const int32_t n = TokenCount(true);
  for (int32_t i = FindNextToken(open, "'", true); i >= 0; i = FindNextToken(i, "'", true)) {
    const TNexusToken* t = GetToken(i, true);
    const TNexusToken* next = i + 1 < n ? GetToken(i + 1, true) : nullptr;
    if (!next || next->NexusType != ntSingleQuote || next->Row != t->Row || next->Column != t->Column + 1)
      return i;
    ++i;  // a doubled quote
  }
  return -1;
}

// Steps over quoted labels, so a semicolon inside one does not end the command. After a label k
// rests on its closing quote and the loop goes on from there. An unclosed label gives -1, like a
// missing semicolon.
int32_t TNexusBlock::FindCommandEnd(int32_t start) const {
  for (int32_t k = start + 1; k < TokenCount(true); ++k) {
    const TNexusToken* t = GetToken(k, true);
    if (t->NexusType == ntSingleQuote) {
      k = FindClosingQuote(k);
      if (k < 0) return -1;
    } else if (t->Pattern == ";") {
      return k;
    }
  }
  return -1;
}

// Drops the enclosing quotes and reduces each doubled quote to one: 'O''Brien' becomes O'Brien.
// After copying a quote the loop skips the next character, the second of the pair, so close must
// come from FindClosingQuote.
std::string TNexusBlock::QuotedWord(int32_t open, int32_t close) {
  const std::string joined = JoinQuotedTokens(open, close, true);
  std::string word;
  for (size_t k = 1; k + 1 < joined.size(); ++k) {
    word += joined[k];
    if (joined[k] == '\'') ++k;
  }
  return word;
}

// Stores the position before throwing, so that it can be read from the block afterwards. It does
// not return, and callers rely on that when they go on to use a checked value.
void TNexusBlock::RaiseTokenError(const TNexusToken& token, const std::string& message) {
  ErrorRow = token.Row;
  ErrorColumn = token.Column;
  throw EKestError(message + "(row: " + IntToStr(token.Row) + ", column: " + IntToStr(token.Column) + ")");
}

void TNexusBlock::AppendError(const std::string& message) {
  ErrorMessage += "\r\n" + message;
}

// Rebuilds CleanTokens as borrowed pointers into Tokens. Brackets mark comments only outside
// quotes; inside them they stay as label text. A doubled quote closes and reopens the quoted
// state, so the text after the pair still counts as quoted.
void TNexusBlock::StripComments() {
  CleanTokens.clear();
  enum { sNormal, sComment, sQuoted } state = sNormal;
  for (auto& owned : Tokens) {
    TNexusToken* t = owned.get();
    switch (state) {
      case sNormal:
        if (t->NexusType == ntCommentBegin) {
          state = sComment;
        } else if (t->NexusType == ntCommentEnd) {
          throw EKestError(
              "Nexus format error. Found comment end character \"]\" outside of a comment at row: " +
              IntToStr(t->Row) + " col: " + IntToStr(t->Column));
        } else {
          if (t->NexusType == ntSingleQuote) state = sQuoted;
          CleanTokens.push_back(t);
        }
        break;
      case sComment:
        if (t->NexusType == ntCommentBegin)
          throw EKestError(
              "Nexus format error. Found comment begin character \"[\" inside of a comment at row: " +
              IntToStr(t->Row) + " col: " + IntToStr(t->Column) + ". Nested comments are not allowed");
        if (t->NexusType == ntCommentEnd) state = sNormal;
        break;
      case sQuoted:
        CleanTokens.push_back(t);
        if (t->NexusType == ntSingleQuote) state = sNormal;
        break;
    }
  }
}

// Derived blocks call this first because their own checks read the clean list it rebuilds. A
// missing BEGIN, END or final semicolon is noted in ErrorMessage and gives false, whereas a stray
// or nested comment bracket raises out of StripComments.
bool TNexusBlock::Validate() {
  ErrorMessage.clear();
  if (Tokens.size() <= 5) {
    ErrorMessage = "Nexus blocks require at least 8 tokens";
    return false;
  }
  StripComments();
  int32_t index = -1;
  if (FindToken("TITLE", true, index) && index + 1 < TokenCount(true)) {
    const TNexusToken* next = GetToken(index + 1, true);
    if (next->NexusType == ntSingleQuote) {
      const int32_t close = FindNextToken(index + 1, "'", true);
      if (close < 0) RaiseTokenError(*next, "failed to parse TITLE command");
      SetTitle(JoinQuotedTokens(index + 1, close, true));
    } else {
      SetTitle(next->Pattern);
    }
  }
  if (FindToken("LINK", true, index) && index + 3 < TokenCount(true))
    SetLink(CleanText(index + 1) + CleanText(index + 2) + CleanText(index + 3));
  const int32_t n = TokenCount(true);
  if (CleanText(0) != "BEGIN") ErrorMessage = "missing block BEGIN command";
  if (CleanText(n - 1) != ";") ErrorMessage += "\r\nmissing end semicolon";
  if (CleanText(n - 2) != "END") ErrorMessage += "\r\nmissing END commmand";
  ErrorMessage = Trim(ErrorMessage);
  return ErrorMessage.empty();
}

TStringList TNexusBlock::GetDump() const {
  TStringList list;
  list.Add("*** BEGIN-BLOCK - " + KindName());
  for (const auto& t : Tokens) list.Add(t->ToString());
  list.Add("*** END-BLOCK - " + KindName());
  return list;
}

TStringList TNexusBlock::GetInfo() const {
  TStringList list;
  list.Add("");
  list.Add("--------- BEGIN NEW BLOCK ----------");
  list.Add(InfoLine("TITLE", Title));
  list.Add(InfoLine("LINK", Link));
  return list;
}

// TAXA: problems are recorded but never make the file invalid; the taxa of the data are the matrix's.
bool TTaxaBlock::Validate() {
  const bool base = TNexusBlock::Validate();
  if (Tokens.size() <= 4) {
    ErrorMessage = "Taxa block requires at least 5 tokens";
    return base;
  }
  if (CleanText(1) != "TAXA") AppendError("missing TAXA command");
  if (CleanText(2) != ";") AppendError("missing semicolon");
  if (!HasToken("TAXLABELS", true)) AppendError("missing TAXLABELS command");
  if (!HasToken("DIMENSIONS", true)) AppendError("missing DIMENSIONS command");
  if (!HasToken("NTAX", true)) AppendError("missing NTAX command");
  // The dimensions come first because ReadTaxLabels compares its count with NumTaxa. An exception
  // from either becomes one more line in ErrorMessage and does not change the result.
  try {
    ReadDimensions();
    ReadTaxLabels();
  } catch (const std::exception& e) {
    AppendError(e.what());
  }
  ErrorMessage = Trim(ErrorMessage);
  return true;
}

// Expects NTAX, an equals sign and an integer as three successive tokens and passes over other
// words in the command. If NTAX occurs twice, the later value stands.
void TTaxaBlock::ReadDimensions() {
  int32_t dim = -1;
  const int32_t semi = FindDimensions(dim);
  for (int32_t i = dim + 1; i < semi; ++i) {
    if (CleanText(i) != "NTAX") continue;
    const TNexusToken* ntax = GetToken(i, true);
    if (i + 2 >= TokenCount(true)) RaiseTokenError(*ntax, "failed to parse the NTAX command");
    const TNexusToken* eq = GetToken(i + 1, true);
    if (eq->Pattern != "=")
      RaiseTokenError(*eq, "expected an \"=\" character but found \"" + eq->Pattern + "\"");
    const TNexusToken* value = GetToken(i + 2, true);
    int v = 0;
    if (!TryStrToInt(value->Pattern, v))
      RaiseTokenError(*value, "Expected an integer value but found \"" + value->Pattern + "\"");
    NumTaxa = v;
  }
  if (NumTaxa < 1) throw EKestError("failed to parse the required NTAX command");
}

// ReadLabel moves i past each label, which carries the loop to the semicolon. The number of labels
// must equal NumTaxa: 3 labels with NTAX = 4 raise.
void TTaxaBlock::ReadTaxLabels() {
  int32_t start = -1;
  if (!FindToken("TAXLABELS", true, start)) throw EKestError("missing required TAXLABELS command");
  const int32_t semi = FindCommandEnd(start);
  if (semi < 0)
    RaiseTokenError(*GetToken(start, true),
                    "invalid TAXLABELS command, did not find a terminating semicolon");
  TaxonLabels.Clear();
  int32_t i = start + 1;
  while (i < semi) TaxonLabels.Add(ReadLabel(i));
  if (TaxonLabels.Count() != NumTaxa) throw EKestError("failed to parse the NTAX command");
}

// Leaves index on the token after the label. A plain word comes from Pattern, a quoted label from
// the text as written, without its quotes.
std::string TTaxaBlock::ReadLabel(int32_t& index) {
  const TNexusToken* t = GetToken(index, true);
  if (!t) throw EKestError("failed to parse the NTAX command");
  if (t->NexusType != ntSingleQuote) {
    ++index;
    return t->Pattern;
  }
  const int32_t close = FindClosingQuote(index);
  if (close < 0) RaiseTokenError(*t, "malformed quoted label");
  const std::string label = QuotedWord(index, close);
  index = close + 1;
  return label;
}

bool TTreeBlock::Validate() {
  const bool base = TNexusBlock::Validate();
  if (Tokens.size() <= 7) {
    ErrorMessage = "Tree block requires at least 8 tokens";
    return base;
  }
  if (CleanText(1) != "TREES") AppendError("missing TREES command");
  if (CleanText(2) != ";") AppendError("missing semicolon");
  if (!HasToken("TREE", true)) AppendError("missing TREE command");
  ErrorMessage = Trim(ErrorMessage);
  // Unlike in the taxa block, an exception here makes the block invalid; a block without TRANSLATE
  // passes with HasTranslation false.
  try {
    HasTranslation = ParseTranslate();
  } catch (const std::exception& e) {
    AppendError(e.what());
  }
  ErrorMessage = Trim(ErrorMessage);
  return ErrorMessage.empty();
}

// Stores each pair as key=value. For TRANSLATE 1 Homo , 2 Pan ; with TRANSLATE at 0, semi is 6;
// the first round leaves i at 4, the second at 7, and the list holds 1=Homo and 2=Pan.
bool TTreeBlock::ParseTranslate() {
  int32_t start = -1;
  if (!FindToken("TRANSLATE", true, start)) return false;
  if (!Translations) Translations = std::make_unique<TStringList>();
  Translations->Clear();
  const int32_t semi = FindCommandEnd(start);
  if (semi < 0)
    throw EKestError("Expected a semicolon to terminate the TRANSLATE command but it was not found");
  // Reads one key or value and leaves i on its last token, so that the caller's ++i steps past it.
  // Quoted items keep their quotes.
  auto readItem = [&](int32_t& i, const TNexusToken& keyToken) {
    const TNexusToken* t = GetToken(i, true);
    if (!t) RaiseTokenError(keyToken, "malformed label in TRANSLATE command");
    if (t->NexusType != ntSingleQuote) return t->Pattern;
    // A doubled quote inside the label (O''Brien) does not end it.
    const int32_t close = FindClosingQuote(i);
    if (close < 0 || close >= semi) RaiseTokenError(keyToken, "malformed label in TRANSLATE command");
    const std::string text = JoinQuotedTokens(i, close, true);
    i = close;
    return text;
  };
  int32_t i = start + 1;
  while (i < semi) {
    const TNexusToken& keyToken = *GetToken(i, true);
    const std::string key = readItem(i, keyToken);
    ++i;
    const std::string value = readItem(i, keyToken);
    ++i;
    const TNexusToken* sep = GetToken(i, true);
    if (sep && sep->Pattern != "," && i != semi)
      throw EKestError("Expected a comma but found \"" + sep->Pattern +
                       "\" when parsing the TRANSLATE statement- row: " + IntToStr(sep->Row) +
                       " column: " + IntToStr(sep->Column));
    Translations->Add(key + "=" + value);
    ++i;
  }
  // After a normal last pair i is semi + 1, and after a comma before the semicolon it is semi. A
  // key without a value takes the semicolon as its value, which pushes i further.
  if (i > semi + 1)
    throw EKestError(
        "Expected label/taxon pairs in the TRANSLATE command but an odd number of tokens were found");
  return true;
}

int32_t TTreeBlock::NumTrees() const {
  int32_t n = 0;
  for (const TNexusToken* t : CleanTokens) n += t->Pattern == "TREE";
  return n;
}

// index counts TREE tokens from 0, so 1 selects the second tree. Validate runs on every call, and
// a recorded error gives false. The result runs from after the equals sign through the semicolon,
// with no spaces put between tokens; quoted labels are copied whole, so a semicolon in one does
// not end the tree.
bool TTreeBlock::GetNewickString(int32_t index, std::string& newick) {
  if (!Validate()) return false;
  int32_t seen = -1;
  int32_t i = 0;
  for (; i < TokenCount(true); ++i)
    if (CleanText(i) == "TREE" && ++seen == index) break;
  if (seen != index) return false;
  i = FindNextToken(i, "=", true);
  if (i < 0) return false;
  std::string text;
  for (++i; i < TokenCount(true); ++i) {
    const TNexusToken* t = GetToken(i, true);
    if (t->NexusType == ntSingleQuote) {
      const int32_t close = FindClosingQuote(i);
      if (close < 0) throw EKestError("malformed quoted label in Newick string of NEXUS file");
      text += JoinQuotedTokens(i, close, true);
      i = close;
      continue;
    }
    text += t->Pattern;
    if (t->Pattern == ";") break;
  }
  newick = Trim(text);
  return !newick.empty();
}

std::unique_ptr<TStringList> TTreeBlock::GetTokenListing() const {
  auto list = std::make_unique<TStringList>();
  for (const auto& t : Tokens) list->Add(t->ToString());
  return list;
}

TStringList TTreeBlock::GetInfo() const {
  TStringList list = TNexusBlock::GetInfo();
  list.Add(InfoLine("HAS_TRANSLATION", HasTranslation ? "True" : "False"));
  list.Add(InfoLine("NUM_TREES", IntToStr(NumTrees())));
  if (Translations)
    for (int i = 0; i < Translations->Count(); ++i) list.Add(InfoLine(IntToStr(i + 1), (*Translations)[i]));
  return list;
}

// The comparison is exact. A name outside the table becomes nbPrivate, for which CreateBlock makes
// a TUnreadBlock instead of raising.
TNexusBlockKind TNexusBlockFactory::KindOfName(const std::string& name) {
  static const std::pair<const char*, TNexusBlockKind> names[] = {
      {"TAXA", nbTaxa},   {"DATA", nbData},           {"CHARACTERS", nbCharacters},   {"TREES", nbTrees},
      {"NOTES", nbNotes}, {"UNALIGNED", nbUnaligned}, {"ASSUMPTIONS", nbAssumptions}, {"CODONS", nbCodons},
      {"SETS", nbSets},   {"DISTANCES", nbDistances}};
  for (const auto& [text, kind] : names)
    if (name == text) return kind;
  return nbPrivate;
}

// Takes a plain int, so a value outside the listed kinds can arrive, and it raises. The kinds that
// share TUnreadBlock are told apart by the constructor argument.
std::unique_ptr<TNexusBlock> TNexusBlockFactory::CreateBlock(int kind) const {
  switch (kind) {
    case nbTaxa:
      return std::make_unique<TTaxaBlock>();
    case nbData:
      return std::make_unique<TDataBlock>();
    case nbCharacters:
      return std::make_unique<TCharactersBlock>();
    case nbTrees:
      return std::make_unique<TTreeBlock>();
    case nbNotes:
    case nbUnaligned:
    case nbAssumptions:
    case nbCodons:
    case nbSets:
    case nbDistances:
    case nbPrivate:
      return std::make_unique<TUnreadBlock>(static_cast<TNexusBlockKind>(kind));
    default:
      throw EKestError("Unknown Nexus command block type");
  }
}

}  // namespace kest
