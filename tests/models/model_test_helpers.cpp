#include "model_test_helpers.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include <jpeglib.h>

namespace talvor::test {
namespace {

const OrtApi& ort() { return *OrtGetApiBase()->GetApi(ORT_API_VERSION); }

OrtEnv* environment() {
  static OrtEnv* env = [] {
    OrtEnv* e = nullptr;
    OrtStatus* status = ort().CreateEnv(ORT_LOGGING_LEVEL_ERROR, "default", &e);
    if (status) ort().ReleaseStatus(status);
    return e;
  }();
  return env;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char* type,
               const std::vector<std::uint8_t>& body) {
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_u32(out, crc32(typed.data(), typed.size()));
}

}  // namespace

std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Image read_jpeg(const std::string& path) {
  const std::vector<unsigned char> bytes = read_file(path);
  Image image;
  if (bytes.empty()) return image;
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = image.rgb.data() + static_cast<std::size_t>(info.output_scanline) * image.width * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return image;
}

bool write_png(const std::string& path, const Image& image) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put_u32(header, static_cast<std::uint32_t>(image.width));
  put_u32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  put_chunk(png, "IHDR", header);

  // Raw scanlines (filter 0) in stored deflate blocks inside a zlib stream.
  std::vector<std::uint8_t> raw;
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), image.rgb.begin() + y * stride, image.rgb.begin() + (y + 1) * stride);
  }
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - pos, 65535);
    zlib.push_back(pos + n == raw.size() ? 1 : 0);
    zlib.insert(zlib.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                             static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    zlib.insert(zlib.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  put_u32(zlib, (b << 16) | a);
  put_chunk(png, "IDAT", zlib);
  put_chunk(png, "IEND", {});

  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

std::vector<float> crop_square(const Image& image, float cx, float cy, float size, float angle,
                               int n) {
  std::vector<float> out(static_cast<std::size_t>(n) * n * 3, 0.0f);
  const float c = std::cos(angle), s = std::sin(angle);
  auto pixel = [&](int x, int y, int ch) -> float {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0.0f;
    return image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + ch] / 255.0f;
  };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const float u = ((j + 0.5f) / n - 0.5f) * size;
      const float v = ((i + 0.5f) / n - 0.5f) * size;
      const float x = cx + u * c - v * s - 0.5f;
      const float y = cy + u * s + v * c - 0.5f;
      const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
      const float fx = x - x0, fy = y - y0;
      for (int ch = 0; ch < 3; ++ch) {
        out[(static_cast<std::size_t>(i) * n + j) * 3 + ch] =
            (1 - fx) * (1 - fy) * pixel(x0, y0, ch) + fx * (1 - fy) * pixel(x0 + 1, y0, ch) +
            (1 - fx) * fy * pixel(x0, y0 + 1, ch) + fx * fy * pixel(x0 + 1, y0 + 1, ch);
      }
    }
  }
  return out;
}

bool OnnxModel::check(OrtStatus* status) {
  if (!status) return true;
  if (error_.empty()) error_ = ort().GetErrorMessage(status);
  ort().ReleaseStatus(status);
  return false;
}

OnnxModel::OnnxModel(std::span<const unsigned char> bytes,
                     std::optional<GraphOptimizationLevel> optimisation) {
  if (!environment()) {
    error_ = "no ONNX Runtime environment";
    return;
  }
  OrtSessionOptions* options = nullptr;
  if (!check(ort().CreateSessionOptions(&options))) return;
  check(ort().SetIntraOpNumThreads(options, 2));
  if (optimisation) check(ort().SetSessionGraphOptimizationLevel(options, *optimisation));
  check(ort().CreateSessionFromArray(environment(), bytes.data(), bytes.size(), options,
                                     &session_));
  ort().ReleaseSessionOptions(options);
}

OnnxModel::~OnnxModel() {
  if (session_) ort().ReleaseSession(session_);
}

std::vector<TensorInfo> OnnxModel::inputs() { return describe(true); }
std::vector<TensorInfo> OnnxModel::outputs() { return describe(false); }

std::vector<TensorInfo> OnnxModel::describe(bool inputs) {
  std::vector<TensorInfo> result;
  if (!session_) return result;
  OrtAllocator* allocator = nullptr;
  if (!check(ort().GetAllocatorWithDefaultOptions(&allocator))) return result;
  std::size_t count = 0;
  if (!check(inputs ? ort().SessionGetInputCount(session_, &count)
                    : ort().SessionGetOutputCount(session_, &count)))
    return result;
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    OrtTypeInfo* type = nullptr;
    if (!check(inputs ? ort().SessionGetInputName(session_, i, allocator, &name)
                      : ort().SessionGetOutputName(session_, i, allocator, &name)))
      break;
    TensorInfo info{name, {}};
    check(ort().AllocatorFree(allocator, name));
    if (check(inputs ? ort().SessionGetInputTypeInfo(session_, i, &type)
                     : ort().SessionGetOutputTypeInfo(session_, i, &type))) {
      const OrtTensorTypeAndShapeInfo* tensor = nullptr;
      std::size_t rank = 0;
      if (check(ort().CastTypeInfoToTensorInfo(type, &tensor)) &&
          check(ort().GetDimensionsCount(tensor, &rank))) {
        info.shape.resize(rank);
        check(ort().GetDimensions(tensor, info.shape.data(), rank));
      }
      ort().ReleaseTypeInfo(type);
    }
    result.push_back(std::move(info));
  }
  return result;
}

std::map<std::string, std::vector<float>> OnnxModel::run(const std::string& input,
                                                         std::vector<float> data,
                                                         const std::vector<std::int64_t>& shape) {
  std::map<std::string, std::vector<float>> result;
  if (!session_) return result;
  const std::vector<TensorInfo> outs = outputs();
  OrtMemoryInfo* memory = nullptr;
  if (!check(ort().CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory)))
    return result;
  OrtValue* in_tensor = nullptr;
  const bool made = check(ort().CreateTensorWithDataAsOrtValue(
      memory, data.data(), data.size() * sizeof(float), shape.data(), shape.size(),
      ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &in_tensor));
  ort().ReleaseMemoryInfo(memory);
  if (!made) return result;

  std::vector<const char*> out_names;
  for (const TensorInfo& o : outs) out_names.push_back(o.name.c_str());
  std::vector<OrtValue*> out_tensors(outs.size(), nullptr);
  const char* in_names[] = {input.c_str()};
  if (check(ort().Run(session_, nullptr, in_names, &in_tensor, 1, out_names.data(),
                      out_names.size(), out_tensors.data()))) {
    for (std::size_t i = 0; i < outs.size(); ++i) {
      OrtTensorTypeAndShapeInfo* info = nullptr;
      std::size_t count = 0;
      float* values = nullptr;
      if (check(ort().GetTensorTypeAndShape(out_tensors[i], &info))) {
        check(ort().GetTensorShapeElementCount(info, &count));
        ort().ReleaseTensorTypeAndShapeInfo(info);
      }
      if (check(ort().GetTensorMutableData(out_tensors[i], reinterpret_cast<void**>(&values))))
        result[outs[i].name].assign(values, values + count);
    }
  }
  for (OrtValue* v : out_tensors)
    if (v) ort().ReleaseValue(v);
  ort().ReleaseValue(in_tensor);
  return result;
}

}  // namespace talvor::test
