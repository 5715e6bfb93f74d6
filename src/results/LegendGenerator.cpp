/*
 * Turns a template with tags in braces into a finished caption. Parsing records where each tag
 * stands, the assign and flag methods write values and truth into those records, and generation
 * cuts and fills the unchanged template text by position. Values reach only tags that are already
 * parsed, so the template must be loaded before data is assigned. Parsing appends to FTags, so
 * Clear belongs between two templates. References keep their numbers across generations until they
 * are cleared.
 */
#include "results/LegendGenerator.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <vector>

#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramCitation.h"
#include "core/PropertySource.h"
#include "core/SafeText.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "results/HtmlPlainText.h"

namespace kest {

namespace {

// Tags of this class are filled by named flags through SetFlagValue, not by a property source.
constexpr const char* kOwnClassName = "TLegendGenerator";
constexpr const char* kTemplatesFolder = "Private/Templates/";
constexpr const char* kMarker = "POST_PROCESS_CITATION";
// Expansions of include directives in one template; a template that includes itself, directly or through
// others, reaches it at once, real templates never do.
constexpr int kMaxIncludes = 100;

// The path of a private file, extracted from the resources when there is one; a missing resource is left
// for the caller's existence test.
std::string PrivateFile(const std::string& relativeName) {
  try {
    return GetPrivateFile(relativeName, true);
  } catch (const EKestError&) {
    return GetPrivateFilePath(relativeName);
  }
}

std::string ReadWholeFile(const std::string& path) {
  TStringList lines;
  lines.LineBreak = "\n";
  lines.LoadFromFile(path);
  return lines.Text();
}

// The template tokenizer: identifiers, numbers, quoted strings (with #nn character codes) and single
// characters, each with the 1-based index of its last character and its line.
struct TToken {
  std::string Text;
  int Pos = 0;
  int Line = 1;
  bool AtEnd = false;
};

class TTemplateTokenizer {
 public:
  explicit TTemplateTokenizer(const std::string& text) : FText(text) {}

  // Pos is the offset just behind the token, which equals the 1-based index of its last character.
  // For "{A.B}" at the start of the text the tokens end at 1, 2, 3, 4 and 5, so a brace's Pos is
  // its own position and can serve directly as StartPos or EndPos.
  TToken Next() {
    SkipBlanks();
    TToken t;
    t.Line = FLine;
    if (FI >= FText.size()) {
      t.AtEnd = true;
      t.Pos = static_cast<int>(FText.size());
      return t;
    }
    const char c = FText[FI];
    if (IsIdentStart(c)) {
      const std::size_t start = FI;
      while (FI < FText.size() && IsIdentChar(FText[FI])) ++FI;
      t.Text = FText.substr(start, FI - start);
    } else if (IsDigit(c) || (c == '-' && IsDigitAt(FI + 1))) {
      // A minus sign gets here only with a digit right behind it; otherwise it becomes a token of
      // its own.
      t.Text = ReadNumber();
    } else if (c == '\'' || (c == '#' && IsDigitAt(FI + 1))) {
      t.Text = ReadString();
    } else {
      t.Text = std::string(1, c);
      ++FI;
    }
    t.Pos = static_cast<int>(FI);
    return t;
  }

 private:
  static bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  bool IsDigitAt(std::size_t i) const { return i < FText.size() && IsDigit(FText[i]); }

  void SkipBlanks() {
    while (FI < FText.size() && static_cast<unsigned char>(FText[FI]) <= ' ') {
      if (FText[FI] == '\n') ++FLine;
      ++FI;
    }
  }

  // Takes a fraction or an exponent only when digits follow: "1.5e-3" is one token, while "3.x"
  // gives "3" and leaves the dot, and "2e" gives "2" and leaves the letter.
  std::string ReadNumber() {
    const std::size_t start = FI;
    if (FText[FI] == '-') ++FI;
    while (IsDigitAt(FI)) ++FI;
    if (FI < FText.size() && FText[FI] == '.' && IsDigitAt(FI + 1)) {
      ++FI;
      while (IsDigitAt(FI)) ++FI;
    }
    if (FI < FText.size() && (FText[FI] == 'e' || FText[FI] == 'E')) {
      std::size_t j = FI + 1;
      if (j < FText.size() && (FText[j] == '+' || FText[j] == '-')) ++j;
      if (IsDigitAt(j)) {
        FI = j;
        while (IsDigitAt(FI)) ++FI;
      }
    }
    return FText.substr(start, FI - start);
  }

