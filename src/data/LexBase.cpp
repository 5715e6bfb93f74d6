/*
 * Cuts a text file into tokens and reads key=value assignments by looking words up in keyword
 * lists. OpenFile attaches the stream and StartReading loads the first block; from then on the
 * reading methods refill the buffer themselves. A full block is cut at a line end, so a token from
 * NextToken lies whole in the buffer. TokenStart and FResume bound that token, and TokenString
 * copies it from there, so its text must be taken before the next token is read.
 */
#include "data/LexBase.h"

#include <cstring>

#include "core/PascalRtl.h"
#include "core/ReadErrors.h"

namespace kest {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A token that starts with a letter runs on over these characters: "Homo_sapiens(2)" is one token,
// while a blank, "=", "#" or ";" ends it.
bool IsSymbolChar(char c) {
  return IsDigit(c) || IsLetter(c) || c == '(' || c == ')' || c == '-' || c == '.' || c == '_' || c == '{' ||
         c == '}';
}

bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

}  // namespace

ELexParseError::ELexParseError(const std::string& message, int32_t line, const std::string& fileName)
    : EKestError(ReadErrorText(
          fileName, 0, Format("%s: %s - Line %d", "Error while parsing data or file", message, line))),
      FDetail(message),
      FLine(line) {}

TLexBase::TLexBase() : FBuffer(std::make_unique<std::array<char, kBufferSize + 1>>()) {
  SetEmpty();
}

TLexBase::~TLexBase() = default;

void TLexBase::SetEmpty() {
  FDataEnd = FUsableEnd = FResume = FPos = TokenStart = 0;
  (*FBuffer)[0] = '\0';
  SavedChar = '\0';
  LineNo = 1;
}

void TLexBase::OpenFile(const std::string& fileName) {
  FileName = fileName;
  auto stream = std::make_unique<std::ifstream>(fileName, std::ios::binary);
  if (!*stream) throw EKestError("Unable to open file " + fileName);
  // A byte-order mark before the text is no part of it.
  char head[3] = {};
  stream->read(head, 3);
  if (stream->gcount() != 3 || std::memcmp(head, "\xEF\xBB\xBF", 3) != 0) {
    // A file shorter than three characters has put the stream into a failed state, in which seekg
    // would not move it, so the state is cleared first.
    stream->clear();
    stream->seekg(0);
  }
  FStream = std::move(stream);
  SetEmpty();
}

void TLexBase::StartReading() {
  SetEmpty();
  FillBuffer();
}

bool TLexBase::MoreToRead() const {
  if (FUsableEnd < FDataEnd) return true;
  return FStream && FStream->good() && FStream->peek() != std::char_traits<char>::eof();
}

void TLexBase::FillBuffer() {
  char* b = FBuffer->data();
  // The character hidden under the closing NUL goes back before the unread rest moves to the
  // front. With a cut at 4,000 and FPos there, 96 characters are kept and up to 4,000 new ones
  // follow.
  b[FUsableEnd] = SavedChar;
  const int32_t keep = FDataEnd - FPos;
  if (keep > 0) std::memmove(b, b + FPos, static_cast<std::size_t>(keep));
  int32_t got = 0;
  if (FStream && FStream->good()) {
    FStream->read(b + keep, kBufferSize - keep);
    got = static_cast<int32_t>(FStream->gcount());
  }
  // A NUL in the file would read as the end of the input.
  for (int32_t i = keep; i < keep + got; ++i)
    if (b[i] == '\0') b[i] = ' ';
  FDataEnd = keep + got;
  FPos = FResume = TokenStart = 0;
  FUsableEnd = FDataEnd;
  if (FDataEnd == kBufferSize) {
    // Starting one before the last character keeps b[p + 1] within the text read. A CR LF pair is
    // cut between its two characters, so that CharAfter still finds the LF in SavedChar and the
    // pair counts as one line.
    int32_t p = kBufferSize - 2;
    while (p > 0 && !IsLineEnd(b[p])) --p;
    if (p <= 0) RaiseParseError("Line Too Long");
    if (b[p] == '\r' && b[p + 1] == '\n') ++p;
    FUsableEnd = p;
  }
  SavedChar = b[FUsableEnd];
  // This NUL stops the scanning loops of NextToken at the end of the block without a test of the
  // position.
  b[FUsableEnd] = '\0';
}

