#pragma once
// Removal of blank-separated tokens from chosen entries of a list of names (strain numbers, clone names and
// other noise in species names), and the choice of filters the cleaning dialog offers.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// Every ASCII character other than a letter or digit escaped, so PCRE2 reads the text literally.
std::string QuoteRegexMetaChars(const std::string& text);

class TStringCleaner {
 public:
  TStringCleaner() = default;
  ~TStringCleaner();
  TStringCleaner(const TStringCleaner&) = delete;
  TStringCleaner& operator=(const TStringCleaner&) = delete;

  // Removes every token in which the pattern matches anywhere (case-sensitive); the count of tokens
  // removed. An invalid pattern raises EKestError with PCRE2's message before any entry changes.
  int32_t StripTokensByRegex(std::vector<std::string>& list, const std::string& pattern,
                             const std::vector<int32_t>& indices);
  // Keeps the first n tokens; the count of treated entries that had more than n.
  int32_t KeepMaxTokens(std::vector<std::string>& list, int32_t n, const std::vector<int32_t>& indices);

 private:
  void* FCode = nullptr;  // the last compiled pattern (pcre2_code)
  void Release();
};

// The filters chosen in the cleaning dialog, as typed.
struct TCleanSpNamesChoices {
  bool MaxTokens = false;
  std::string MaxTokensText = "2";
  bool StripNumeric = false;
  bool StripNonAlphaNumeric = false;
  bool StripText = false;
  std::string Text;
  bool StripRegex = false;
  std::string Regex;
};

enum TCleanChoiceProblem { ccpNone, ccpText, ccpRegex, ccpMaxTokens };

// The first problem of the choices and its message; ccpNone with an empty message when they are usable.
TCleanChoiceProblem ValidateCleanChoices(const TCleanSpNamesChoices& choices, std::string& message);

// Runs the checked filters on the given entries in the dialog's order (tokens kept, digits, non-word
// characters, the text, the expression). All or nothing: a failing filter raises and leaves the list as it
// was. True when some filter changed something.
bool ApplyCleanChoices(TStringCleaner& cleaner, const TCleanSpNamesChoices& choices,
                       std::vector<std::string>& list, const std::vector<int32_t>& indices);

}  // namespace kest
