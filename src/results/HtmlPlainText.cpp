/*
 * Walks the HTML once, character by character, and builds the plain text as it goes. A tag is
 * consumed whole and leaves at most a line break. White space is only noted in pendingBlank and
 * written as one blank when the next visible character comes, so blanks at the start or end of a
 * line vanish. DecodeEntity handles '&' and moves the shared index itself.
 */
#include "results/HtmlPlainText.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "core/PascalRtl.h"
#include "core/StringUtils.h"

namespace kest {

namespace {

bool IsBlockElement(const std::string& name) {
  static const char* const blocks[] = {"p",          "div",   "br", "h1", "h2", "h3", "h4",
                                       "h5",         "h6",    "li", "ul", "ol", "tr", "table",
                                       "blockquote", "title", "hr", "dl", "dt", "dd"};
  for (const char* b : blocks)
    if (name == b) return true;
  return false;
}

// The entity at html[i] ('&'), appended to out; false when it is no entity (the '&' stays).
bool DecodeEntity(const std::string& html, std::size_t& i, std::string& out) {
  const std::size_t semi = html.find(';', i);
  // Limits the name to nine characters, so a '&' in prose with a semicolon far behind it stays a
  // plain '&'.
  if (semi == std::string::npos || semi - i > 10) return false;
  const std::string name = html.substr(i + 1, semi - i - 1);
  static const std::pair<const char*, const char*> named[] = {
      {"amp", "&"},  {"lt", "<"},   {"gt", ">"},         {"quot", "\""},
      {"apos", "'"}, {"nbsp", " "}, {"copy", "\xC2\xA9"}};
  for (const auto& [n, text] : named)
    if (name == n) {
      out += text;
      i = semi;
      return true;
    }
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    char* end = nullptr;
    const char* digits = name.c_str() + (hex ? 2 : 1);
    const unsigned long code = std::strtoul(digits, &end, hex ? 16 : 10);
    if (end == digits || *end != '\0') return false;
    AppendUtf8(out, code);
    i = semi;
    return true;
  }
  return false;
}

}  // namespace

std::string HtmlToPlainText(const std::string& html) {
  const std::string lower = LowerCase(html);
  std::string out;
  bool pendingBlank = false;
  auto newLine = [&] {
    out += '\n';
    pendingBlank = false;
  };
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '<') {
      if (html.compare(i, 4, "<!--") == 0) {
        const std::size_t end = html.find("-->", i);
        // Stops on the '>' of the comment's end, since the loop's ++i steps past it; an unclosed
        // comment swallows the rest.
        i = end == std::string::npos ? html.size() : end + 2;
        continue;
      }
      const std::size_t close = html.find('>', i);
      if (close == std::string::npos) break;
      const bool closing = i + 1 < close && html[i + 1] == '/';
      std::size_t k = i + (closing ? 2 : 1);
      const std::size_t nameStart = k;
      while (k < close && std::isalnum(static_cast<unsigned char>(html[k]))) ++k;
      const std::string name = LowerCase(html.substr(nameStart, k - nameStart));
      i = close;
      if (!closing && (name == "head" || name == "style" || name == "script")) {
        const std::size_t end = lower.find("</" + name, close);
        i = end == std::string::npos ? std::string::npos : lower.find('>', end);
        if (i == std::string::npos) break;
        continue;
      }
      // Opening and closing tags both break the line, so "<p>a</p>" gives a line break, "a" and
      // another line break.
      if (IsBlockElement(name)) newLine();
      continue;
    }
    if (static_cast<unsigned char>(c) <= ' ') {
      pendingBlank = !out.empty() && out.back() != '\n';
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    // On success i stands on the ';'. A decoded nbsp is written directly, so several in a row are
    // not merged.
    if (c == '&' && DecodeEntity(html, i, out)) continue;
    out += c;
  }
  return out;
}

}  // namespace kest
