/*
 * Cleans names by splitting chosen entries into tokens at white space, dropping some tokens and
 * joining the rest with single blanks. ValidateCleanChoices checks the typed options first;
 * ApplyCleanChoices then runs the chosen filters one after another on a copy of the list, each
 * working on what the one before it left. Every stripping filter, even for plain text, is a PCRE2
 * pattern compiled into the cleaner's one slot, so a cleaner must not be shared between threads.
 */
#include "treebuild/StringCleaner.h"

// Must come before pcre2.h: it maps the generic names to the 8-bit functions, which take the bytes
// of a std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/StringUtils.h"

namespace kest {

namespace {

pcre2_code* Code(void* p) {
  return static_cast<pcre2_code*>(p);
}

// Runs of white space shrink to one blank, so an entry can change even when no token is dropped.
std::string JoinTokens(const std::vector<std::string>& tokens) {
  std::string out;
  for (const std::string& t : tokens) {
    if (!out.empty()) out += ' ';
    out += t;
  }
  return Trim(out);
}

bool ValidIndex(const std::vector<std::string>& list, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size();
}

}  // namespace

std::string QuoteRegexMetaChars(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A backslash before a letter or digit can have a meaning of its own, such as \d, so those
    // stay bare; "sp.1" becomes "sp\.1". Bytes from 128 up pass unchanged, which keeps UTF-8
    // sequences whole.
    if (u < 128 && !std::isalnum(u)) out += '\\';
    out += c;
  }
  return out;
}

TStringCleaner::~TStringCleaner() {
  Release();
}

void TStringCleaner::Release() {
  if (FCode) pcre2_code_free(Code(FCode));
  // Cleared so that the next Release, from a new pattern or the destructor, does not free the same
  // code twice.
  FCode = nullptr;
}

int32_t TStringCleaner::StripTokensByRegex(std::vector<std::string>& list, const std::string& pattern,
                                           const std::vector<int32_t>& indices) {
  if (list.empty()) return 0;
  Release();
  int error = 0;
  PCRE2_SIZE offset = 0;
  FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error, &offset,
                        nullptr);
  if (!FCode) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(error, buffer, sizeof buffer);
    throw EKestError("Invalid regular expression \"" + pattern + "\" at offset " + std::to_string(offset) +
                     ": " + reinterpret_cast<const char*>(buffer));
  }
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(Code(FCode), nullptr);
  int32_t removed = 0;
  for (const int32_t i : indices) {
    if (!ValidIndex(list, i)) continue;
    std::vector<std::string> kept;
    for (const std::string& token : SplitOnWhiteSpace(list[static_cast<size_t>(i)])) {
      // The pattern sees one token at a time, so ^ and $ mean the token's ends. Negative results
      // cover both "no match" and matching errors; either way the token is kept.
      const int rc = pcre2_match(Code(FCode), reinterpret_cast<PCRE2_SPTR>(token.data()), token.size(), 0, 0,
                                 match, nullptr);
      if (rc >= 0)
        ++removed;
      else
        kept.push_back(token);
    }
    list[static_cast<size_t>(i)] = JoinTokens(kept);
  }
  pcre2_match_data_free(match);
  return removed;
}

int32_t TStringCleaner::KeepMaxTokens(std::vector<std::string>& list, int32_t n,
                                      const std::vector<int32_t>& indices) {
  if (list.empty()) return 0;
  int32_t counted = 0;
  for (const int32_t i : indices) {
    if (!ValidIndex(list, i)) continue;
    std::vector<std::string> tokens = SplitOnWhiteSpace(list[static_cast<size_t>(i)]).ToVector();
    if (static_cast<int32_t>(tokens.size()) > n) {
      ++counted;
      // A negative n would turn into a huge size, so it counts as 0 and empties the entry. With n
      // = 2, "Homo sapiens neanderthalensis" becomes "Homo sapiens".
      tokens.resize(static_cast<size_t>(std::max(n, 0)));
    }
    list[static_cast<size_t>(i)] = JoinTokens(tokens);
  }
  return counted;
}

TCleanChoiceProblem ValidateCleanChoices(const TCleanSpNamesChoices& choices, std::string& message) {
  message.clear();
  if (choices.StripText && Trim(choices.Text).empty()) {
    message = "To use the text option, please provide some text";
    return ccpText;
  }
  // Only blankness is tested here; a malformed expression shows up when StripTokensByRegex
  // compiles it.
  if (choices.StripRegex && Trim(choices.Regex).empty()) {
    message = "To use the regex option, please provide a regular expression";
    return ccpRegex;
  }
  if (choices.MaxTokens) {
    int value = 0;
    if (!TryStrToInt(Trim(choices.MaxTokensText), value) || value <= 0) {
      message = "To use the max tokens option, please provide a positive integer value";
      return ccpMaxTokens;
    }
  }
  return ccpNone;
}

bool ApplyCleanChoices(TStringCleaner& cleaner, const TCleanSpNamesChoices& choices,
                       std::vector<std::string>& list, const std::vector<int32_t>& indices) {
  std::vector<std::string> work = list;
  bool modified = false;
  // The limit counts tokens that later filters may remove: "Homo 12 sapiens" with a limit of 2
  // becomes "Homo 12", and stripping digits then leaves "Homo".
  if (choices.MaxTokens) {
    int n = 0;
    TryStrToInt(Trim(choices.MaxTokensText), n);
    modified = cleaner.KeepMaxTokens(work, n, indices) > 0 || modified;
  }
  // The filter call stands left of the ||; the other way round, an earlier change would skip it.
  if (choices.StripNumeric) modified = cleaner.StripTokensByRegex(work, "\\d", indices) > 0 || modified;
  // \W counts the underscore as a word character, so "sp." is dropped for its dot while "clone_x"
  // stays.
  if (choices.StripNonAlphaNumeric)
    modified = cleaner.StripTokensByRegex(work, "\\W", indices) > 0 || modified;
  if (choices.StripText)
    modified =
        cleaner.StripTokensByRegex(work, QuoteRegexMetaChars(Trim(choices.Text)), indices) > 0 || modified;
  if (choices.StripRegex)
    modified = cleaner.StripTokensByRegex(work, Trim(choices.Regex), indices) > 0 || modified;
  list = std::move(work);
  return modified;
}

}  // namespace kest