  // Joins adjacent quoted pieces and character codes into one value, with a doubled quote standing
  // for one: 'it''s'#33 gives it's!
  std::string ReadString() {
    std::string s;
    for (;;) {
      if (FI < FText.size() && FText[FI] == '\'') {
        ++FI;
        // A literal must close on its own line. The prose between tags runs through the tokenizer
        // too, so an apostrophe there opens a literal under the same rule.
        for (;;) {
          if (FI >= FText.size() || FText[FI] == '\n' || FText[FI] == '\r')
            throw EKestError(
                Format("Unterminated string on line %d position %d", FLine, static_cast<int>(FI)));
          if (FText[FI] == '\'') {
            if (FI + 1 < FText.size() && FText[FI + 1] == '\'') {
              s += '\'';
              FI += 2;
              continue;
            }
            ++FI;
            break;
          }
          s += FText[FI++];
        }
      } else if (FI < FText.size() && FText[FI] == '#' && IsDigitAt(FI + 1)) {
        ++FI;
        unsigned long code = 0;
        // All digits are consumed, but the code stops growing once it is past the Unicode range,
        // so a long run of digits cannot overflow it.
        for (; IsDigitAt(FI); ++FI)
          if (code <= 0x10FFFF) code = code * 10 + static_cast<unsigned long>(FText[FI] - '0');
        AppendUtf8(s, code);
      } else {
        return s;
      }
    }
  }

  // Only a reference, so the text must outlive the tokenizer; ParseTemplate keeps it in a local
  // variable.
  const std::string& FText;
  std::size_t FI = 0;
  int FLine = 1;
};

bool IsOperator(const std::string& s) {
  return s == "=" || s == "!" || s == "<" || s == ">";
}

// Rebuilds the tag in its standard spacing. Generation fills a value tag only where the template
// holds exactly this text, so "{A.B}" is replaced and "{A . B}" stays as written.
std::string CanonicalTagText(const TCaptionTag& t) {
  if (t.Keyword == "else") return "{else}";
  if (t.IsConditional)
    return "{" + t.Keyword + " " + t.ClassName + "." + t.PropertyName + " " + t.Operator + " " +
           t.CompareValue + "}";
  if (t.HasFunction) return "{" + t.ClassName + "." + t.PropertyName + ":" + t.FunctionName + "}";
  return "{" + t.ClassName + "." + t.PropertyName + "}";
}

std::string PropertyText(const TPropertyValue& v) {
  switch (v.Kind) {
    case pkInteger:
    case pkInt64: {
      // Integers are shown with thousands separators, 1234567 as "1,234,567"; one that does not
      // fit 32 bits keeps its own text.
      int32_t i = 0;
      if (TryStrToInt(v.Text, i)) return Format("%.0n", static_cast<double>(i));
      return v.Text;
    }
    case pkBoolean:
      return v.Ordinal ? "True" : "False";
    default:
      return v.Text;
  }
}

// ">" and "<": integers, then reals, then the property's enumerator ordinal against the compare value.
bool CompareOrdered(const std::string& op, const std::string& v, const std::string& compare,
                    const TPropertyValue& prop) {
  const bool greater = op == ">";
  int32_t a = 0, b = 0;
  // Comparing as numbers first makes "10" greater than "9", which a text comparison would deny.
  if (TryStrToInt(v, a) && TryStrToInt(compare, b)) return greater ? a > b : a < b;
  Extended x = 0, y = 0;
  if (TryStrToFloat(v, x) && TryStrToFloat(compare, y)) return greater ? x > y : x < y;
  int64_t ordinal = 0;
  if (prop.Kind != pkEnumeration || !prop.OrdinalOf(compare, ordinal))
    throw EConvertError("\"" + compare + "\" is not a value that " + v + " can be compared with");
  return greater ? prop.Ordinal > ordinal : prop.Ordinal < ordinal;
}

}  // namespace

// Tag positions index this exact text. Parsing and generation both build it here, so FTemplate
// must not change between them.
std::string TLegendGenerator::TemplateText() const {
  std::string text;
  for (const std::string& line : FTemplate) text += line + "\n";
  return text;
}

// The order matters: constants and style are written into tags, which exist only after
// ParseTemplate.
bool TLegendGenerator::GenerateLegendFromTemplate(const std::string& templateName) {
  return LoadTemplate(templateName) && ParseTemplate() && LoadTemplateConstants() && LoadStyle();
}

bool TLegendGenerator::LoadTemplate(const std::string& templateName) {
  try {
    const std::string path = PrivateFile(kTemplatesFolder + templateName);
    if (!FileExists(path)) throw EKestError("Missing citation template: " + path);
    FTemplateFileName = path;
    FTemplate.clear();
    std::string text = ReadWholeFile(path);
    int includes = 0;
    // The search restarts from the beginning after each replacement, so directives inside an
    // included file are expanded as well.
    for (std::size_t at; (at = text.find("IncludeExternalFile")) != std::string::npos;) {
      if (++includes > kMaxIncludes)
        throw EKestError("The template includes itself, or includes too many files: " + templateName);
      // Steps back to the brace in front of the keyword, so that the whole
      // "{IncludeExternalFile=name}" is replaced, braces included.
      const std::size_t start = at == 0 ? 0 : at - 1;
      const std::size_t close = text.find('}', at);
      const std::string directive =
          text.substr(start, close == std::string::npos ? std::string::npos : close - start + 1);
      std::string fileName = directive.substr(directive.find('=') + 1);
      if (!fileName.empty() && fileName.back() == '}') fileName.pop_back();
      const std::string includePath = PrivateFile(kTemplatesFolder + fileName);
      if (!FileExists(includePath)) throw EKestError("Missing citation template: " + includePath);
      // Repeats of the same directive are replaced together and count as one include. Trim keeps
      // the included file's outer line breaks out of the surrounding text.
      text = StringReplace(text, directive, Trim(ReadWholeFile(includePath)), rfReplaceAll);
    }
    TStringList lines;
    lines.SetText(text);
    FTemplate = lines.ToVector();
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application Error occurred while generating a caption: ") + e.what() + " " +
                     templateName);
    return false;
  }
}

