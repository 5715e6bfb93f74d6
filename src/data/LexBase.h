#pragma once
// Tokens of a text data file read in fixed blocks, keyword lookup in two keyword lists, checked
// assignments and one line-numbered parse error; readers add the grammar.
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "core/KestConsts.h"
#include "core/KestErrors.h"
#include "core/SnTokenCode.h"
#include "core/StringList.h"

namespace kest {

// A fault in the text of a data file: "Error while parsing data or file: <message> - Line <n>", after the
// file's name when it has one.
class ELexParseError : public EKestError {
 public:
  ELexParseError(const std::string& message, int32_t line, const std::string& fileName = {});
  const std::string& Detail() const { return FDetail; }
  int32_t Line() const { return FLine; }

 private:
  std::string FDetail;
  int32_t FLine;
};

class TLexBase {
 public:
  static constexpr int kBufferSize = 4096;
  static constexpr int32_t kNoVariable = 2147483647;

  TLexBase();
  virtual ~TLexBase();
  TLexBase(const TLexBase&) = delete;
  TLexBase& operator=(const TLexBase&) = delete;

  void OpenFile(const std::string& fileName);
  void StartReading();

  char CurChar() const { return (*FBuffer)[static_cast<std::size_t>(FPos)]; }
  char NextChar();
  void SkipBlanks();

  TSnTokenCode NextToken();
  // A delimiter of CR or LF ends the text at any line end; the text keeps every character before the
  // delimiter and may run over several lines and blocks.
  TSnTokenCode ReadDelimitedString(char delimiter);

  std::string TokenString() const;
  int32_t TokenInteger() const;
  Extended TokenFloat() const;
  bool TokenSymbolIs(const std::string& text) const;
  void ExpectSymbol(const std::string& text);
  [[noreturn]] void RaiseParseError(const std::string& message) const;

  TSnTokenCode LookupVariable(const std::string& name);
  TSnTokenCode KeywordTokenCode(const std::string& name) const;
  void ReadAssignment(TSnTokenCode& keyCode, TSnTokenCode& valueCode, int32_t& variableNumber);
  void CheckFormatKey(TSnTokenCode keyCode) const;
  void CheckTokenList() const;
  std::string GetName(int32_t index) const;

  int32_t TokenStart = 0;
  int32_t LineNo = 1;
  char SavedChar = '\0';
  TSnTokenCode Token = snNoToken;
  bool PushedBack = false;
  char JustChar = '\0';
  int32_t VariableNumber = kNoVariable;
  std::unique_ptr<TStringList> Variables;
  std::unique_ptr<TStringList> TokenTexts;
  std::string FileName;
  std::string Title = "Untitled";
  std::string Description;
  char MissingSymbol = '?';
  bool HasFormat = false;
  TSnTokenCode DataType = snNoToken;
  int32_t PopulationCount = 0;
  std::unique_ptr<TStringList> Names;

 protected:
  // True when the current token is the end of the input.
  bool AtEndOfInput() const { return Token == snJustChar && JustChar == '\0'; }

 private:
  void SetEmpty();
  void FillBuffer();
  bool MoreToRead() const;
  bool IsLineEnd(char c) const { return c == '\n' || c == '\r'; }
  // The character after position p, looking through the NUL that ends the usable text.
  char CharAfter(int32_t p) const;
  void SkipComment();

  // Takes the current character, refilling at a block end so that none is handed out twice; false at the
  // end of the input.
  bool Advance(char& c);

  std::unique_ptr<std::ifstream> FStream;
  std::unique_ptr<std::array<char, kBufferSize + 1>> FBuffer;
  int32_t FDataEnd = 0;
  int32_t FUsableEnd = 0;
  int32_t FResume = 0;
  int32_t FPos = 0;
  std::string FStringText;  // the text of the last delimited string
};

}  // namespace kest
