#pragma once
// Packed RGB to JPEG bytes, for making camera frames in tests and benchmarks.
#include <cstdint>
#include <vector>

namespace talvor::test {

// `chroma_h` × `chroma_v` luma pixels share one chroma sample: 2×2 is 4:2:0
// (libjpeg's default), 2×1 is 4:2:2, 1×1 is 4:4:4. `progressive` writes
// several scans; `restart_rows` puts a restart marker every that many MCU rows.
std::vector<std::uint8_t> encode_jpeg(const std::vector<std::uint8_t>& rgb, int width, int height,
                                      int quality = 75, int chroma_h = 2, int chroma_v = 2,
                                      bool progressive = false, int restart_rows = 0);

}  // namespace talvor::test