bool TLegendGenerator::ParseTemplate() {
  try {
    const std::string text = TemplateText();
    TTemplateTokenizer tokenizer(text);
    // Holds the open branches, innermost last. These pointers, like Parent and NextBranch, stay
    // valid while FTags grows because each tag is allocated on its own.
    std::vector<TCaptionTag*> stack;
    TToken tok = tokenizer.Next();
    // Used inside a tag, where the end of the text is an error; between tags the plain Next call
    // simply ends the loop.
    auto advance = [&] {
      tok = tokenizer.Next();
      if (tok.AtEnd) throw EKestError(Format("Unexpected end of the template in a tag on line %d", tok.Line));
    };
    auto top = [&]() -> TCaptionTag* { return stack.empty() ? nullptr : stack.back(); };
    while (!tok.AtEnd) {
      if (tok.Text != "{") {
        tok = tokenizer.Next();
        continue;
      }
      const int start = tok.Pos;
      advance();
      const std::string k = tok.Text;
      if (k == "endif") {
        advance();
        if (stack.empty()) throw EKestError("Unexpected endif!");
        // Each branch of the open chain is on the stack, so one endif closes them all back to
        // their "if". With if, elseif and else open, three tags are popped and share the same
        // endif position.
        for (bool poppedIf = false; !poppedIf && !stack.empty();) {
          TCaptionTag* t = stack.back();
          stack.pop_back();
          t->EndifStart = start;
          // One past the closing brace, so the cut also takes the next character, a line break
          // when the endif ends its line.
          t->EndifEnd = tok.Pos + 1;
          poppedIf = t->Keyword == "if";
        }
      } else if (k == "else") {
        auto tag = std::make_unique<TCaptionTag>();
        tag->StartPos = start;
        tag->Line = tok.Line;
        tag->IsConditional = true;
        tag->Keyword = "else";
        // An else holds by default; ResolveBranches turns it off when an earlier branch of its
        // chain wins.
        tag->IsTrue = true;
        tag->Parent = top();
        tag->TagText = "{else}";
        advance();
        tag->EndPos = tok.Pos;
        // Links the branch before it to this one, which lets ResolveBranches walk the chain from
        // its "if" and tells generation where a false branch ends.
        if (top()) top()->NextBranch = tag.get();
        stack.push_back(tag.get());
        FTags.push_back(std::move(tag));
      } else if (k == "if" || k == "elseif") {
        auto tag = std::make_unique<TCaptionTag>();
        tag->StartPos = start;
        tag->Line = tok.Line;
        tag->IsConditional = true;
        tag->Keyword = k;
        advance();
        tag->ClassName = tok.Text;
        advance();
        if (tok.Text != ".")
          throw EKestError(Format("Expecting \".\" on line %d position %d", tok.Line, tok.Pos));
        advance();
        tag->PropertyName = tok.Text;
        advance();
        if (!IsOperator(tok.Text))
          throw EKestError(Format("Expecting valid operator on line %d position %d", tok.Line, tok.Pos));
        tag->Operator = tok.Text;
        advance();
        tag->CompareValue = tok.Text;
        advance();
        tag->EndPos = tok.Pos;
        tag->TagText = CanonicalTagText(*tag);
        // An "if" records the branch that encloses it, while an "elseif" continues the chain on
        // top of the stack.
        if (k == "if") {
          tag->Parent = top();
        } else {
          if (stack.empty()) throw EKestError("Expected \"if\" but found \"" + k + "\"");
          top()->NextBranch = tag.get();
        }
        stack.push_back(tag.get());
        FTags.push_back(std::move(tag));
      } else {
        auto tag = std::make_unique<TCaptionTag>();
        tag->StartPos = start;
        tag->Line = tok.Line;
        tag->ClassName = k;
        // The token after the class name is passed over; the one behind it is the property name.
        advance();
        advance();
        tag->PropertyName = tok.Text;
        advance();
        if (tok.Text == ":") {
          advance();
          tag->HasFunction = true;
          tag->FunctionName = tok.Text;
          advance();
        }
        tag->EndPos = tok.Pos;
        tag->TagText = CanonicalTagText(*tag);
        tag->Parent = top();
        FTags.push_back(std::move(tag));
      }
      tok = tokenizer.Next();
    }
    // A chain left open would cut the caption from its tag to the end; refuse the template instead.
    for (const auto& t : FTags)
      if (t->IsConditional && t->EndifStart == 0)
        throw EKestError(Format("Expecting endif for the tag %s on line %d", t->TagText, t->Line));
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An application error has occurred while generating a caption: ") +
                     e.what());
    return false;
  }
}

