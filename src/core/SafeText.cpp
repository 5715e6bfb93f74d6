/*
 * Turns text from outside into forms that can stand in markup, scripts, addresses and file paths.
 * The escapers and the name cleaner rewrite their input byte by byte and return a new string, so
 * the caller picks the one that fits the place the text goes to. The path functions work on names
 * instead: one throws on a bad name, the other probes the disk for a free one.
 */
#include "core/SafeText.h"

#include <nlohmann/json.hpp>

#include "core/KestErrors.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// One pass over the input, so the "&" of a fresh entity is not escaped again, while an input of
// "&lt;" becomes "&amp;lt;".
std::string EscapeMarkup(const std::string& text, bool apostrophe) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        if (apostrophe) {
          out += "&#39;";
          break;
        }
        // Without the apostrophe flag the character is copied like ordinary text.
        [[fallthrough]];
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string HtmlEscape(const std::string& text) {
  return EscapeMarkup(text, true);
}

std::string XmlEscape(const std::string& text) {
  return EscapeMarkup(text, false);
}

std::string JsStringLiteral(const std::string& text) {
  // dump adds the quotes and backslash escapes and keeps non-ASCII text as UTF-8; the replace
  // handler keeps it from throwing on invalid bytes.
  return JsonScriptLiteral(
      nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string JsonScriptLiteral(const std::string& jsonText) {
  // Inside a script element any "<" could start "</script" or "<!--"; none reaches the HTML parser. In JSON
  // a "<" stands only inside a string, where the escape means the same.
  std::string out;
  out.reserve(jsonText.size());
  for (const char c : jsonText) out += c == '<' ? std::string("\\u003C") : std::string(1, c);
  return out;
}

std::string UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 127: 0xE9 gives "%E9".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string SanitizeFileName(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      out += '_';
    else
      out += static_cast<char>(c);
  }
  // Runs after the replacement: "../a" is ".._a" by now and ends as "_a".
  size_t b = 0;
  while (b < out.size() && (out[b] == '.' || out[b] == ' ')) ++b;
  out.erase(0, b);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > 200) {
    out.resize(200);
    // Do not cut a UTF-8 sequence in two.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    // The loop above removed the continuation bytes, so a lead byte left at the end has lost its
    // sequence and goes too.
    if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0xC0) out.pop_back();
  }
  return out.empty() ? "_" : out;
}

fs::path SafeChildPath(const fs::path& folder, const std::string& relativeName) {
  auto refuse = [&] { throw EKestError("Refused unsafe file name \"" + relativeName + "\""); };
  if (relativeName.empty() || relativeName.find('\\') != std::string::npos ||
      relativeName.find('\0') != std::string::npos)
    refuse();
  // Checked by hand because only Windows paths parse "C:" as a root name.
  if (relativeName.size() >= 2 && relativeName[1] == ':') refuse();
  const fs::path rel(relativeName);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) refuse();
  for (const auto& part : rel)
    if (part == "..") refuse();
  return folder / rel.lexically_normal();
}

fs::path UnusedFilePath(const fs::path& folder, const std::string& name) {
  fs::path p = folder / name;
  std::error_code ec;
  if (!fs::exists(p, ec)) return p;
  const fs::path n(name);
  const std::string stem = n.stem().string();
  const std::string ext = n.extension().string();
  for (int i = 2; i < 100000; ++i) {
    // Only the last extension is split off: "a.tar.gz" is tried as "a.tar (2).gz", then "a.tar
    // (3).gz".
    p = folder / (stem + " (" + std::to_string(i) + ")" + ext);
    if (!fs::exists(p, ec)) return p;
  }
  throw EKestError("No unused file name for \"" + name + "\" in " + folder.string());
}

}  // namespace kest
