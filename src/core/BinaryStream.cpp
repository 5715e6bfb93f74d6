/*
 * Converts values to and from fixed little-endian bytes, whatever the byte order of the machine.
 * Each write ends in WriteBytes and each read in ReadBytes, which hold the stream error checks.
 * The reader measures the stream once and counts down from there, so nothing else may move the
 * stream while it is in use.
 */
#include "core/BinaryStream.h"

#include <cstring>
#include <type_traits>

#include "core/Extended80.h"
#include "core/KestErrors.h"

namespace kest {

namespace {
// Shifts work on the unsigned type, so negative values keep their bit pattern: 258 gives 02 01 00
// 00 and -1 gives four FF bytes.
template <class T>
void ToLittleEndian(T v, uint8_t* out) {
  const auto u = static_cast<std::make_unsigned_t<T>>(v);
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

template <class T>
T FromLittleEndian(const uint8_t* in) {
  std::make_unsigned_t<T> u = 0;
  for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::make_unsigned_t<T>>(in[i]) << (8 * i);
  return static_cast<T>(u);
}
}  // namespace

void TBinaryWriter::WriteBytes(const void* data, size_t count) {
  FOut.write(static_cast<const char*>(data), static_cast<std::streamsize>(count));
  if (!FOut) throw EKestError("Unable to write the session data");
}

void TBinaryWriter::WriteByte(uint8_t v) {
  WriteBytes(&v, 1);
}

void TBinaryWriter::WriteInt32(int32_t v) {
  uint8_t b[4];
  ToLittleEndian(v, b);
  WriteBytes(b, 4);
}

void TBinaryWriter::WriteInt64(int64_t v) {
  uint8_t b[8];
  ToLittleEndian(v, b);
  WriteBytes(b, 8);
}

void TBinaryWriter::WriteDouble(double v) {
  // The bits are copied unchanged, so NaN payloads and the sign of zero survive.
  uint64_t u;
  std::memcpy(&u, &v, 8);
  uint8_t b[8];
  ToLittleEndian(u, b);
  WriteBytes(b, 8);
}

void TBinaryWriter::WriteExtended(double v) {
  uint8_t b[kExtended80Bytes];
  DoubleToExtended80(v, b);
  WriteBytes(b, kExtended80Bytes);
}

void TBinaryWriter::WriteString(const std::string& s) {
  if (s.size() > static_cast<size_t>(INT32_MAX)) throw EKestError("Text too long for a session record");
  WriteInt32(static_cast<int32_t>(s.size()));
  if (!s.empty()) WriteBytes(s.data(), s.size());
}

// Measures from the current position to the end and then seeks back. A stream that cannot tell its
// position leaves the count at 0, so the first read of any byte raises.
TBinaryReader::TBinaryReader(std::istream& in) : FIn(in), FRemaining(0) {
  const auto here = FIn.tellg();
  if (here < 0) return;
  FIn.seekg(0, std::ios::end);
  const auto end = FIn.tellg();
  FIn.seekg(here);
  if (end >= here) FRemaining = static_cast<int64_t>(end - here);
}

void TBinaryReader::ReadBytes(void* data, size_t count) {
  if (static_cast<int64_t>(count) > FRemaining)
    throw EKestError("Damaged session data: the record ends early");
  FIn.read(static_cast<char*>(data), static_cast<std::streamsize>(count));
  if (FIn.gcount() != static_cast<std::streamsize>(count))
    throw EKestError("Damaged session data: the record ends early");
  FRemaining -= static_cast<int64_t>(count);
}

uint8_t TBinaryReader::ReadByte() {
  uint8_t b;
  ReadBytes(&b, 1);
  return b;
}

int32_t TBinaryReader::ReadInt32() {
  uint8_t b[4];
  ReadBytes(b, 4);
  return FromLittleEndian<int32_t>(b);
}

int64_t TBinaryReader::ReadInt64() {
  uint8_t b[8];
  ReadBytes(b, 8);
  return FromLittleEndian<int64_t>(b);
}

double TBinaryReader::ReadDouble() {
  uint8_t b[8];
  ReadBytes(b, 8);
  const auto u = FromLittleEndian<uint64_t>(b);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

double TBinaryReader::ReadExtended() {
  uint8_t b[kExtended80Bytes];
  ReadBytes(b, kExtended80Bytes);
  return Extended80ToDouble(b);
}

std::string TBinaryReader::ReadString(int64_t maxLength) {
  const int32_t len = ReadInt32();
  if (len < 0 || len > maxLength)
    throw EKestError("Damaged session data: a text length of " + std::to_string(len) + " is not possible");
  // This has to come before the string is made, else a damaged length could ask for up to 2 GB.
  CheckCount(len, 1, "text length");
  std::string s(static_cast<size_t>(len), '\0');
  if (len > 0) ReadBytes(s.data(), s.size());
  return s;
}

bool TBinaryReader::ReadNonEmptyString(std::string& value) {
  const int32_t len = ReadInt32();
  if (len <= 0) return false;
  CheckCount(len, 1, "text length");
  // Reading into a local string leaves value untouched when ReadBytes raises.
  std::string s(static_cast<size_t>(len), '\0');
  ReadBytes(s.data(), s.size());
  value = std::move(s);
  return true;
}

void TBinaryReader::CheckCount(int64_t count, int64_t elementSize, const char* what) const {
  // Dividing avoids the overflow that count * elementSize could have. With 10 bytes left and
  // elements of 4, 10 / 4 = 2, so a count of 3 is refused. An element size of 0 checks only the
  // sign.
  if (count < 0 || (elementSize > 0 && count > FRemaining / elementSize))
    throw EKestError(std::string("Damaged session data: the ") + what + " " + std::to_string(count) +
                     " does not fit in the record");
}

}  // namespace kest
