#include "tracking/face/face_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "tracking/face/face_crop_paths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALVOR_CROP_AVX2 1
#include <immintrin.h>
#endif

namespace talvor {

namespace {

// One pixel's three channels as floats (the fourth lane is the next byte).
#if defined(__SSE2__)
using Rgb = __m128;
inline Rgb load_rgb(const uint8_t* p) {
  int32_t bits;
  std::memcpy(&bits, p, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero);
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(bytes, zero));
}
inline Rgb lerp(Rgb a, Rgb b, float t) {
  return _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(t), _mm_sub_ps(b, a)));
}
inline void store_rgb(Rgb v, float scale, float* dst) {
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, _mm_mul_ps(v, _mm_set1_ps(scale)));
  dst[0] = lanes[0];
  dst[1] = lanes[1];
  dst[2] = lanes[2];
}
#else
struct Rgb {
  float c[3];
};
inline Rgb load_rgb(const uint8_t* p) { return {{float(p[0]), float(p[1]), float(p[2])}}; }
inline Rgb lerp(Rgb a, Rgb b, float t) {
  return {{a.c[0] + t * (b.c[0] - a.c[0]), a.c[1] + t * (b.c[1] - a.c[1]),
           a.c[2] + t * (b.c[2] - a.c[2])}};
}
inline void store_rgb(Rgb v, float scale, float* dst) {
  for (int k = 0; k < 3; ++k) dst[k] = v.c[k] * scale;
}
#endif

constexpr float kToUnit = 1.0f / 255.0f;

// What the samples of one crop share. Row i starts at (row_x, row_y) and
// its sample j lies at (row_x + j·step_x, row_y + j·step_y), already shifted
// by half a pixel.
struct CropFrame {
  std::span<const uint8_t> rgb;
  int width = 0;
  int height = 0;
  size_t stride = 0;
  int n = 0;
  float center_x = 0;
  float center_y = 0;
  float c = 0;  // cos and sin of the rotation
  float s = 0;
  float pitch = 0;
  float first = 0;  // u, v of index 0
  float step_x = 0;
  float step_y = 0;
  int64_t ahead = 0;  // bytes from a sample's top left pixel to the next row's sample

  void row_start(int i, float& row_x, float& row_y) const {
    const float v = first + static_cast<float>(i) * pitch;
    row_x = center_x + first * c - v * s - 0.5f;
    row_y = center_y + first * s + v * c - 0.5f;
  }

  // The frame rows a crop row reads have mostly left the cache since they
  // were decoded, and a row's short runs of pixels are too short for the
  // processor's own prefetching: a block asks for the two frame rows below
  // the next crop row's first one, around its sample at byte `at`.
  void prefetch_next_row(int64_t at) const {
#if defined(__SSE2__) && defined(__GNUC__)
    const int64_t last = static_cast<int64_t>(rgb.size()) - 1;
    for (int64_t below : {1, 2}) {
      const int64_t target = std::clamp<int64_t>(at + ahead + below * static_cast<int64_t>(stride), 0, last);
      // Written out: for the baseline x86-64 target the compiler drops its
      // prefetch built-in.
      asm volatile("prefetcht0 %0" : : "m"(rgb[static_cast<size_t>(target)]));
    }
#else
    (void)at;
#endif
  }
};

// Truncation is floor for positive values and one too high for negative ones.
inline int floor_int(float value) {
  const int t = static_cast<int>(value);
  return static_cast<float>(t) > value ? t - 1 : t;
}

