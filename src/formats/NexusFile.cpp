/*
 * Splits a NEXUS file into tokens, cuts the stream into BEGIN ... END; blocks and has the blocks
 * check themselves. The tokenizer wrapper gives a token its NEXUS type, which Parse uses to follow
 * comments and block limits. ProcessBlock hands a finished run of tokens to a new block, which
 * then owns them, and lists the block by kind. The blocks interpret their tokens only in the final
 * Validate, so their data are ready once Parse has returned true.
 */
#include "formats/NexusFile.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/StringList.h"
#include "formats/NexusBlock.h"
#include "formats/NexusCharactersBlock.h"

namespace kest {

namespace {

struct TKeyword {
  const char* Text;
  TNexusTokenType Type;
};

// In the order they are tried.
constexpr TKeyword kKeywords[] = {{"BEGIN", ntBlockBegin},
                                  {"END", ntBlockEnd},
                                  {"NEXUS", ntNexus},
                                  {"TAXA", ntTaxa},
                                  {"TITLE", ntTitle},
                                  {"DIMENSIONS", ntDimensions},
                                  {"NTAX", ntNtax},
                                  {"TAXLABEL", ntTaxLabel},
                                  {"TAXLABELS", ntTaxLabels},
                                  {"DATA", ntData},
                                  {"CHARACTERS", ntCharacters},
                                  {"LINK", ntLink},
                                  {"FORMAT", ntFormat},
                                  {"DATATYPE", ntDataType},
                                  {"SYMBOLS", ntSymbols},
                                  {"MISSING", ntMissing},
                                  {"GAP", ntGap},
                                  {"NCHAR", ntNchar},
                                  {"MATRIX", ntMatrix},
                                  {"TRANSLATE", ntTranslate},
                                  {"TREE", ntTree},
                                  {"TREES", ntTrees}};

// Indexed by the value of TNexusTokenType, so the order and length must follow that enumeration up
// to ntUnknown.
const char* const kTypeNames[] = {
    "block-begin", "block-end",  "format",  "string",    "integer",  "double",        "semicolon",
    "blockname",   "command",    "command", "command",   "command",  "blockname",     "blockname",
    "command",     "command",    "command", "command",   "command",  "command",       "command",
    "command",     "command",    "command", "blockname", "command",  "comment-begin", "comment-end",
    "equals",      "whitespace", "comma",   "snglquote", "dblquote", "unknown"};

// These end a word even without blanks: NCHAR=12; gives NCHAR, =, 12 and ;. The characters -, .
// and ? are not among them, so a row like AC-G?T is not split at its symbols.
TDelimiterSet NexusDelimiters() {
  return MakeDelimiterSet(std::string("\t\n\r \"',;=[]"));
}

}  // namespace

// The base type settles numbers and delimiters; only btString words are compared with the keyword
// table, and as a whole, so TREE does not match TREES.
void TNexusToken::ClassifyNexusType(bool caseSensitive) {
  switch (BaseType) {
    case btInteger:
      NexusType = ntInteger;
      return;
    case btReal:
      NexusType = ntDouble;
      return;
    case btUnknown:
      NexusType = ntUnknown;
      return;
    case btDelimiter: {
      const char c = Pattern.empty() ? ' ' : Pattern[0];
      switch (c) {
        case ';':
          NexusType = ntSemicolon;
          break;
        case '=':
          NexusType = ntEquals;
          break;
        case ',':
          NexusType = ntComma;
          break;
        case '"':
          NexusType = ntDoubleQuote;
          break;
        case '\'':
          NexusType = ntSingleQuote;
          break;
        case '[':
          NexusType = ntCommentBegin;
          break;
        case ']':
          NexusType = ntCommentEnd;
          break;
        default:
          NexusType = ntWhitespace;
          break;
      }
      return;
    }
    case btString:
      for (const TKeyword& k : kKeywords)
        if (caseSensitive ? Pattern == k.Text : SameText(Pattern, k.Text)) {
          NexusType = k.Type;
          return;
        }
      NexusType = ntString;
      return;
  }
}

// Tests ranges of the enumeration, so adding or moving a value in TNexusTokenType can change which
// words are upper-cased.
bool TNexusToken::IsKeyword() const {
  return NexusType <= ntNexus || (NexusType >= ntTaxa && NexusType <= ntTaxLabel);
}

void TNexusToken::UpperCaseKeyword() {
  if (IsKeyword()) Pattern = UpperCase(Pattern);
}

std::string TNexusToken::NexusTypeName() const {
  const int t = static_cast<int>(NexusType);
  return t >= 0 && t <= ntUnknown ? kTypeNames[t] : "unknown";
}

std::string TNexusToken::ToString() const {
  return Format("Row: %-7d Col: %-7d BaseType: %-15s NexusType: %-15s Pattern: %s", Row, Column,
                BaseTypeName(), NexusTypeName(), Pattern);
}

TNexusTokenizer::TNexusTokenizer(const std::string& fileName, bool caseSensitive)
    : CaseSensitive(caseSensitive), FTokenizer(fileName, NexusDelimiters()) {}

TNexusTokenizer::TNexusTokenizer(const std::string& fileName, const std::string& text, bool caseSensitive)
    : CaseSensitive(caseSensitive), FTokenizer(fileName, text, NexusDelimiters()) {}

void TNexusTokenizer::NextToken(TNexusToken& token) {
  FTokenizer.NextToken(token);
  // Must be saved before the upper-casing below, since matrix labels are taken from Original. The
  // upper-cased Pattern is what lets blocks compare with plain text such as "CHARACTERS".
  token.Original = token.Pattern;
  token.ClassifyNexusType(CaseSensitive);
  if (!CaseSensitive) token.UpperCaseKeyword();
}

TNexusFile::TNexusFile(bool caseSensitive)
    : CaseSensitive(caseSensitive), FFactory(std::make_unique<TNexusBlockFactory>()) {}

// Defined here, where TNexusBlock is a complete type, because destroying the owned blocks needs
// its destructor.
TNexusFile::~TNexusFile() = default;

// ActivateNexusData passes this as the deleter when the sequence data takes over the file.
void FreeNexusFile(TNexusFile* file) {
  delete file;
}

TCharactersBlock* TNexusFile::GetCharactersBlock(int32_t index) const {
  if (index < 0 || index >= CharactersBlockCount()) return nullptr;
  return CharactersBlocks[static_cast<size_t>(index)];
}

std::string TNexusFile::ErrorText() const {
  return ReadErrorText(FFileName, 0, Format("Line %d, Column %d - %s", ErrorLine, ErrorColumn, ErrorMessage));
}

void TNexusFile::SetError(const TNexusToken& token, const std::string& message) {
  ErrorLine = token.Row;
  ErrorColumn = token.Column;
  ErrorMessage = message;
}

// run gathers the tokens of the block being read, and depth counts the open "[". Comment tokens
// inside a block stay in run, as the block strips them itself; those outside go to CommentTokens.
// An exception from ProcessBlock passes through to the caller.
bool TNexusFile::Parse() {
  TNexusTokenOwners run;
  FTokenizer = FHasText ? std::make_unique<TNexusTokenizer>(FFileName, FText, CaseSensitive)
                        : std::make_unique<TNexusTokenizer>(FFileName, CaseSensitive);
  TNexusToken first;
  FTokenizer->NextToken(first);
  if (first.Pattern != "#NEXUS") {
    SetError(first, "Nexus files must begin with the #NEXUS command");
    return false;
  }
  int depth = 0;
  bool inBlock = false;
  bool error = false;
  while (FTokenizer->HasMore() && !error) {
    auto token = std::make_unique<TNexusToken>();
    FTokenizer->NextToken(*token);
    // The tokenizer's last call may give an empty text token: nothing.
    if (token->Pattern.empty() && token->BaseType != btDelimiter) continue;
    if (token->NexusType == ntCommentBegin) ++depth;
    if (token->NexusType == ntCommentEnd) --depth;
    if (depth <= 0 && token->NexusType == ntBlockBegin) inBlock = true;
    // END inside a comment does not count. With a "[" left open, the block therefore runs to the
    // end of the file and is reported below as cut short.
    const bool isEnd = depth <= 0 && token->NexusType == ntBlockEnd;
    // token is moved into run next, but the object itself stays in place, so this pointer still
    // serves the message below.
    TNexusToken* endToken = token.get();
    // Stray words between blocks go into run too: foo BEGIN TAXA; END; puts foo in front, and
    // ProcessBlock raises because the first token is not BEGIN.
    if (inBlock || (depth <= 0 && token->NexusType != ntCommentEnd))
      run.push_back(std::move(token));
    else
      CommentTokens.push_back(std::move(token));
    if (!isEnd) continue;
    // The semicolon must be the very next token after END; even a comment between them is an
    // error.
    auto next = std::make_unique<TNexusToken>();
    if (FTokenizer->HasMore()) FTokenizer->NextToken(*next);
    if (next->Pattern.empty() && next->BaseType != btDelimiter) {
      SetError(*endToken, "missing semicolon after block END command. Line " + IntToStr(endToken->Row));
      error = true;
      break;
    }
    if (next->NexusType != ntSemicolon) {
      SetError(*next, "missing semicolon after block END command. Line " + IntToStr(next->Row));
      error = true;
    }
    run.push_back(std::move(next));
    ProcessBlock(run);
    run.clear();
    inBlock = false;
  }
  if (error) return false;
  // A file cut short inside a block is damaged, not a file without that block.
  if (inBlock && !run.empty()) {
    const TNexusToken& last = *run.back();
    SetError(last, "the file ends inside the block begun at line " + IntToStr(run.front()->Row) +
                       ", before its END; (the last text read is at line " + IntToStr(last.Row) + ")");
    return false;
  }
  return Validate();
}

// The block name is read from run[1] before AddTokens empties the run. Blocks owns the new block,
// and the lists by kind hold plain pointers to it. A block still without a title gets one numbered
// by its place in its list, such as "Trees Block - 2"; DATA and CHARACTERS blocks share one list
// and so one count.
void TNexusFile::ProcessBlock(TNexusTokenOwners& run) {
  if (run.size() < 4) throw EKestError("Error parsing Nexus file. Thought we found a block but were wrong");
  const TNexusToken& head = *run[0];
  if (head.NexusType != ntBlockBegin)
    throw EKestError("Error parsing Nexus file. Expected BEGIN command but got '" + head.Pattern + "'" +
                     " at line " + IntToStr(head.Row) + " column " + IntToStr(head.Column));
  const TNexusBlockKind kind = TNexusBlockFactory::KindOfName(UpperCase(run[1]->Pattern));
  std::unique_ptr<TNexusBlock> block = FFactory->CreateBlock(kind);
  block->AddTokens(run);
  TNexusBlock* b = block.get();
  Blocks.push_back(std::move(block));
  switch (kind) {
    case nbTaxa:
      TaxaBlocks.push_back(b);
      if (b->Title.empty()) b->SetTitle("Taxa Block - " + IntToStr(static_cast<int>(TaxaBlocks.size())));
      break;
    case nbData:
    case nbCharacters:
      // The cast is unchecked: for both kinds the factory must create a TCharactersBlock or a
      // class derived from it.
      CharactersBlocks.push_back(static_cast<TCharactersBlock*>(b));
      if (ActiveCharactersIndex < 0) ActiveCharactersIndex = 0;
      if (b->Title.empty())
        b->SetTitle(std::string(kind == nbData ? "Data Block - " : "Characters Block - ") +
                    IntToStr(static_cast<int>(CharactersBlocks.size())));
      break;
    case nbTrees:
      TreesBlocks.push_back(b);
      if (ActiveTreesIndex < 0) ActiveTreesIndex = 0;
      if (b->Title.empty()) b->SetTitle("Trees Block - " + IntToStr(static_cast<int>(TreesBlocks.size())));
      break;
    default:
      break;
  }
}

bool TNexusFile::Validate() {
  TStringList messages;
  bool valid = true;
  // Runs from last to first and goes on after a failure, so the position kept is that of the first
  // failing block in the file: if the first and third fail, ErrorLine is the first one's, while
  // the messages list the third before it. A file without blocks passes, which is why callers
  // check the block count themselves.
  for (size_t i = Blocks.size(); i-- > 0;) {
    TNexusBlock& b = *Blocks[i];
    if (b.Validate()) continue;
    valid = false;
    messages.Add(b.ErrorMessage);
    ErrorLine = b.ErrorRow;
    ErrorColumn = b.ErrorColumn;
  }
  if (valid) return true;
  std::string text;
  for (const std::string& m : messages) text += m + "\n";
  ErrorMessage = text;
  return false;
}

}  // namespace kest
