// Camera frames are outside input: any bytes, as MJPEG or as a raw format
// with a small claimed size, must decode or fail cleanly.
#include <cstddef>
#include <cstdint>

#include "tracking/frame_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  talvor::RgbImage out;
  if (size < 3) return 0;
  const std::span<const std::uint8_t> rest(data + 3, size - 3);
  const std::span<const std::uint8_t> all(data, size);
  (void)talvor::decode_mjpeg(all, out);
  // The capture thread's partial and reduced decodes of the same bytes, by
  // one decoder kept from input to input as that thread keeps it: whatever
  // an input left it in, the next must decode or fail cleanly.
  static talvor::MjpegDecoder decoder;
  if (decoder.start(all)) {
    const int x = data[0] * 3, y = data[1] * 3;
    const unsigned denominator = 1u << (data[2] % 4);
    (void)decoder.area({x - 40, y - 40, x + data[2], y + data[2]}, denominator, out);
    (void)decoder.whole(denominator, out);
    (void)decoder.area({x, y, x + 1, y + 1}, 1, out);
  }
  const auto formats = std::begin(talvor::kDecodableFormats);
  talvor::RawFrame raw;
  raw.format = formats[data[0] % 5];
  raw.width = data[1] % 64;
  raw.height = data[2] % 64;
  raw.stride = (data[0] >> 3) % 2 ? raw.width * 3 + (data[0] >> 4) : 0;
  raw.data.assign(rest.begin(), rest.end());
  (void)talvor::decode_frame(raw, out);
  return 0;
}
