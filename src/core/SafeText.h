#pragma once
// The one place where text from data files, names or servers is made safe for HTML, scripts, addresses and
// file paths.
#include <filesystem>
#include <string>

namespace kest {

// & < > " and ' replaced by their entities.
std::string HtmlEscape(const std::string& text);
// & " < > as entities (for texts written into SVG); each input character is escaped once, so entities in
// the input are escaped too.
std::string XmlEscape(const std::string& text);
// A double-quoted JavaScript string literal (JSON encoding, "</" written as "<\/" so it cannot close a
// script element). Invalid UTF-8 bytes become U+FFFD.
std::string JsStringLiteral(const std::string& text);
// A JSON text as a script literal, every "<" escaped as JsStringLiteral does.
std::string JsonScriptLiteral(const std::string& jsonText);
// Percent-encoding of everything but the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string UrlEncode(const std::string& text);

// A file name (no folders) made from a name in data: separators, reserved and control characters become
// "_", leading dots and blanks are dropped, the length is limited to 200 bytes; never empty.
std::string SanitizeFileName(const std::string& name);
// The path of a relative entry name inside folder. Absolute names, drive letters, backslashes, empty
// names and ".." components are refused with EKestError, so the result never leaves the folder.
std::filesystem::path SafeChildPath(const std::filesystem::path& folder, const std::string& relativeName);
// folder/name when no such file exists, else folder/"stem (2).ext", "(3)" ... so nothing is overwritten.
std::filesystem::path UnusedFilePath(const std::filesystem::path& folder, const std::string& name);

}  // namespace kest