// One sample at (x, y). Every faster path gives these values to the bit.
void sample(const CropFrame& f, float x, float y, float* dst) {
  // Outside (-1, W) × (-1, H) no neighbour lies in the frame; this also
  // keeps NaN and huge positions away from the integer conversion.
  if (!(x > -1.0f && x < static_cast<float>(f.width) && y > -1.0f && y < static_cast<float>(f.height))) {
    dst[0] = dst[1] = dst[2] = 0.0f;
    return;
  }
  const int x0 = floor_int(x), y0 = floor_int(y);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Inside the frame, with room for whole 4-byte reads of both rows.
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < f.width && y0 + 1 < f.height) {
    const size_t at = static_cast<size_t>(y0) * f.stride + static_cast<size_t>(x0) * 3;
    if (at + f.stride + 7 <= f.rgb.size()) {
      const uint8_t* p = f.rgb.data() + at;
      const uint8_t* q = p + f.stride;
      const Rgb top = lerp(load_rgb(p), load_rgb(p + 3), fx);
      const Rgb bottom = lerp(load_rgb(q), load_rgb(q + 3), fx);
      store_rgb(lerp(top, bottom, fy), kToUnit, dst);
      return;
    }
  }
  // At the frame's edge: a pixel outside contributes 0.
  const auto pixel = [&](int px, int py) -> const uint8_t* {
    if (px < 0 || py < 0 || px >= f.width || py >= f.height) return nullptr;
    return f.rgb.data() + static_cast<size_t>(py) * f.stride + static_cast<size_t>(px) * 3;
  };
  const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  const uint8_t* taps[4] = {pixel(x0, y0), pixel(x0 + 1, y0), pixel(x0, y0 + 1), pixel(x0 + 1, y0 + 1)};
  float sum[3] = {0, 0, 0};
  for (int t = 0; t < 4; ++t) {
    if (!taps[t]) continue;
    for (int ch = 0; ch < 3; ++ch) sum[ch] += weights[t] * taps[t][ch];
  }
  for (int ch = 0; ch < 3; ++ch) dst[ch] = sum[ch] * kToUnit;
}

// Samples [j, end) of a row, one at a time.
void span_scalar(const CropFrame& f, float row_x, float row_y, int j, int end, float* dst) {
  for (; j < end; ++j, dst += 3) {
    sample(f, row_x + static_cast<float>(j) * f.step_x, row_y + static_cast<float>(j) * f.step_y, dst);
  }
}

