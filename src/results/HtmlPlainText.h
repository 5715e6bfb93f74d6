#pragma once
// HTML rendered as the plain text a viewer shows, for captions copied into text and spreadsheet exports.
#include <string>

namespace kest {

// Tags dropped (with the contents of head, style and script), block elements and <br> as line breaks,
// entities decoded, runs of white space inside text as one blank.
std::string HtmlToPlainText(const std::string& html);

}  // namespace kest