bool TLegendGenerator::LoadTemplateConstants() {
  try {
    FConstants.Clear();
    const std::string path = PrivateFile("Private/Ini/TemplateConstants.ini");
    if (!FileExists(path)) throw EKestError("missing caption template file");
    FConstants.LoadFromFile(path);
    // The constants serve twice: here they fill flags of the same name, and later they translate
    // citation keys in ResolvePostProcessCitations.
    for (int i = 0; i < FConstants.Count(); ++i) SetFlag(FConstants.Names(i), FConstants.ValueFromIndex(i));
    // Every template names the program as the version constants do, whoever fills the rest.
    SetFlag("MajorVersion", ProductNameWithVersion());
    SetFlag(
        "InDevelopment",
        "<h2>This template is still under development and the results can not be considered to be accurate.  "
        "This template will be corrected by the next release.</h2>");
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An application error occurred while generating a caption: ") + e.what());
    return false;
  }
}

// The style text is copied into its tag here, so a change to StyleSheet after loading does not
// show in the caption.
bool TLegendGenerator::LoadStyle() {
  try {
    std::string css;
    for (const std::string& line : StyleSheet.GetCss()) css += (css.empty() ? "" : "\n") + line;
    SetFlag("Style", css);
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An application error occurred while generating a caption: ") + e.what());
    return false;
  }
}