#if defined(__SSE2__)
// Four neighbouring samples at once, each channel of the four in one vector.
// Every lane does what sample() does, in the same order, so the values are
// the same to the bit. False (nothing written) unless all four lie wholly
// inside the frame.
inline bool sample_four(const CropFrame& f, float row_x, float row_y, int j, float* dst) {
  const __m128 jf = _mm_add_ps(_mm_set1_ps(static_cast<float>(j)), _mm_setr_ps(0, 1, 2, 3));
  const __m128 x = _mm_add_ps(_mm_set1_ps(row_x), _mm_mul_ps(jf, _mm_set1_ps(f.step_x)));
  const __m128 y = _mm_add_ps(_mm_set1_ps(row_y), _mm_mul_ps(jf, _mm_set1_ps(f.step_y)));
  const auto floor_lanes = [](__m128 v) {
    const __m128i t = _mm_cvttps_epi32(v);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), v)));  // -1 where too high
  };
  const __m128i x0 = floor_lanes(x), y0 = floor_lanes(y);
  // Whole 4-byte reads of both neighbours stay inside their row when
  // x0 < W - 2; the last columns and NaN or huge positions (which convert
  // to the lowest integer, or wrap to the highest) go one at a time.
  const __m128i minus_one = _mm_set1_epi32(-1);
  const __m128i fits = _mm_and_si128(
      _mm_and_si128(_mm_cmpgt_epi32(x0, minus_one), _mm_cmplt_epi32(x0, _mm_set1_epi32(f.width - 2))),
      _mm_and_si128(_mm_cmpgt_epi32(y0, minus_one), _mm_cmplt_epi32(y0, _mm_set1_epi32(f.height - 1))));
  if (_mm_movemask_ps(_mm_castsi128_ps(fits)) != 0xF) return false;
  alignas(16) int32_t xs[4], ys[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(xs), x0);
  _mm_store_si128(reinterpret_cast<__m128i*>(ys), y0);
  const uint8_t* p[4];
  for (int k = 0; k < 4; ++k) {
    p[k] = f.rgb.data() + static_cast<size_t>(ys[k]) * f.stride + static_cast<size_t>(xs[k]) * 3;
  }
  f.prefetch_next_row(p[3] - f.rgb.data());
  const auto word = [](const uint8_t* at) {
    int32_t bits;
    std::memcpy(&bits, at, 4);
    return bits;
  };
  // Each tap of the four samples: top left, top right, bottom left, bottom right.
  const size_t offsets[4] = {0, 3, f.stride, f.stride + 3};
  __m128i taps[4];
  for (int t = 0; t < 4; ++t) {
    taps[t] = _mm_setr_epi32(word(p[0] + offsets[t]), word(p[1] + offsets[t]), word(p[2] + offsets[t]),
                             word(p[3] + offsets[t]));
  }
  const __m128 fx = _mm_sub_ps(x, _mm_cvtepi32_ps(x0)), fy = _mm_sub_ps(y, _mm_cvtepi32_ps(y0));
  const __m128i byte = _mm_set1_epi32(0xFF);
  const auto channel = [&](int tap, int shift) {
    return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(taps[tap], shift), byte));
  };
  const auto lerp4 = [](__m128 a, __m128 b, __m128 t) { return _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(b, a))); };
  __m128 c[3];
  for (int ch = 0; ch < 3; ++ch) {
    const __m128 top = lerp4(channel(0, 8 * ch), channel(1, 8 * ch), fx);
    const __m128 bottom = lerp4(channel(2, 8 * ch), channel(3, 8 * ch), fx);
    c[ch] = _mm_mul_ps(lerp4(top, bottom, fy), _mm_set1_ps(kToUnit));
  }
  // R, G, B of four samples to r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3.
  const __m128 rg_lo = _mm_unpacklo_ps(c[0], c[1]), rg_hi = _mm_unpackhi_ps(c[0], c[1]);
  const __m128 b0r1 = _mm_shuffle_ps(c[2], rg_lo, _MM_SHUFFLE(2, 2, 0, 0));
  const __m128 g1b1 = _mm_shuffle_ps(rg_lo, c[2], _MM_SHUFFLE(1, 1, 3, 3));
  const __m128 b2r3 = _mm_shuffle_ps(c[2], rg_hi, _MM_SHUFFLE(2, 2, 2, 2));
  const __m128 g3b3 = _mm_shuffle_ps(rg_hi, c[2], _MM_SHUFFLE(3, 3, 3, 3));
  _mm_storeu_ps(dst, _mm_shuffle_ps(rg_lo, b0r1, _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeu_ps(dst + 4, _mm_shuffle_ps(g1b1, rg_hi, _MM_SHUFFLE(1, 0, 2, 0)));
  _mm_storeu_ps(dst + 8, _mm_shuffle_ps(b2r3, g3b3, _MM_SHUFFLE(2, 0, 2, 0)));
  return true;
}
#endif

// Samples [j, end) of a row, four at a time where they lie inside the frame.
void span_sse2(const CropFrame& f, float row_x, float row_y, int j, int end, float* dst) {
#if defined(__SSE2__)
  while (j < end) {
    if (j + 4 <= end && sample_four(f, row_x, row_y, j, dst)) {
      j += 4;
      dst += 12;
      continue;
    }
    span_scalar(f, row_x, row_y, j, j + 1, dst);
    ++j;
    dst += 3;
  }
#else
  span_scalar(f, row_x, row_y, j, end, dst);
#endif
}

#if defined(TALVOR_CROP_AVX2)
#define TALVOR_AVX2 __attribute__((target("avx2")))
TALVOR_AVX2 inline __m256i floor_lanes(__m256 v) {
  const __m256i t = _mm256_cvttps_epi32(v);
  return _mm256_add_epi32(t, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(t), v, _CMP_GT_OQ)));  // -1 where too high
}
TALVOR_AVX2 inline __m256 lerp8(__m256 a, __m256 b, __m256 t) {
  return _mm256_add_ps(a, _mm256_mul_ps(t, _mm256_sub_ps(b, a)));
}
// A sample's two top pixels (and two more bytes) in the low half, the two
// below them in the high half.
TALVOR_AVX2 inline __m128i pixel_square(const uint8_t* top, const uint8_t* bottom, uint32_t offset) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + offset)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + offset)));
}