char TLexBase::CharAfter(int32_t p) const {
  if (p + 1 < FUsableEnd) return (*FBuffer)[static_cast<std::size_t>(p + 1)];
  return FUsableEnd < FDataEnd ? SavedChar : '\0';
}

char TLexBase::NextChar() {
  if (FPos >= FUsableEnd) {
    if (!MoreToRead()) return '\0';
    FillBuffer();
    // After a refill the first character is returned but not taken. Advance refills beforehand and
    // so does not meet this case.
    return CurChar();
  }
  const char c = (*FBuffer)[static_cast<std::size_t>(FPos)];
  // CR LF is counted once, at its LF; a lone CR or LF counts as a line end too.
  if (c == '\n' || (c == '\r' && CharAfter(FPos) != '\n')) ++LineNo;
  ++FPos;
  return c;
}

bool TLexBase::Advance(char& c) {
  while (FPos >= FUsableEnd) {
    if (!MoreToRead()) return false;
    FillBuffer();
  }
  c = NextChar();
  return true;
}

void TLexBase::SkipBlanks() {
  while (true) {
    if (FPos >= FUsableEnd) {
      if (!MoreToRead()) return;
      FillBuffer();
      continue;
    }
    if (!IsBlank(CurChar())) return;
    NextChar();
  }
}

void TLexBase::SkipComment() {
  // NextToken has already taken the opening "[". Comments nest: "[a [b] c]" goes through depths 1,
  // 2, 1 and 0.
  int depth = 1;
  char c = '\0';
  while (depth > 0) {
    if (!Advance(c)) RaiseParseError("Comment never ended.");
    if (c == '[')
      ++depth;
    else if (c == ']')
      --depth;
  }
}

TSnTokenCode TLexBase::NextToken() {
  // One token can be handed back. TokenStart and FResume have not moved, so TokenString still
  // gives its text.
  if (PushedBack) {
    PushedBack = false;
    return Token;
  }
  FPos = FResume;
  TSnTokenCode kind = snJustChar;
  while (true) {
    SkipBlanks();
    TokenStart = FPos;
    const char c = NextChar();
    if (c == '#' || c == '=' || c == ']') {
      kind = snSymbol;
      break;
    }
    if (c == '[') {
      if (CurChar() == '!') {
        NextChar();
        kind = snCommand;
        break;
      }
      SkipComment();
      continue;
    }
    // "-5" becomes an integer, "12.5" and "-.5" floats, "12ab" a symbol, and a "-" with neither
    // digit nor point behind it a single character.
    if (IsDigit(c) || c == '-') {
      bool digits = IsDigit(c);
      bool isFloat = false;
      while (IsDigit(CurChar())) {
        ++FPos;
        digits = true;
      }
      if (CurChar() == '.' && (digits || c == '-')) {
        isFloat = true;
        ++FPos;
        while (IsDigit(CurChar())) ++FPos;
      }
      if (IsLetter(CurChar())) {
        while (IsSymbolChar(CurChar())) ++FPos;
        kind = snSymbol;
      } else if (isFloat) {
        kind = snFloat;
      } else if (digits) {
        kind = snInteger;
      } else {
        kind = snJustChar;
        JustChar = c;
      }
      break;
    }
    if (IsLetter(c)) {
      while (IsSymbolChar(CurChar())) ++FPos;
      kind = snSymbol;
      break;
    }
    // At the end of the input c is NUL and FPos has not moved, so the token text is empty;
    // AtEndOfInput recognises this pair of values.
    kind = snJustChar;
    JustChar = c;
    break;
  }
  Token = kind;
  FResume = FPos;
  return Token;
}

TSnTokenCode TLexBase::ReadDelimitedString(char delimiter) {
  FPos = FResume;
  PushedBack = false;
  const bool lineEnd = IsLineEnd(delimiter);
  // A text that runs to the line end may be empty: then only blanks within the line are skipped.
  if (lineEnd) {
    while (FPos < FUsableEnd && (CurChar() == ' ' || CurChar() == '\t')) NextChar();
  } else {
    SkipBlanks();
  }
  TokenStart = FPos;
  // The text is collected apart from the buffer, because a refill overwrites the block where it
  // began.
  FStringText.clear();
  while (true) {
    if (FPos >= FUsableEnd) {
      if (!MoreToRead()) RaiseParseError("Invalid String");
      FillBuffer();
      continue;
    }
    const char c = CurChar();
    NextChar();
    // The delimiter is taken but not stored. For CR LF the reading stops at the CR, and the LF is
    // skipped as a blank before the next token.
    if (lineEnd ? IsLineEnd(c) : c == delimiter) break;
    FStringText += c;
  }
  FResume = FPos;
  Token = snString;
  return Token;
}

