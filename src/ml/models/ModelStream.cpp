/*
 * Writes and reads numbers and strings as little-endian bytes, so the data does not depend on the
 * machine's byte order. The writer's calls end in Put and the reader's in Get, which turn a failed
 * or short transfer into an EKestError. Values carry no type marks, so reads must follow the order
 * and types of the writes. The reader also measures the stream at the start, which lets ReadString
 * refuse a length beyond the data left.
 */
#include "ml/models/ModelStream.h"

#include <cstring>
#include <istream>
#include <ostream>

#include "core/Extended80.h"
#include "core/KestErrors.h"

namespace kest {

namespace {
constexpr const char* kShortRead = "Unexpected end of the session data";
constexpr const char* kWriteFailed = "Unable to write the session data";

// Shifts the unsigned form, lowest byte first: the int32 value 258 becomes the bytes 2, 1, 0, 0.
template <class T>
void ToLittleEndian(T v, uint8_t* out) {
  using U = std::make_unsigned_t<T>;
  U u = static_cast<U>(v);
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

template <class T>
T FromLittleEndian(const uint8_t* in) {
  using U = std::make_unsigned_t<T>;
  U u = 0;
  // Starts at the highest byte, so each shift makes room for the next lower one.
  for (size_t i = sizeof(T); i-- > 0;) u = static_cast<U>((u << 8) | in[i]);
  return static_cast<T>(u);
}
}  // namespace

void TModelStreamWriter::Put(const uint8_t* bytes, size_t n) {
  if (!FOut.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n)))
    throw EKestError(kWriteFailed);
}

void TModelStreamWriter::WriteInt32(int32_t v) {
  uint8_t b[4];
  ToLittleEndian(v, b);
  Put(b, 4);
}

void TModelStreamWriter::WriteInt64(int64_t v) {
  uint8_t b[8];
  ToLittleEndian(v, b);
  Put(b, 8);
}

void TModelStreamWriter::WriteByte(uint8_t v) {
  Put(&v, 1);
}

void TModelStreamWriter::WriteDouble(double v) {
  uint64_t bits;
  // Copying the bits keeps the exact value, NaN and signed zero included, without breaking the
  // aliasing rules.
  std::memcpy(&bits, &v, sizeof bits);
  uint8_t b[8];
  ToLittleEndian(bits, b);
  Put(b, 8);
}

void TModelStreamWriter::WriteExtended(Extended v) {
  uint8_t b[kExtended80Bytes];
  DoubleToExtended80(v, b);
  Put(b, kExtended80Bytes);
}

// The length comes first and no terminator follows. An empty string is just a zero length, for
// which ReadString returns false.
void TModelStreamWriter::WriteString(const std::string& s) {
  WriteInt32(static_cast<int32_t>(s.size()));
  if (!s.empty()) Put(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Finds the end by seeking there and back to the current position. A stream that cannot tell its
// position leaves the size unknown.
TModelStreamReader::TModelStreamReader(std::istream& in) : FIn(in) {
  const std::istream::pos_type here = FIn.tellg();
  if (here == std::istream::pos_type(-1)) return;
  FIn.seekg(0, std::ios::end);
  const std::istream::pos_type end = FIn.tellg();
  FIn.seekg(here);
  if (end != std::istream::pos_type(-1) && FIn) FEnd = static_cast<int64_t>(end);
}

// Returns -1 for an unknown size, and 0 when the position can no longer be told.
int64_t TModelStreamReader::Remaining() const {
  if (FEnd < 0) return -1;
  const std::istream::pos_type here = FIn.tellg();
  if (here == std::istream::pos_type(-1)) return 0;
  return FEnd - static_cast<int64_t>(here);
}

// With an unknown size every request passes, and a shortage shows up only in Get.
bool TModelStreamReader::Has(int64_t n) const {
  const int64_t left = Remaining();
  return left < 0 || (n >= 0 && n <= left);
}

void TModelStreamReader::Get(uint8_t* bytes, size_t n) {
  if (!FIn.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(n)) ||
      FIn.gcount() != static_cast<std::streamsize>(n))
    throw EKestError(kShortRead);
}

int32_t TModelStreamReader::ReadInt32() {
  uint8_t b[4];
  Get(b, 4);
  return FromLittleEndian<int32_t>(b);
}

int64_t TModelStreamReader::ReadInt64() {
  uint8_t b[8];
  Get(b, 8);
  return FromLittleEndian<int64_t>(b);
}

uint8_t TModelStreamReader::ReadByte() {
  uint8_t b;
  Get(&b, 1);
  return b;
}

double TModelStreamReader::ReadDouble() {
  uint8_t b[8];
  Get(b, 8);
  const uint64_t bits = FromLittleEndian<uint64_t>(b);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The flag must match how the value was written, since the two forms differ in length.
Extended TModelStreamReader::ReadReal(bool Extended80) {
  if (!Extended80) return ReadDouble();
  uint8_t b[kExtended80Bytes];
  Get(b, kExtended80Bytes);
  return Extended80ToDouble(b);
}

bool TModelStreamReader::ReadString(std::string& Value) {
  const int32_t n = ReadInt32();
  // Value keeps its old content when the length is zero or negative.
  if (n <= 0) return false;
  if (!Has(n)) throw EKestError(kShortRead);
  // Grown piece by piece, so that a damaged length in a stream of unknown size allocates no more than it
  // finds.
  std::string s;
  constexpr size_t kPiece = 65536;
  // A length of 70000 is read as 65536 bytes and then 4464.
  for (size_t left = static_cast<size_t>(n); left > 0;) {
    const size_t take = left < kPiece ? left : kPiece;
    const size_t at = s.size();
    s.resize(at + take);
    Get(reinterpret_cast<uint8_t*>(s.data() + at), take);
    left -= take;
  }
  // Assigned only after the last piece has arrived, so a short read leaves Value unchanged.
  Value = std::move(s);
  return true;
}

}  // namespace kest