// Eight samples at a time. Each lane again does what sample() does, in the
// same order. Blocks wholly outside the frame are zeros; blocks across its
// edge go four or one at a time.
TALVOR_AVX2 void crop_avx2(const CropFrame& f, float* dst) {
  const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256 sx = _mm256_set1_ps(f.step_x), sy = _mm256_set1_ps(f.step_y);
  const __m256 minus_one_f = _mm256_set1_ps(-1.0f);
  const __m256 fw = _mm256_set1_ps(static_cast<float>(f.width)), fh = _mm256_set1_ps(static_cast<float>(f.height));
  const __m256i minus_one = _mm256_set1_epi32(-1);
  const __m256i last_x = _mm256_set1_epi32(f.width - 2), last_y = _mm256_set1_epi32(f.height - 1);
  const __m256i stride = _mm256_set1_epi32(static_cast<int>(f.stride)), three = _mm256_set1_epi32(3);
  // A pixel square's bytes regrouped per channel, each 32 bits holding the
  // channel's top left, top right, bottom left and bottom right values.
  const __m256i by_channel = _mm256_setr_epi8(0, 3, 8, 11, 1, 4, 9, 12, 2, 5, 10, 13, -1, -1, -1, -1,  //
                                              0, 3, 8, 11, 1, 4, 9, 12, 2, 5, 10, 13, -1, -1, -1, -1);
  const __m256i low_byte = _mm256_set1_epi32(0xFF);
  // Byte 1 or 2 of each 32 bits moved to its lowest byte, the rest zero
  // (byte shuffles index within each 16 bytes).
  const __m256i second_byte = _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1,  //
                                               1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1);
  const __m256i third_byte = _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1,  //
                                              2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
  const __m256 to_unit = _mm256_set1_ps(kToUnit);
  // R, G and B turned so that blends interleave them.
  const __m256i turn_r = _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5);
  const __m256i turn_g = _mm256_setr_epi32(5, 0, 3, 6, 1, 4, 7, 2);
  const __m256i turn_b = _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7);
  const uint8_t* top = f.rgb.data();
  const uint8_t* bottom = top + f.stride;
  const int n = f.n;
  for (int i = 0; i < n; ++i) {
    float row_x, row_y;
    f.row_start(i, row_x, row_y);
    const __m256 vx = _mm256_set1_ps(row_x), vy = _mm256_set1_ps(row_y);
    int j = 0;
    for (; j + 8 <= n; j += 8, dst += 24) {
      const __m256 jf = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(j)), lane);
      const __m256 x = _mm256_add_ps(vx, _mm256_mul_ps(jf, sx));
      const __m256 y = _mm256_add_ps(vy, _mm256_mul_ps(jf, sy));
      const __m256 reach = _mm256_and_ps(
          _mm256_and_ps(_mm256_cmp_ps(x, minus_one_f, _CMP_GT_OQ), _mm256_cmp_ps(x, fw, _CMP_LT_OQ)),
          _mm256_and_ps(_mm256_cmp_ps(y, minus_one_f, _CMP_GT_OQ), _mm256_cmp_ps(y, fh, _CMP_LT_OQ)));
      if (_mm256_movemask_ps(reach) == 0) {
        const __m256 zero = _mm256_setzero_ps();
        _mm256_storeu_ps(dst, zero);
        _mm256_storeu_ps(dst + 8, zero);
        _mm256_storeu_ps(dst + 16, zero);
        continue;
      }
      const __m256i x0 = floor_lanes(x), y0 = floor_lanes(y);
      // Eight-byte reads of both rows stay inside the frame when x0 < W - 2.
      const __m256i fits = _mm256_and_si256(
          _mm256_and_si256(_mm256_cmpgt_epi32(x0, minus_one), _mm256_cmpgt_epi32(last_x, x0)),
          _mm256_and_si256(_mm256_cmpgt_epi32(y0, minus_one), _mm256_cmpgt_epi32(last_y, y0)));
      if (_mm256_movemask_ps(_mm256_castsi256_ps(fits)) != 0xFF) {
        span_sse2(f, row_x, row_y, j, j + 8, dst);
        continue;
      }
      // Byte offsets of the top left pixels; the frame is below 2 GB (checked
      // before this path is taken).
      alignas(32) uint32_t offset[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(offset),
                         _mm256_add_epi32(_mm256_mullo_epi32(y0, stride), _mm256_mullo_epi32(x0, three)));
      f.prefetch_next_row(offset[7]);
      // Samples k and k + 4 in the two halves.
      __m256i squares[4];
      for (int k = 0; k < 4; ++k) {
        squares[k] = _mm256_shuffle_epi8(
            _mm256_inserti128_si256(_mm256_castsi128_si256(pixel_square(top, bottom, offset[k])),
                                    pixel_square(top, bottom, offset[k + 4]), 1),
            by_channel);
      }
      const __m256i rg01 = _mm256_unpacklo_epi32(squares[0], squares[1]);
      const __m256i rg23 = _mm256_unpacklo_epi32(squares[2], squares[3]);
      const __m256i b01 = _mm256_unpackhi_epi32(squares[0], squares[1]);
      const __m256i b23 = _mm256_unpackhi_epi32(squares[2], squares[3]);
      // One channel of the eight samples, in sample order.
      const __m256i channels[3] = {_mm256_unpacklo_epi64(rg01, rg23), _mm256_unpackhi_epi64(rg01, rg23),
                                   _mm256_unpacklo_epi64(b01, b23)};
      const __m256 fx = _mm256_sub_ps(x, _mm256_cvtepi32_ps(x0)), fy = _mm256_sub_ps(y, _mm256_cvtepi32_ps(y0));
      __m256 c[3];
      for (int ch = 0; ch < 3; ++ch) {
        const __m256i t = channels[ch];
        const __m256 upper = lerp8(_mm256_cvtepi32_ps(_mm256_and_si256(t, low_byte)),
                                   _mm256_cvtepi32_ps(_mm256_shuffle_epi8(t, second_byte)), fx);
        const __m256 lower = lerp8(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(t, third_byte)),
                                   _mm256_cvtepi32_ps(_mm256_srli_epi32(t, 24)), fx);
        c[ch] = _mm256_mul_ps(lerp8(upper, lower, fy), to_unit);
      }
      // r0 g0 b0 r1 g1 b1 r2 g2 | b2 r3 g3 b3 r4 g4 b4 r5 | g5 b5 r6 g6 b6 r7 g7 b7
      const __m256 r = _mm256_permutevar8x32_ps(c[0], turn_r);
      const __m256 g = _mm256_permutevar8x32_ps(c[1], turn_g);
      const __m256 b = _mm256_permutevar8x32_ps(c[2], turn_b);
      _mm256_storeu_ps(dst, _mm256_blend_ps(_mm256_blend_ps(r, g, 0b10010010), b, 0b00100100));
      _mm256_storeu_ps(dst + 8, _mm256_blend_ps(_mm256_blend_ps(r, g, 0b00100100), b, 0b01001001));
      _mm256_storeu_ps(dst + 16, _mm256_blend_ps(_mm256_blend_ps(r, g, 0b01001001), b, 0b10010010));
    }
    span_sse2(f, row_x, row_y, j, n, dst);
    dst += static_cast<size_t>(n - j) * 3;
  }
}
#endif