std::string TLexBase::TokenString() const {
  if (Token == snString) return FStringText;
  if (FResume <= TokenStart) return std::string();
  return std::string(FBuffer->data() + TokenStart, static_cast<std::size_t>(FResume - TokenStart));
}

int32_t TLexBase::TokenInteger() const {
  return StrToInt(TokenString());
}

Extended TLexBase::TokenFloat() const {
  TFormatSettings fs;
  fs.DecimalSeparator = '.';
  return StrToFloat(TokenString(), fs);
}

bool TLexBase::TokenSymbolIs(const std::string& text) const {
  return Token == snSymbol && SameText(TokenString(), text);
}

void TLexBase::ExpectSymbol(const std::string& text) {
  if (!TokenSymbolIs(text)) RaiseParseError("Symbol Expected: " + text);
}

void TLexBase::RaiseParseError(const std::string& message) const {
  throw ELexParseError(message, LineNo, FileName);
}

// The sign of the listed number tells the two kinds apart: below 0 is an option, 0 or more a
// variable. Each call overwrites VariableNumber.
TSnTokenCode TLexBase::LookupVariable(const std::string& name) {
  const int i = Variables ? Variables->IndexOfName(name) : -1;
  if (i < 0) {
    VariableNumber = kNoVariable;
    return snSymbol;
  }
  VariableNumber = StrToInt(Trim(Variables->ValueFromIndex(i)));
  return VariableNumber < 0 ? snOption : snVariable;
}

// A missing list, an unknown word or a failing conversion gives snNoToken instead of an error;
// CheckFormatKey then refuses such a key.
TSnTokenCode TLexBase::KeywordTokenCode(const std::string& name) const {
  try {
    if (!TokenTexts) return snNoToken;
    const int i = TokenTexts->IndexOfName(LowerCase(name));
    if (i < 0) return snNoToken;
    const std::string text = Trim(TokenTexts->ValueFromIndex(i));
    return text.empty() ? snNoToken : StringToTokenCode(text);
  } catch (const std::exception&) {
    return snNoToken;
  }
}

void TLexBase::ReadAssignment(TSnTokenCode& keyCode, TSnTokenCode& valueCode, int32_t& variableNumber) {
  NextToken();
  const std::string key = LowerCase(TokenString());
  if (LookupVariable(key) != snVariable) RaiseParseError("An assignment statement needed.");
  keyCode = KeywordTokenCode(key);
  // Saved here because looking up the value below replaces VariableNumber.
  variableNumber = VariableNumber;
  NextToken();
  ExpectSymbol("=");
  NextToken();
  // A key numbered 0 takes free text: valueCode is left as it was and the value stays the current
  // token.
  if (variableNumber <= 0) return;
  const std::string value = TokenString();
  const bool isOption = LookupVariable(value) == snOption;
  // An option belongs to the key with the opposite number: key 3 accepts options numbered -3,
  // since their sum is 0.
  if (!isOption || VariableNumber + variableNumber != 0)
    RaiseParseError("[" + value + "] is not a valid option for " + key + ".");
  valueCode = KeywordTokenCode(value);
}

void TLexBase::CheckFormatKey(TSnTokenCode keyCode) const {
  switch (keyCode) {
    case snDataType:
    case snDataFormat:
    case snNOtus:
    case snNSites:
    case snNLoci:
    case snNTrees:
    case snIndel:
    case snMissing:
    case snIdentical:
    case snBLenName:
    case snConfidenceName:
    case snPValueName:
    case snStdErrName:
    case snNodeFreqName:
    case snTreeType:
    case snTreeFormat:
      return;
    default:
      RaiseParseError("Invalid type specifier in the #Format statement.");
  }
}

void TLexBase::CheckTokenList() const {
  if (!TokenTexts) return;
  for (int i = 0; i < TokenTexts->Count(); ++i)
    if (Trim(TokenTexts->ValueFromIndex(i)) == "-1") throw EKestError("String to token list is invalid");
}

// Without a name list the result is empty, while an index outside an existing list raises.
std::string TLexBase::GetName(int32_t index) const {
  if (!Names) return std::string();
  if (index < 0 || index >= Names->Count()) RaiseParseError("List Index Error");
  return (*Names)[index];
}

}  // namespace kest
