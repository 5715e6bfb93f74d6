#pragma once
// The string list whose behaviour many files and reports rely on: CR LF after every line of its text,
// case-insensitive look-up, name=value lines and an optional sorted mode.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> lines);

  int Count() const { return static_cast<int>(FLines.size()); }
  bool IsEmpty() const { return FLines.empty(); }
  const std::string& operator[](int i) const;
  std::string& operator[](int i);
  const std::string& Strings(int i) const { return (*this)[i]; }
  void SetStrings(int i, const std::string& s);
  void* Objects(int i) const;
  void SetObjects(int i, void* obj);

  // In sorted mode Add inserts at the sorted place and obeys Duplicates.
  // The text is taken by value: a caller that moves it in makes no copy.
  int Add(std::string s);
  int AddObject(std::string s, void* obj);
  void Reserve(int lines);
  void Insert(int index, const std::string& s);
  void InsertObject(int index, const std::string& s, void* obj);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  void AddStrings(const TStringList& other);
  void AddStrings(const std::vector<std::string>& lines);
  void Assign(const TStringList& other) { *this = other; }

  // Look-up ignores case unless CaseSensitive is set; -1 when absent.
  int IndexOf(std::string_view s) const;
  int IndexOfName(std::string_view name) const;
  int IndexOfObject(const void* obj) const;

  std::string Names(int i) const;           // text before the first separator; empty when none
  std::string ValueFromIndex(int i) const;  // text after the first separator
  std::string Values(std::string_view name) const;
  // Sets name=value; an empty value removes the line.
  void SetValues(std::string_view name, const std::string& value);

  std::string Text() const;             // every line followed by LineBreak
  void SetText(std::string_view text);  // splits at CR LF, LF and CR
  std::string CommaText() const;
  void SetCommaText(std::string_view text);
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool on);
  TDuplicates Duplicates = dupAccept;
  bool CaseSensitive = false;
  char Delimiter = ',';
  char QuoteChar = '"';
  bool StrictDelimiter = false;
  char NameValueSeparator = '=';
  std::string LineBreak = "\r\n";

  // Binary search of a sorted list: true when found; index is the match or the insertion point.
  bool Find(std::string_view s, int& index) const;
  void Sort();
  // Sorts with a comparison of two items by index (the list is the first argument).
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  // A missing or unreadable file raises EKestError naming it. A leading UTF-8 byte-order mark is dropped.
  void LoadFromFile(const std::string& path);
  // Writes every line followed by lineBreak ("\n" unless a caller's format asks for CR LF).
  void SaveToFile(const std::string& path, const std::string& lineBreak = "\n") const;

  std::vector<std::string> ToVector() const;
  std::vector<std::string>::const_iterator begin() const { return FLines.begin(); }
  std::vector<std::string>::const_iterator end() const { return FLines.end(); }

 private:
  int CompareStrings(std::string_view a, std::string_view b) const;
  std::string QuotedItem(const std::string& s, char delimiter) const;
  void SetDelimited(std::string_view text, char delimiter, bool strict);
  std::vector<std::string> FLines;
  std::vector<void*> FItems;
  bool FSorted = false;
};

}  // namespace kest
