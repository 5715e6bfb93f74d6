#include "alignment/trace/TraceFormats.h"

namespace kest {

namespace {

void Need(std::string_view bytes, int64_t offset, int64_t count) {
  if (offset < 0 || count < 0 || offset > static_cast<int64_t>(bytes.size()) ||
      count > static_cast<int64_t>(bytes.size()) - offset)
    throw ETraceFormatError("trace file ends before its data");
}

int32_t NonNegative(uint32_t v) {
  if (v > 0x7fffffffu) throw ETraceFormatError("negative count in trace file");
  return static_cast<int32_t>(v);
}

}  // namespace

uint32_t ReadBE32(std::string_view b, int64_t offset) {
  Need(b, offset, 4);
  auto u = [&](int64_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[offset + i])); };
  return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

uint16_t ReadBE16(std::string_view b, int64_t offset) {
  Need(b, offset, 2);
  return static_cast<uint16_t>((static_cast<unsigned char>(b[offset]) << 8) |
                               static_cast<unsigned char>(b[offset + 1]));
}

std::vector<TAbifEntry> ReadAbifDirectory(std::string_view file) {
  Need(file, 0, 34);
  if (file.substr(0, 4) != "ABIF") throw ETraceFormatError("not an ABIF file");
  const int64_t count = NonNegative(ReadBE32(file, 18));
  const int64_t dirStart = NonNegative(ReadBE32(file, 26));
  Need(file, dirStart, count * 28);
  std::vector<TAbifEntry> dir;
  dir.reserve(static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    const int64_t p = dirStart + 28 * k;
    TAbifEntry e;
    e.Name = std::string(file.substr(static_cast<size_t>(p), 4));
    e.Number = static_cast<int32_t>(ReadBE32(file, p + 4));
    e.ElementType = static_cast<int16_t>(ReadBE16(file, p + 8));
    e.ElementSize = static_cast<int16_t>(ReadBE16(file, p + 10));
    e.NoOfElements = NonNegative(ReadBE32(file, p + 12));
    e.DataSize = NonNegative(ReadBE32(file, p + 16));
    e.DataStart = e.DataSize > 4 ? static_cast<int64_t>(NonNegative(ReadBE32(file, p + 20))) : p + 20;
    Need(file, e.DataStart, e.DataSize);
    dir.push_back(std::move(e));
  }
  return dir;
}

std::string_view AbifData(std::string_view file, const TAbifEntry& e) {
  Need(file, e.DataStart, e.DataSize);
  return file.substr(static_cast<size_t>(e.DataStart), static_cast<size_t>(e.DataSize));
}

const TAbifEntry* FindAbifEntry(const std::vector<TAbifEntry>& dir, std::string_view name, int32_t number) {
  for (const TAbifEntry& e : dir)
    if (e.Name == name && e.Number == number) return &e;
  return nullptr;
}

bool IsScfVersion3(std::string_view file) {
  if (file.size() < 40 || file.substr(0, 4) != ".scf") return false;
  const char v = file[36];
  return v >= '3' && v <= '9';
}

TScfHeader ReadScfHeader(std::string_view file) {
  if (!IsScfVersion3(file)) throw ETraceFormatError("not an SCF file of version 3 or later");
  Need(file, 0, 128);
  TScfHeader h;
  h.Samples = NonNegative(ReadBE32(file, 4));
  h.SamplesOffset = NonNegative(ReadBE32(file, 8));
  h.Bases = NonNegative(ReadBE32(file, 12));
  h.LeftClip = NonNegative(ReadBE32(file, 16));
  h.RightClip = NonNegative(ReadBE32(file, 20));
  h.BasesOffset = NonNegative(ReadBE32(file, 24));
  h.Version = std::string(file.substr(36, 4));
  h.SampleSize = ReadBE32(file, 40) == 2 ? 2 : 1;
  Need(file, h.SamplesOffset, int64_t{4} * h.Samples * h.SampleSize);
  // Peaks, four probability blocks and the characters; the spare bytes after them are not read.
  Need(file, h.BasesOffset, int64_t{9} * h.Bases);
  return h;
}

}  // namespace kest
