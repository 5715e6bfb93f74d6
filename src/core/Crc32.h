#pragma once
// The CRC-32 of IEEE 802.3 (zip, PNG) that guards files written in one piece and read back.
#include <cstddef>
#include <cstdint>

namespace kest {

// Folds the bytes into the register (the caller presets it to 0xFFFFFFFF and complements the end result);
// returns the pointer just past the last byte. A count of 0 leaves the register unchanged.
const uint8_t* CrcUpdate(const uint8_t* bytes, size_t count, uint32_t& reg);

// The whole checksum of one block: preset, update, complement.
uint32_t Crc32Of(const void* bytes, size_t count);

}  // namespace kest