void TLegendGenerator::AssignData(const IPropertySource* obj) {
  if (!obj) return;
  const std::string className = obj->PropertyClassName();
  try {
    for (const auto& tag : FTags) {
      if (tag->ClassName != className) continue;
      TPropertyValue prop;
      // A tag naming a property the object does not have keeps its value and its truth.
      if (!obj->GetProperty(tag->PropertyName, prop)) continue;
      const std::string text = PropertyText(prop);
      tag->RawValue = text;
      // Plain strings are escaped for HTML, while RawValue keeps the text unescaped for the tag
      // functions.
      tag->Value = prop.Kind != pkString || prop.IsMarkup ? text : HtmlEscape(text);
      if (!tag->IsConditional) continue;
      // Removes the thousands separators that PropertyText adds, so a value shown as "1,234" is
      // compared as 1234.
      const std::string v = StringReplace(text, ",", "", rfReplaceAll);
      const std::string& op = tag->Operator;
      // Conditions are only ever switched on here. To bind another object of the same class, call
      // ResetDataConditions first, or a condition met by the earlier object stays met.
      if (op == "=") {
        if (SameText(tag->CompareValue, v)) tag->IsTrue = true;
      } else if (op == "!") {
        if (!SameText(tag->CompareValue, v)) tag->IsTrue = true;
      } else if (CompareOrdered(op, v, tag->CompareValue, prop)) {
        tag->IsTrue = true;
      }
    }
  } catch (const std::exception& e) {
    // An exception ends the binding of this object: tags handled before it keep their new values,
    // later ones are not reached.
    UI().ShowMessage(e.what());
  }
}

void TLegendGenerator::SetFlagValue(const std::string& name, const std::string& value, bool isMarkup) {
  for (const auto& tag : FTags) {
    if (tag->ClassName != kOwnClassName || tag->PropertyName != name) continue;
    tag->RawValue = value;
    tag->Value = isMarkup ? value : HtmlEscape(value);
    if (!tag->IsConditional) continue;
    // A flag condition is met by exact, case-sensitive equality. Only the two display flags below
    // can also be switched off again, by the value "False".
    if (tag->CompareValue == value)
      tag->IsTrue = true;
    else if (SameText(name, "DisplayingDivTimes") || SameText(name, "DisplayingErrorBars"))
      tag->IsTrue = !SameText(value, "False");
  }
}

void TLegendGenerator::SetFlag(const std::string& name, const std::string& value) {
  SetFlagValue(name, value, true);
}

void TLegendGenerator::SetDataFlag(const std::string& name, const std::string& text) {
  SetFlagValue(name, text, false);
}

// Looks at the property name alone, in any case and for any class, which is looser than the match
// SetFlagValue makes.
bool TLegendGenerator::HasFlag(const std::string& name) const {
  return std::any_of(FTags.begin(), FTags.end(),
                     [&](const auto& t) { return SameText(t->PropertyName, name); });
}

void TLegendGenerator::ResetDataConditions(const IPropertySource* obj) {
  if (!obj || FTags.empty()) return;
  const std::string className = obj->PropertyClassName();
  for (const auto& t : FTags)
    if (t->IsConditional && t->ClassName == className) t->IsTrue = false;
  // An earlier generation may have switched off conditions that the constants meet, so the
  // constants are applied again.
  LoadTemplateConstants();
}

void TLegendGenerator::ResolveBranches() {
  // A previous run may have cleared these, so they start true again before the chains are settled.
  for (const auto& t : FTags)
    if (t->Keyword == "else") t->IsTrue = true;
  for (const auto& t : FTags) {
    if (t->Keyword != "if") continue;
    // FTags is in template order, so an enclosing chain is settled before the chains inside it,
    // and a false outer branch turns off everything nested in it.
    const bool parentFalse = t->Parent && !t->Parent->IsTrue;
    bool found = false;
    // The first true branch wins and the later ones are switched off: false, true, true becomes
    // false, true, false.
    for (TCaptionTag* b = t.get(); b; b = b->NextBranch) {
      if (parentFalse || found)
        b->IsTrue = false;
      else if (b->IsTrue)
        found = true;
    }
  }
}

