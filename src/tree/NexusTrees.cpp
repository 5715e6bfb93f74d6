/*
 * Turns the TREES blocks of a NEXUS text into Newick strings in one forward pass. ReadNexusTrees
 * checks the header and walks the blocks; ReadTreesBlock handles a TREES block with a translate
 * table of its own. Both draw on one TNexusTreesScanner, whose position and line counter are the
 * shared state, so the order of calls matters. After a tree's "=", RootingComments and then
 * TreeText must run with no Next between them, because Next discards comments. Damaged input ends
 * in an EKestError that carries the scanner's line.
 */
#include "tree/NexusTrees.h"

#include <cctype>
#include <unordered_map>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"

namespace kest {

namespace {

std::string_view WithoutMark(std::string_view text) {
  // These three bytes are the UTF-8 byte-order mark; left in place, they would stand before
  // "#NEXUS" and fail the header test.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

// Each of these ends a word and is a token by itself. The colon is absent, so Next returns "a:b"
// as one word; TreeText splits at colons itself.
bool IsNexusPunctuation(char c) {
  return c == ';' || c == ',' || c == '=' || c == '(' || c == ')' || c == '[' || c == ']';
}

// Words, quoted words and punctuation of a NEXUS text, with the line of each.
class TNexusTreesScanner {
 public:
  TNexusTreesScanner(std::string_view text, const std::string& fileName) : FText(text), FFileName(fileName) {}

  int32_t Line() const { return FLine; }
  bool AtEnd() {
    SkipBlanksAndComments();
    return FPos >= FText.size();
  }

  // Reports the scanner's current line. SkipComment and Quoted set FLine back to where the comment
  // or name opened before they call this.
  [[noreturn]] void Fail(const std::string& message) const {
    throw EKestError(ReadErrorText(FFileName, FLine, message));
  }

  // The next word as written (a quoted one with its quotes), or one punctuation character; empty at the end.
  std::string Next() {
    SkipBlanksAndComments();
    if (FPos >= FText.size()) return {};
    const char c = FText[FPos];
    // The quotes stay on so that a quoted ";" comes back as three characters and cannot be taken
    // for the end of a command.
    if (c == '\'') return Quoted();
    if (IsNexusPunctuation(c)) {
      ++FPos;
      return std::string(1, c);
    }
    const std::size_t start = FPos;
    // Takes at least one character, since blanks, punctuation and quotes were dealt with above. An
    // empty result from Next therefore means only the end of the text.
    while (FPos < FText.size() && !IsBlank(FText[FPos]) && !IsNexusPunctuation(FText[FPos]) &&
           FText[FPos] != '\'')
      ++FPos;
    return std::string(FText.substr(start, FPos - start));
  }

  void Expect(const std::string& what, const std::string& after) {
    if (Next() != what) Fail("\"" + what + "\" is missing after " + after);
  }

  // Skips to the ";" that ends the current command.
  void SkipCommand() {
    // Goes token by token, so a ";" inside a comment or a quoted name does not end the command.
    for (std::string w = Next(); w != ";"; w = Next())
      if (w.empty()) Fail("the file ends inside a command, before its \";\"");
  }

  // Rooting comments before a tree's text.
  std::optional<bool> RootingComments() {
    // The last rooting comment wins; other comments met here are dropped, and the scan stops at
    // the first character that is neither blank nor "[".
    std::optional<bool> rooted;
    for (;;) {
      SkipBlanks();
      if (FPos >= FText.size() || FText[FPos] != '[') return rooted;
      const std::size_t start = FPos;
      SkipComment();
      // FPos is already past the "]". For "[&R]" at 10 it is 14, so the body is the 2 characters
      // from 11, "&R".
      const std::string body = UpperCase(Trim(std::string(FText.substr(start + 1, FPos - start - 2))));
      if (body == "&R") rooted = true;
      if (body == "&U") rooted = false;
    }
  }

  // The tree's text up to and with its ";", comments and quoted names kept, each leaf token found in the
  // table replaced by what it stands for.
  std::string TreeText(const std::unordered_map<std::string, std::string>& translate) {
    std::string out;
    // With 1 standing for A and 2 for B, "(1,2)2:0.1" becomes "(A,B)2:0.1": the "2" after ")"
    // labels an inner node and is not looked up. Starting as true lets a tree of a single taxon be
    // translated too.
    bool atLeaf = true;  // a label here names a taxon
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      if (c == ';') {
        ++FPos;
        return out + ";";
      }
      if (c == '[') {
        const std::size_t start = FPos;
        SkipComment();
        out += FText.substr(start, FPos - start);
        continue;
      }
      if (IsBlank(c)) {
        Advance();
        out += c == '\t' ? ' ' : c;
        continue;
      }
      if (c == '(' || c == ',') {
        atLeaf = true;
        out += c;
        ++FPos;
        continue;
      }
      if (c == ')' || c == ':') {
        atLeaf = false;
        out += c;
        ++FPos;
        continue;
      }
      // raw is what goes out when the table has no entry, quotes included; key is the bare name
      // used for the lookup, so '1' and 1 find the same entry.
      std::string raw;
      std::string key;
      if (c == '\'') {
        raw = Quoted();
        key = Unquoted(raw);
      } else {
        const std::size_t start = FPos;
        while (FPos < FText.size() && !IsBlank(FText[FPos]) &&
               std::string_view("(),:;[").find(FText[FPos]) == std::string_view::npos)
          ++FPos;
        raw = key = std::string(FText.substr(start, FPos - start));
      }
      const auto it = atLeaf ? translate.find(key) : translate.end();
      out += it == translate.end() ? raw : it->second;
      atLeaf = false;
    }
    Fail("the file ends inside a tree, before its \";\"");
  }

  static std::string Unquoted(const std::string& word) {
    if (word.size() < 2 || word.front() != '\'') return word;
    std::string out;
    // Stops before the closing quote and keeps one of each doubled pair: 'it''s' gives it's.
    for (std::size_t k = 1; k + 1 < word.size(); ++k) {
      out += word[k];
      if (word[k] == '\'' && word[k + 1] == '\'') ++k;
    }
    return out;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  void Advance() {
    // Counts a CR LF pair once, at the LF; a CR with no LF after it counts as a line end of its
    // own.
    if (FText[FPos] == '\n' || (FText[FPos] == '\r' && (FPos + 1 >= FText.size() || FText[FPos + 1] != '\n')))
      ++FLine;
    ++FPos;
  }
  void SkipBlanks() {
    while (FPos < FText.size() && IsBlank(FText[FPos])) Advance();
  }
  // A comment may hold comments.
  void SkipComment() {
    const int32_t line = FLine;
    int depth = 0;
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      Advance();
      if (c == '[') ++depth;
      // For "[a[b]c]" the depth runs 1, 2, 1, 0, so only the last "]" ends the comment.
      if (c == ']' && --depth == 0) return;
    }
    FLine = line;
    Fail("a comment \"[\" is not closed");
  }
  void SkipBlanksAndComments() {
    for (;;) {
      SkipBlanks();
      if (FPos >= FText.size() || FText[FPos] != '[') return;
      SkipComment();
    }
  }
  std::string Quoted() {
    const int32_t line = FLine;
    const std::size_t start = FPos;
    ++FPos;
    while (FPos < FText.size()) {
      if (FText[FPos] == '\'') {
        // A doubled quote belongs to the name, so both characters are passed over and the name
        // goes on.
        if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
          FPos += 2;
          continue;
        }
        ++FPos;
        return std::string(FText.substr(start, FPos - start));
      }
      Advance();
    }
    FLine = line;
    Fail("a quoted name is not closed");
  }