void crop_sse2(const CropFrame& f, float* dst) {
  for (int i = 0; i < f.n; ++i, dst += static_cast<size_t>(f.n) * 3) {
    float row_x, row_y;
    f.row_start(i, row_x, row_y);
    span_sse2(f, row_x, row_y, 0, f.n, dst);
  }
}

void crop_scalar(const CropFrame& f, float* dst) {
  for (int i = 0; i < f.n; ++i, dst += static_cast<size_t>(f.n) * 3) {
    float row_x, row_y;
    f.row_start(i, row_x, row_y);
    span_scalar(f, row_x, row_y, 0, f.n, dst);
  }
}

}  // namespace

std::vector<Anchor> detector_anchors() {
  std::vector<Anchor> anchors;
  anchors.reserve(kAnchorCount);
  const auto grid = [&](int cells, int per_cell) {
    for (int row = 0; row < cells; ++row) {
      for (int col = 0; col < cells; ++col) {
        const Anchor a{(static_cast<float>(col) + 0.5f) / static_cast<float>(cells),
                       (static_cast<float>(row) + 0.5f) / static_cast<float>(cells)};
        for (int k = 0; k < per_cell; ++k) anchors.push_back(a);
      }
    }
  };
  grid(16, 2);
  grid(8, 6);
  return anchors;
}

float normalize_angle(float theta) {
  constexpr float pi = std::numbers::pi_v<float>;
  return theta - 2 * pi * std::floor((theta + pi) / (2 * pi));
}

