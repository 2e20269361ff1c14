#pragma once
// Packed RGB to JPEG bytes, for making camera frames in tests and benchmarks.
#include <cstdint>
#include <vector>

namespace talvor::test {

std::vector<std::uint8_t> encode_jpeg(const std::vector<std::uint8_t>& rgb, int width, int height,
                                      int quality = 75);

}  // namespace talvor::test
