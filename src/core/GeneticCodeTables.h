#pragma once
// The list of genetic codes: kept in the program file Private/Ini/KCodetables.ini (one "name=table" line per
// code, 64 letters for the codons TTT, TTC, TTA, TTG, TCT ... GGG), read afresh on every call, with the same
// 24 codes built in for when the file cannot be used.
#include <string>

namespace kest {

constexpr const char* kCodeTablesFile = "Private/Ini/KCodetables.ini";

std::string StandardCodeTable();
// The number of codes in the file; the built-in count (24) on any failure.
int CodeTableCount();
// The name of the code at a 0-based index; the built-in name on any failure, empty outside both lists.
std::string CodeTableNameAt(int index);
// The table of the first line that carries the name of the line at index; the built-in table on failure.
std::string CodeTableAt(int index);

// Code names written with blanks or with underscores (as data files write them), in any letter case and with
// blanks around them, name the same code.
bool SameCodeTableName(const std::string& a, const std::string& b);
// The index of the code of that name in the list; -1 for none.
int FindCodeTable(const std::string& name);

// The built-in codes, in the order of the shipped file.
int BuiltInCodeTableCount();
std::string BuiltInCodeTableNameAt(int index);
std::string BuiltInCodeTableAt(int index);

}  // namespace kest
