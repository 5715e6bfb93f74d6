#pragma once
// Text routines many windows share: cleaning of taxon and code names, blank-filling for fixed-column
// output, splitting at a separator text, window captions, regular-expression replacement over a list,
// Base64 into a stream and Booleans for scripts. Texts are handled byte by byte.
#include <iosfwd>
#include <string>

#include "core/StringList.h"

namespace kest {

// Keeps letters, digits and ( ) * + - . / : = \ | (the first character a letter, digit, "+", "-" or "."),
// other characters become blanks, runs of blanks one blank, at most 1024 characters.
void CleanTaxonName(std::string& name);
void NormalizeTaxonName(std::string& name);
// Only letters, digits and single blanks; cut to maxLength when that is positive.
void CleanCodeName(std::string& name, int maxLength);

std::string Spaces(int n);
// Blanks appended up to the length, for lengths below 1024.
std::string PadStrRight(const std::string& text, int length);
std::string PadRightSpaces(const std::string& text, int length);
// Blanks appended up to the length, but never beyond 40 characters.
std::string PadWithSpaces(const std::string& text, int length);
// Exactly the length: padded, or the middle replaced by "[...]".
std::string FitTextToWidth(const std::string& text, int length);
std::string SpacesToUnderscores(const std::string& text);
std::string FormatWindowCaption(const std::string& title);
std::string BoolToLowerStr(bool value);
bool StrEndsWith(const std::string& text, const std::string& suffix);
std::string RemoveBlanks(const std::string& text);

// The pieces between occurrences of the separator, untrimmed; with skipBlank, blank pieces are left out.
void SplitTextToStrings(const std::string& text, const std::string& separator, TStringList& list,
                        bool skipBlank);
// Every match of the pattern replaced literally by the replacement, in the name and the value of
// name=value lines separately. An invalid pattern raises EKestError.
TStringList RegexReplaceInList(const TStringList& list, const std::string& pattern,
                               const std::string& replacement);
// Decodes the Base64 text into the stream at its position and rewinds the stream; false for a blank text.
bool Base64ToStream(const std::string& text, std::iostream& stream);

}  // namespace kest
