#pragma once
// Which reader a read-count file needs, told from its first line: the annotated layout (chr, posi, wild,
// mut and ref/alt columns), the SNV-id layout (snvid, wild, mut) or the plain layout (ref/alt columns only).
#include <memory>
#include <string>

#include "tumour/data/TumourParsers.h"

namespace kest {

// Both raise "missing read counts file" for a file that does not exist and "empty read counts file" for one
// without lines.
bool IsReadCountsFile(const std::string& fileName);
// Null when the first line names no read-count layout.
std::unique_ptr<TDefaultCloneDataParser> CreateReadCountsParser(const std::string& fileName);

}  // namespace kest