namespace detail {

bool crop_path_available(CropPath path) {
  switch (path) {
    case CropPath::scalar:
      return true;
    case CropPath::sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case CropPath::avx2:
#if defined(TALVOR_CROP_AVX2)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

CropPath best_crop_path() {
  static const CropPath best = crop_path_available(CropPath::avx2)   ? CropPath::avx2
                               : crop_path_available(CropPath::sse2) ? CropPath::sse2
                                                                     : CropPath::scalar;
  return best;
}

void face_crop_to_tensor(CropPath path, std::span<const uint8_t> rgb, int width, int height,
                         const FaceRegion& region, int n, std::span<float> out) {
  if (n <= 0) return;
  const size_t needed = static_cast<size_t>(n) * static_cast<size_t>(n) * 3;
  if (out.size() < needed) return;
  const bool frame_ok = width > 0 && height > 0 &&
                        rgb.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  if (!frame_ok) {
    std::fill_n(out.begin(), needed, 0.0f);
    return;
  }
  // The AVX2 path takes 32-bit offsets.
  if (path == CropPath::avx2 &&
      (!crop_path_available(path) || rgb.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))) {
    path = CropPath::sse2;
  }
  CropFrame f;
  f.rgb = rgb;
  f.width = width;
  f.height = height;
  f.stride = static_cast<size_t>(width) * 3;
  f.n = n;
  f.center_x = region.center_x;
  f.center_y = region.center_y;
  f.c = std::cos(region.rotation);
  f.s = std::sin(region.rotation);
  f.pitch = region.size / static_cast<float>(n);
  f.first = (0.5f / static_cast<float>(n) - 0.5f) * region.size;
  f.step_x = f.pitch * f.c;
  f.step_y = f.pitch * f.s;
  const auto whole_pixels = [](float v) -> int64_t { return std::abs(v) < 1e6f ? std::lround(v) : 0; };
  // The next row lies a pitch along (-sin, cos): step_x rows down, step_y pixels left.
  f.ahead = whole_pixels(f.step_x) * static_cast<int64_t>(f.stride) - whole_pixels(f.step_y) * 3;
  switch (path) {
#if defined(TALVOR_CROP_AVX2)
    case CropPath::avx2:
      crop_avx2(f, out.data());
      break;
#endif
    case CropPath::sse2:
      crop_sse2(f, out.data());
      break;
    default:
      crop_scalar(f, out.data());
      break;
  }
}

}  // namespace detail

void face_crop_to_tensor(std::span<const uint8_t> rgb, int width, int height,
                         const FaceRegion& region, int n, std::span<float> out) {
  detail::face_crop_to_tensor(detail::best_crop_path(), rgb, width, height, region, n, out);
}

std::vector<float> face_crop_to_tensor(std::span<const uint8_t> rgb, int width, int height,
                                       const FaceRegion& region, int n) {
  std::vector<float> out(n > 0 ? static_cast<size_t>(n) * static_cast<size_t>(n) * 3 : 0);
  face_crop_to_tensor(rgb, width, height, region, n, out);
  return out;
}

PixelArea face_crop_area(const FaceRegion& region, int width, int height) {
  // Sample positions lie within half a side times (|cos| + |sin|) of the
  // centre, shifted by half a pixel; each reads its pixel and the next one.
  const float reach = 0.5f * std::abs(region.size) *
                      (std::abs(std::cos(region.rotation)) + std::abs(std::sin(region.rotation)));
  const float x = region.center_x - 0.5f, y = region.center_y - 0.5f;
  if (!std::isfinite(reach) || !std::isfinite(x) || !std::isfinite(y)) return {0, 0, width, height};
  const auto bound = [](float v, int limit) {
    return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit)));
  };
  return {bound(std::floor(x - reach) - 1, width), bound(std::floor(y - reach) - 1, height),
          bound(std::floor(x + reach) + 3, width), bound(std::floor(y + reach) + 3, height)};
}

void detector_input(std::span<const uint8_t> rgb, int width, int height, std::span<float> out) {
  const float side = static_cast<float>(std::max(width, height));
  const FaceRegion square{static_cast<float>(width) / 2, static_cast<float>(height) / 2, side, 0};
  face_crop_to_tensor(rgb, width, height, square, kDetectorSize, out);
  const size_t count = std::min(out.size(), static_cast<size_t>(kDetectorSize * kDetectorSize * 3));
  for (size_t i = 0; i < count; ++i) out[i] = 2 * out[i] - 1;
}

