/*
 * Removes white space from a tree text, settles a missing semicolon through a question and its
 * answer, and hands the result to a single scan that counts parentheses and commas. The
 * interactive check wraps the one that asks nobody, so both apply the same rules. Joining a taxon
 * to a tree is separate and runs none of these checks.
 */
#include "core/NewickChecks.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kest {

namespace {

bool IsNewickBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string TrimBlanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

bool CheckNewickSemicolon(const std::string& fileNameOrText) {
  bool passed = false;
  ReadAsking(
      [&](const TReadAnswers& answers) { return CheckNewickSemicolonWith(fileNameOrText, answers, passed); });
  return passed;
}

std::optional<TReadQuestion> CheckNewickSemicolonWith(const std::string& fileNameOrText,
                                                      const TReadAnswers& answers, bool& passed) {
  // Cleared first, so that returning with a question or after a refusal reports false.
  passed = false;
  std::string text = fileNameOrText;
  std::error_code ec;
  if (!fileNameOrText.empty() && std::filesystem::is_regular_file(fileNameOrText, ec)) {
    std::ifstream in(fileNameOrText, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    text = buf.str();
  }
  std::string s;
  s.reserve(text.size());
  // The stripped copy serves only the check, so blanks lost from quoted labels do not matter.
  for (char c : text)
    if (!IsNewickBlank(c)) s.push_back(c);
  if (s.find(';') == std::string::npos) {
    const TReadQuestion question{
        "Semicolon Missing",
        "While reading in your newick tree file we noticed it did not terminate with a semicolon as the "
        "newick standard requires.\nThis could indicate a corrupted file, would you like to continue?",
        mtWarning, mbYes};
    const auto answer = answers.find(question.Text);
    if (answer == answers.end()) return question;
    if (!answer->second) return std::nullopt;
    // The scan skips the last character. Without this, "(A,B)" would lose its ")" and end with one
    // group opened and none closed.
    s.push_back(';');
  }
  passed = NewickStructureCheck(s);
  return std::nullopt;
}

bool NewickStructureCheck(const std::string& newick) {
  if (newick.empty()) return true;
  const size_t end = newick.size() - 1;  // the last character (normally the closing ";") is not scanned
  int opened = 0, closed = 0, commas = 0;
  size_t i = 0;
  while (i < end) {
    const char c = newick[i];
    if (c == '[') {
      while (i < end && newick[i] != ']') ++i;
      ++i;
      continue;
    }
    if (c == '\'') {
      ++i;
      while (i < end) {
        if (newick[i] == '\'') {
          // A doubled quote inside a quoted label stands for one quote character and does not end
          // the label.
          if (i + 1 < end && newick[i + 1] == '\'') {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      ++i;
      continue;
    }
    switch (c) {
      case '(':
        ++opened;
        // Restarted at "(" but not at ")": in "(A,(B,C))" the outer ")" still sees the inner comma
        // and passes.
        commas = 0;
        break;
      case ',':
        ++commas;
        break;
      case ')':
        if (commas == 0) return false;
        ++closed;
        break;
      case ';':
        // Reached for semicolons before the last character, as in "(A,B);(C,D);", where the counts
        // restart for the second tree.
        if (opened == 0 || closed != opened) return false;
        opened = 0;
        closed = 0;
        break;
      default:
        break;
    }
    ++i;
  }
  // Settles the last tree, whose semicolon was not scanned; text without parentheses passes as 0
  // == 0.
  return closed == opened;
}

std::string AddTaxonToNewick(const std::string& tree, const std::string& taxonName, std::string& warning) {
  const std::string t = TrimBlanks(tree);
  const size_t semi = t.find(';');
  warning = semi == std::string::npos ? "Invalid Newick tree; no semi-colon found." : "";
  // Without a ";" the whole tree text is used, so that the result still holds the tree.
  const std::string body = semi == std::string::npos ? t : t.substr(0, semi);
  // "(A,B);" and C give "((A,B),C);", and whatever follows the first semicolon is dropped.
  return "(" + body + "," + taxonName + ");";
}

}  // namespace kest