  std::string_view FText;
  std::string FFileName;
  std::size_t FPos = 0;
  int32_t FLine = 1;
};

void ReadTreesBlock(TNexusTreesScanner& in, TNexusTreesRead& read) {
  // Local to the block: tokens of one TREES block mean nothing in the next.
  std::unordered_map<std::string, std::string> translate;
  for (;;) {
    const std::string word = in.Next();
    if (word.empty()) in.Fail("the file ends inside the TREES block, before its END;");
    const std::string command = UpperCase(word);
    if (command == "END" || command == "ENDBLOCK") {
      in.Expect(";", word);
      return;
    }
    if (command == "TRANSLATE") {
      for (;;) {
        const std::string key = in.Next();
        const std::string name = in.Next();
        if (key.empty() || name.empty() || name == ";" || name == ",")
          in.Fail("a TRANSLATE entry needs a token and a name");
        // The key loses its quotes to match TreeText's lookup; the name keeps them because it is
        // pasted into the Newick text as it stands. A repeated key takes the later name.
        translate[TNexusTreesScanner::Unquoted(key)] = name;
        const std::string separator = in.Next();
        if (separator == ";") break;
        if (separator != ",") in.Fail("TRANSLATE entries are separated by \",\" and end with \";\"");
      }
      continue;
    }
    if (command == "TREE" || command == "UTREE") {
      TNexusTreeText tree;
      // Next stops directly behind the word it read, so this is still the line of the command even
      // if the name follows on another line.
      tree.Line = in.Line();
      std::string name = in.Next();
      if (name == "*") name = in.Next();
      if (name.empty() || name == "=" || name == ";") in.Fail("a TREE command needs a name");
      tree.Name = TNexusTreesScanner::Unquoted(name);
      in.Expect("=", "the tree's name");
      tree.Rooted = in.RootingComments();
      tree.Newick = in.TreeText(translate);
      // UTREE means unrooted only when no rooting comment was found; an explicit [&R] stands.
      if (command == "UTREE" && !tree.Rooted) tree.Rooted = false;
      read.Trees.push_back(std::move(tree));
      continue;
    }
    in.SkipCommand();
  }
}

}  // namespace

bool IsNexusText(std::string_view text) {
  text = WithoutMark(text);
  std::size_t k = 0;
  while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
  // The length test comes first so that a short text is refused before substr and the comparison.
  return text.size() - k >= 6 && SameText(std::string(text.substr(k, 6)), "#NEXUS");
}

TNexusTreesRead ReadNexusTrees(std::string_view text, const std::string& fileName) {
  if (!IsNexusText(text)) throw EKestError(ReadErrorText(fileName, 1, "a NEXUS file begins with #NEXUS"));
  TNexusTreesScanner in(WithoutMark(text), fileName);
  in.Next();  // #NEXUS
  TNexusTreesRead read;
  while (!in.AtEnd()) {
    const std::string word = UpperCase(in.Next());
    if (word != "BEGIN") {
      in.SkipCommand();
      continue;
    }
    // Kept for the message below: when the end of the block is missing, the scanner's own line is
    // already that of the end of the file.
    const int32_t line = in.Line();
    const std::string block = UpperCase(in.Next());
    in.Expect(";", "BEGIN " + block);
    if (block == "TREES") {
      ReadTreesBlock(in, read);
      continue;
    }
    // Only the presence of the block is noted; its contents are skipped by the loop below.
    if (block == "CHARACTERS" || block == "DATA") read.HasCharacters = true;
    for (;;) {
      const std::string w = UpperCase(in.Next());
      if (w.empty())
        in.Fail("the file ends inside the " + block + " block begun at line " + std::to_string(line) +
                ", before its END;");
      if (w == "END" || w == "ENDBLOCK") {
        in.Expect(";", w);
        break;
      }
    }
  }
  return read;
}

}  // namespace kest
