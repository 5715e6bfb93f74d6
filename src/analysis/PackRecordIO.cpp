/*
 * Converts integers, bytes, doubles and byte runs to stream bytes and back by shifting, so the
 * host's byte order does not matter. Each read ends in ReadRaw, which throws when the stream runs
 * short, and each write ends in CheckWritten. Neither side stores tags or lengths by itself, so a
 * record must be read with the same calls in the same order as it was written.
 */
#include "analysis/PackRecordIO.h"

#include <algorithm>
#include <cstring>

#include "core/KestErrors.h"

namespace kest {

TPackRecordReader::TPackRecordReader(std::istream& in) : FIn(in) {}

int64_t TPackRecordReader::Remaining() const {
  std::istream& in = FIn;
  if (!in.good()) return 0;
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) return -1;
  // The size is found by seeking to the end and back, so the read position is the same afterwards.
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(here);
  if (end == std::streampos(-1) || !in.good()) {
    // A stream in a failed state ignores seekg, so the state is cleared before the position is
    // restored.
    in.clear();
    in.seekg(here);
    return -1;
  }
  return static_cast<int64_t>(end - here);
}

void TPackRecordReader::ReadRaw(char* buf, std::streamsize n) {
  if (n <= 0) return;
  FIn.read(buf, n);
  if (FIn.gcount() != n) throw EKestError("the record ends too early");
}

int32_t TPackRecordReader::ReadInt32() {
  unsigned char b[4];
  ReadRaw(reinterpret_cast<char*>(b), 4);
  // Bytes 01 02 00 00 give 1 + 2 * 256 = 513. The shifts are done unsigned, so a high top byte
  // cannot overflow an int.
  const uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return static_cast<int32_t>(u);
}

uint8_t TPackRecordReader::ReadByte() {
  char c;
  ReadRaw(&c, 1);
  return static_cast<uint8_t>(c);
}

double TPackRecordReader::ReadDouble() {
  unsigned char b[8];
  ReadRaw(reinterpret_cast<char*>(b), 8);
  uint64_t u = 0;
  // Starts with the last byte, which is the most significant one.
  for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

std::string TPackRecordReader::ReadBytes(int64_t count) {
  if (count < 0) throw EKestError("the record holds a negative length");
  const int64_t left = Remaining();
  if (left >= 0 && count > left) throw EKestError("the record holds a length beyond its end");
  std::string s;
  // Without a known size the bytes come in pieces, so a bad length cannot reserve memory up front.
  constexpr int64_t Piece = 4096;
  while (static_cast<int64_t>(s.size()) < count) {
    const int64_t n = std::min(Piece, count - static_cast<int64_t>(s.size()));
    const size_t at = s.size();
    s.resize(at + static_cast<size_t>(n));
    ReadRaw(s.data() + at, static_cast<std::streamsize>(n));
  }
  return s;
}

void TPackRecordWriter::WriteInt32(int32_t v) {
  // Through uint32_t, -2 becomes FE FF FF FF on the stream.
  const uint32_t u = static_cast<uint32_t>(v);
  const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
  FOut.write(b, 4);
  CheckWritten();
}

void TPackRecordWriter::WriteByte(uint8_t v) {
  FOut.put(static_cast<char>(v));
  CheckWritten();
}

void TPackRecordWriter::WriteDouble(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  FOut.write(b, 8);
  CheckWritten();
}

void TPackRecordWriter::WriteBytes(const std::string& bytes) {
  FOut.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  CheckWritten();
}

void TPackRecordWriter::CheckWritten() {
  if (!FOut) throw EKestError("the record could not be written");
}

}  // namespace kest