std::string TLegendGenerator::CitationNumber(const std::string& key) {
  const std::string path = PrivateFile("Private/Citations/" + key + ".htm");
  if (!FileExists(path)) {
    if (ExtractFileExt(path) == ".htm")
      throw EKestError(
          "Your Kest installation is missing files required to properly generate citations for captions. "
          "Please report this bug to the Kest authors.");
    throw EKestError(
        "Your computer appears to be missing files required to properly generate citations for captions. "
        "Missing file is " +
        path + ". Please report this bug to the Kest authors.");
  }
  const std::string page = ReadWholeFile(path);
  // Takes the reference paragraph, or else the first plain one, or else the page from its start,
  // up to the first closing tag. The text through the first '>' is then dropped, which removes the
  // opening tag.
  std::size_t start = page.find("<P class=\"reference\" >");
  if (start == std::string::npos) start = page.find("<P>");
  if (start == std::string::npos) start = 0;
  const std::size_t stop = page.find("</P>");
  std::string body =
      page.substr(start, stop == std::string::npos || stop < start ? std::string::npos : stop - start);
  const std::size_t gt = body.find('>');
  body = gt == std::string::npos ? std::string() : ExpandProgramCitationWords(body.substr(gt + 1));
  // The number stays a placeholder, so that entries can be compared as text and a work cited twice
  // gets the same number both times.
  const std::string entry = "<P class=\"reference\" >$refNumber. </i> " + body + "</P>";
  for (int j = 0; j < FReferences.Count(); ++j)
    if (FReferences[j] == entry) return std::to_string(j + 1);
  FReferences.Add(entry);
  return std::to_string(FReferences.Count());
}

void TLegendGenerator::ApplyTagFunction(TCaptionTag& tag) {
  // Looking at the direct parent is enough, because ResolveBranches has already carried a false
  // outer branch inward.
  const bool inTrueBranch = !tag.Parent || tag.Parent->IsTrue;
  if (tag.FunctionName == "ExpandCitation") {
    try {
      // Returns to the unescaped key, which also undoes the number that an earlier generation left
      // in Value.
      if (tag.Value != tag.RawValue) tag.Value = tag.RawValue;
      // A citation in a dropped section must not be looked up, or it would take a number and
      // appear in the reference list.
      if (inTrueBranch) tag.Value = CitationNumber(tag.Value);
    } catch (const std::exception&) {
      ShowErrorMessage("Warning: Unable to load citation for " + tag.PropertyName + " : " + tag.Value, 0);
    }
  } else if (tag.FunctionName == "HumanizeArrayIndex") {
    int32_t index = 0;
    // Turns a zero-based index into a one-based one, "1,233" into "1,234". Afterwards Value
    // differs from RawValue, which keeps a second generation from adding one again.
    if (inTrueBranch && tag.Value == tag.RawValue &&
        TryStrToInt(StringReplace(tag.Value, ",", "", rfReplaceAll), index))
      tag.Value = Format("%.0n", static_cast<double>(index) + 1);
  } else if (tag.FunctionName == "ExtractCaptionInfo") {
    const std::size_t at = tag.Value.find(VersionCaptionPrefix() + ":");
    // Skips the prefix and its colon and keeps at most 255 characters; without the prefix the
    // value stays whole.
    if (at != std::string::npos) tag.Value = tag.Value.substr(at + VersionCaptionPrefix().size() + 1, 255);
  } else {
    ShowErrorMessage("Warning: Caption Builder could not call the function \"" + tag.FunctionName +
                         "\" on NameSpace:" + tag.ClassName + " , Original Value: " + tag.RawValue,
                     0);
  }
}

// Handles markers that arrive inside values, which were never parsed as tags. It runs after the
// tag functions, so new references found here are numbered behind theirs.
std::string TLegendGenerator::ResolvePostProcessCitations(std::string text) {
  for (std::size_t at; (at = text.find(kMarker)) != std::string::npos;) {
    const std::size_t start = at == 0 ? 0 : at - 1;
    const std::size_t close = text.find('}', at);
    const std::size_t end = close == std::string::npos ? text.size() : close + 1;
    const std::string marker = text.substr(start, end - start);
    const std::size_t colon = marker.find(':');
    std::string key = colon == std::string::npos ? std::string() : marker.substr(colon + 1);
    if (!key.empty() && key.back() == '}') key.pop_back();
    // A key that names a constant is replaced by that constant's value; any other key is used as
    // it stands.
    const int i = FConstants.IndexOfName(key);
    if (i >= 0) key = FConstants.ValueFromIndex(i);
    text.replace(start, end - start, CitationNumber(key));
  }
  return text;
}

