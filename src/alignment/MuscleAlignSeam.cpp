#include "alignment/MuscleAlignSeam.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

TMuscleAligner& Aligner() {
  // Created on first use, so a callback can be installed even during static initialisation.
  static TMuscleAligner a;
  return a;
}

TMuscleOptionsAsker& Asker() {
  static TMuscleOptionsAsker a;
  return a;
}

constexpr const char* kDnaTaken = "ABCDGHKMRSTUVWY";
constexpr const char* kProteinTaken = "ACDEFGHIKLMNPQRSTVWY";

}  // namespace

TMuscleAligner SetMuscleAligner(TMuscleAligner aligner) {
  // The parameter is a copy of its own, so after the swap it holds the previous callback to
  // return.
  std::swap(Aligner(), aligner);
  return aligner;
}

TMuscleOptionsAsker SetMuscleOptionsAsker(TMuscleOptionsAsker asker) {
  std::swap(Asker(), asker);
  return asker;
}

const TMuscleAligner& MuscleAligner() {
  return Aligner();
}

bool AskMuscleOptions(TMuscleDataType type, const std::string& geneticCode,
                      std::vector<std::string>& options) {
  // An installed asker gets the options as the caller passed them; only the default path clears
  // them first.
  if (Asker()) return Asker()(type, geneticCode, options);
  options.clear();
  options.push_back(type == snCodingDna    ? "Data Type=codons"
                    : type == snNucleotide ? "Data Type=dna"
                                           : "Data Type=protein");
  if (type == snCodingDna) options.push_back("Genetic Code Table=" + geneticCode);
  return true;
}

TMuscleInput MakeMuscleInput(const std::vector<std::string>& rows, bool isDNA) {
  TMuscleInput in;
  const char* taken = isDNA ? kDnaTaken : kProteinTaken;
  const char stand = isDNA ? 'N' : 'X';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string row = rows[i];
    for (char& c : row) {
      const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // strchr also finds the terminating zero, so a zero character has to be ruled out first or
      // it would count as taken. Gaps pass, and lower-case letters are tested as upper case.
      if (c == '-' || (up != 0 && std::strchr(taken, up))) continue;
      // The character is recorded as it was, case included: the DNA row "A?Gn" becomes "ANGN" with
      // "?n" recorded.
      in.ReplacedChars += c;
      c = stand;
    }
    in.Fasta += ">TX" + std::to_string(i) + "\n" + row + "\n";
  }
  return in;
}

TMuscleMerge MergeMuscleResult(const std::string& resultText, const std::vector<std::string>& names,
                               const std::vector<std::string>& inputRows, const std::string& replacedChars,
                               bool isDNA, std::size_t extraRecords) {
  TMuscleMerge out;
  std::vector<std::string>& headers = out.Names;
  std::vector<std::string>& rows = out.Rows;
  std::size_t at = resultText.find('>');
  while (at != std::string::npos && at < resultText.size()) {
    const std::size_t eol = resultText.find('\n', at);
    std::string header =
        Trim(resultText.substr(at + 1, eol == std::string::npos ? std::string::npos : eol - at - 1));
    // Skips the "TX" of the header, so "TX12" leaves "12".
    const std::string_view digits =
        header.size() > 2 ? std::string_view(header).substr(2) : std::string_view();
    int32_t number = -1;
    // Only a profile's target has a header of its own.
    if (!TryStrToInt(digits, number)) {
      // Repeats the failed conversion only to raise its error; with extra records expected, the
      // header is kept as it stands.
      if (extraRecords == 0) StrToInt(digits);
      number = -1;
    }
    if (number >= 0 && static_cast<std::size_t>(number) < names.size()) header = names[number];
    const std::size_t next = eol == std::string::npos ? std::string::npos : resultText.find('>', eol);
    std::string body;
    if (eol != std::string::npos)
      body = resultText.substr(eol + 1, next == std::string::npos ? std::string::npos : next - eol - 1);
    std::erase(body, '\r');
    std::erase(body, '\n');
    headers.push_back(std::move(header));
    rows.push_back(Trim(body));
    at = next;
  }
  if (headers.size() != names.size() + extraRecords) {
    out.Messages.push_back(
        "Warning: The number of taxa which MUSCLE returned differs from the number of selected taxa in "
        "Kest.\nThis can happen if for example one sequence was completely empty, or MUSCLE eliminated "
        "it for some reason.");
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (std::find(headers.begin(), headers.end(), names[i]) != headers.end()) continue;
      const std::size_t length = i < inputRows.size() ? inputRows[i].size() : 0;
      // Puts a missing record near its old place: names A, B, C with only A and C returned get B
      // inserted at 1. It is filled with gaps to the length of its input row.
      const std::size_t place = std::min(i, headers.size());
      headers.insert(headers.begin() + static_cast<std::ptrdiff_t>(place), names[i]);
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(place), std::string(length, '-'));
      out.Messages.push_back(
          "The selection for sequence named '" + names[i] +
          "' was removed from the final MUSCLE alignment, because it was empty or contained "
          "only gaps.  Kest added the sequence back in for you, but you may want to remove "
          "it if it's not necessary.");
    }
  }
  for (std::size_t i = 0; i < names.size() && i < headers.size(); ++i) {
    // Searching from i on leaves the places already settled alone, so equal names are matched to
    // different records. For names A, B and headers B, T, A the swaps give A, T, B and then A, B,
    // T, which moves the extra record T to the end.
    const auto it = std::find(headers.begin() + static_cast<std::ptrdiff_t>(i), headers.end(), names[i]);
    if (it == headers.end()) continue;
    const auto j = static_cast<std::size_t>(it - headers.begin());
    std::swap(headers[i], headers[j]);
    std::swap(rows[i], rows[j]);
  }
  const char stand = isDNA ? 'N' : 'X';
  // One counter runs through all rows, because the characters were recorded row after row in input
  // order. Restoring must therefore follow the reordering above; rows made only of gaps use up
  // none.
  std::size_t next = 0;
  for (std::string& row : rows)
    for (char& c : row)
      if (c == stand && next < replacedChars.size()) c = replacedChars[next++];
  for (const std::string& m : out.Messages) out.Warning += m;
  return out;
}

std::string MuscleExitStatusMessage(int32_t status) {
  switch (status) {
    case msOk:
      return {};
    case msNoOutput:
      return "Alignment Failed. The MUSCLE application did not produce any output.";
    case msLogUnfinished:
      return "Alignment Failed. The MUSCLE log file did not end properly, suggesting an unhandled exception.";
    case msOutOfMemory:
    case msOutOfMemoryLog:
      return "MUSCLE alignment failed with an \"OUT OF MEMORY\" error.";
    case msNoLog:
      return "Alignment Failed. No MUSCLE alignment log file was found which indicates that MUSCLE crashed.";
    case msFatal:
      return "Alignment Failed. THe MUSCLE application reported a \"Fatal Exception\".";
    default:
      // Statuses from 10 up give no text here, while other unlisted ones such as 2 or 7 give the
      // general message.
      return status >= 10 ? std::string() : "MUSCLE alignment failed with an unknown error.";
  }
}

}  // namespace kest
