#pragma once
// Reads of the TrackIR block's words as a reader outside the program sees them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "output/trackir_shm.h"

namespace talvor::test {

inline std::uint32_t word_at(const std::byte* block, std::size_t offset) {
  std::uint32_t w;
  std::memcpy(&w, block + offset, 4);
  return w;
}

// Value `index` in block order: roll, pitch, yaw, x, y, z.
inline float value_at(const std::byte* block, std::size_t index) {
  float v;
  std::memcpy(&v, block + trackir_offset::kValues + 4 * index, 4);
  return v;
}

}  // namespace talvor::test