std::string TLegendGenerator::GenerateLegendAndReferences() {
  std::string result;
  try {
    ResolveBranches();
    const std::string text = TemplateText();
    const int n = static_cast<int>(text.size());
    // Cuts are only marked here, so the recorded positions stay valid until the text is copied
    // out.
    std::vector<bool> keep(text.size(), true);
    // Both ends are 1-based and inclusive, and an end past the text is clamped. The pair 0, 0 cuts
    // nothing; any other position below 1 raises.
    auto cut = [&](int from, int to) {
      if ((from < 1 || to < 1) && (from != 0 || to != 0))
        throw EKestError(Format("Invalid Position in _DeleteTag: begin = %d , end = %d", from, to));
      for (int i = std::max(from, 1); i <= std::min(to, n); ++i)
        keep[static_cast<std::size_t>(i - 1)] = false;
    };
    for (const auto& t : FTags) {
      if (!t->IsConditional) continue;
      // A true branch loses only its tag, a false one its content too. In "{if A.B =
      // 1}x{else}y{endif}" a true "if" cuts 1 to 12 and the else cuts 14 to 21, leaving x; a false
      // "if" cuts 1 to 13 and the else 14 to 19, leaving y.
      if (t->IsTrue)
        cut(t->StartPos, t->EndPos);
      else if (t->NextBranch)
        cut(t->StartPos, t->NextBranch->StartPos - 1);
      else
        cut(t->StartPos, t->EndifStart);
    }
    for (const auto& t : FTags)
      if (t->Keyword == "if") cut(t->EndifStart, t->EndifEnd);

    // Values go in at their tags' places, after the cuts, so nothing in a value is cut or read as a tag.
    std::vector<const TCaptionTag*> at(text.size(), nullptr);
    for (const auto& t : FTags) {
      // Comes before the branch test below, so the functions check for themselves whether the tag
      // is kept.
      if (t->HasFunction) ApplyTagFunction(*t);
      if (t->IsConditional || (t->Parent && !t->Parent->IsTrue)) continue;
      const int len = t->EndPos - t->StartPos + 1;
      // A tag whose template text differs from its standard form gets no value and stays in the
      // caption as written.
      if (t->StartPos < 1 || t->EndPos > n || text.compare(t->StartPos - 1, len, t->TagText) != 0) continue;
      at[static_cast<std::size_t>(t->StartPos - 1)] = t.get();
    }
    std::string r;
    r.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!keep[i]) continue;
      if (const TCaptionTag* t = at[i]) {
        r += t->Value;
        // Moves to the tag's last character; the loop's own step then passes it.
        i += static_cast<std::size_t>(t->EndPos - t->StartPos);
      } else if (text[i] != '\t') {
        r += text[i];
      }
    }
    TStringList lines;
    lines.LineBreak = "\n";
    lines.SetText(r);
    result = lines.Text();
    result = ResolvePostProcessCitations(result);
    // The flag 0 replaces just the first placeholder, the one in front of the entry.
    for (int j = 0; j < FReferences.Count(); ++j)
      result += StringReplace(FReferences[j], "$refNumber", std::to_string(j + 1), 0);
    const std::string disclaimer = PrivateFile(std::string(kTemplatesFolder) + "disclaimer.snippet");
    // The disclaimer is optional: without its file the caption simply ends after the references.
    if (FileExists(disclaimer)) result += ReadWholeFile(disclaimer);
  } catch (const std::bad_alloc&) {
    UI().ShowMessage("Ran out of memory!");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An application error has occurred when generating a caption: ") + e.what());
  }
  // After an error this holds whatever was finished, or nothing when the error came before the
  // text was assembled.
  return result;
}

void TLegendGenerator::LoadToViewer(TStringList* lines) {
  if (!lines) return;
  std::string html = GenerateLegendAndReferences();
  const std::string lower = LowerCase(html);
  const std::size_t open = lower.find("<table");
  if (open != std::string::npos) {
    const std::size_t close = lower.find("</table>", open);
    // The 8 is the length of the closing tag. If there is none, everything from the opening tag to
    // the end goes.
    html.erase(open, close == std::string::npos ? std::string::npos : close + 8 - open);
  }
  lines->Clear();
  TStringList rendered;
  rendered.SetText(HtmlToPlainText(html));
  for (const std::string& line : rendered) lines->Add(Trim(line));
}

// Constants, style sheet and template file name are kept. The tags point at one another, so they
// are dropped together.
void TLegendGenerator::Clear() {
  ClearTags();
  FReferences.Clear();
  FTemplate.clear();
}

}  // namespace kest
