/*
 * Picks a parser for a read-count file by looking for marker words in its lower-cased first line.
 * Both public functions share that one test, so a file is recognised exactly when a parser can be
 * created for it.
 */
#include "tumour/data/ReadCountsFile.h"

#include <fstream>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

enum TLayout { lyNone, lyAnnotated, lySnvId, lyPlain };

TLayout LayoutOf(const std::string& fileName) {
  if (!FileExists(fileName)) throw EKestError("missing read counts file");
  std::ifstream in(fileName, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) throw EKestError("empty read counts file");
  const std::string first = LowerCase(line);
  auto has = [&](const char* word) { return first.find(word) != std::string::npos; };
  // The richest layout is tested first, because its header also passes the plain test below.
  // "SnvID Wild Mut S1:ref S1:alt" lacks "chr" and "posi", so it falls through to the SNV-id
  // layout.
  if (has("chr") && has("posi") && has("wild") && has("mut") && has(":alt") && has(":ref"))
    return lyAnnotated;
  if (has("snvid") && has("wild") && has("mut")) return lySnvId;
  if (has(":alt") && has(":ref")) return lyPlain;
  return lyNone;
}

}  // namespace

bool IsReadCountsFile(const std::string& fileName) {
  return LayoutOf(fileName) != lyNone;
}

std::unique_ptr<TDefaultCloneDataParser> CreateReadCountsParser(const std::string& fileName) {
  switch (LayoutOf(fileName)) {
    case lyAnnotated:
      return std::make_unique<TAnnotatedCloneDataParser>();
    case lySnvId:
      return std::make_unique<TAnnotatedCloneDataParser2>();
    case lyPlain:
      return std::make_unique<TDefaultCloneDataParser>();
    case lyNone:
      break;
  }
  return nullptr;
}

}  // namespace kest