float detector_score(float raw) {
  if (raw > 100.0f) return 1.0f;
  const double x = std::max(static_cast<double>(raw), -100.0);
  return static_cast<float>(1.0 / (1.0 + std::exp(-x)));
}

std::optional<size_t> best_anchor(std::span<const float> raw_scores, size_t anchor_count) {
  std::optional<size_t> best;
  float best_score = 0.5f;
  const size_t count = std::min(raw_scores.size(), anchor_count);
  for (size_t i = 0; i < count; ++i) {
    const float score = detector_score(raw_scores[i]);
    if (score > best_score) {
      best_score = score;
      best = i;
    }
  }
  return best;
}

std::optional<FaceRegion> decode_detection(std::span<const float> regressors,
                                           std::span<const float> raw_scores,
                                           std::span<const Anchor> anchors, int width,
                                           int height) {
  const std::optional<size_t> best =
      best_anchor(raw_scores, std::min(anchors.size(), kAnchorCount));
  if (!best) return std::nullopt;
  // A model that gives fewer regressors than scores has no box for this anchor.
  if (regressors.size() / kRegressorStride <= *best) return std::nullopt;
  const float* r = regressors.data() + *best * kRegressorStride;
  const Anchor& a = anchors[*best];
  const float k = static_cast<float>(kDetectorSize);
  const float box_x = a[0] + r[0] / k, box_y = a[1] + r[1] / k;
  const float box_w = r[2] / k, box_h = r[3] / k;
  const float k0x = a[0] + r[4] / k, k0y = a[1] + r[5] / k;
  const float k1x = a[0] + r[6] / k, k1y = a[1] + r[7] / k;

  const float side = static_cast<float>(std::max(width, height));
  FaceRegion region;
  region.center_x = static_cast<float>(width) / 2 + side * (box_x - 0.5f);
  region.center_y = static_cast<float>(height) / 2 + side * (box_y - 0.5f);
  region.size = 1.5f * side * std::max(box_w, box_h);
  region.rotation = normalize_angle(-std::atan2(-(k1y - k0y), k1x - k0x));
  return region;
}

std::vector<FacePoint> decode_landmarks(std::span<const float> raw, size_t points, int n,
                                        const FaceRegion& region) {
  std::vector<FacePoint> out;
  points = std::min(points, raw.size() / 3);
  out.reserve(points);
  const float s = region.size / static_cast<float>(n);
  const float half = static_cast<float>(n) / 2;
  const float c = std::cos(region.rotation), sn = std::sin(region.rotation);
  for (size_t k = 0; k < points; ++k) {
    const float dx = raw[3 * k] - half;
    const float dy = raw[3 * k + 1] - half;
    out.push_back({region.center_x + s * (dx * c - dy * sn),
                   region.center_y + s * (dx * sn + dy * c), s * raw[3 * k + 2]});
  }
  return out;
}

FaceRegion region_from_landmarks(std::span<const FacePoint> landmarks) {
  if (landmarks.size() < kMeshPoints) return {};
  const FacePoint& left = landmarks[33];
  const FacePoint& right = landmarks[263];
  const float theta = normalize_angle(-std::atan2(-(right.y - left.y), right.x - left.x));
  const float c = std::cos(theta), s = std::sin(theta);
  float u_min = INFINITY, u_max = -INFINITY, v_min = INFINITY, v_max = -INFINITY;
  const size_t count = std::min(landmarks.size(), kMeshPoints);
  for (size_t k = 0; k < count; ++k) {
    const float u = landmarks[k].x * c + landmarks[k].y * s;
    const float v = -landmarks[k].x * s + landmarks[k].y * c;
    u_min = std::min(u_min, u);
    u_max = std::max(u_max, u);
    v_min = std::min(v_min, v);
    v_max = std::max(v_max, v);
  }
  const float uc = (u_min + u_max) / 2, vc = (v_min + v_max) / 2;
  FaceRegion region;
  region.center_x = uc * c - vc * s;
  region.center_y = uc * s + vc * c;
  region.size = 1.5f * std::max(u_max - u_min, v_max - v_min);
  region.rotation = theta;
  return region;
}

}  // namespace talvor
