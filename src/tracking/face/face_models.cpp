#include "tracking/face/face_models.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "face_model_data.h"

namespace talvor {

namespace {

const std::string kDetectorInput = "input";
const std::string kRegressors = "regressors";
const std::string kClassificators = "classificators";
const std::string kLandmarkInput = "input_12";
const std::string kLandmarks = "Identity";
const std::string kFaceFlag = "Identity_1";
const std::string kBlendshapeInput = "serving_default_input_points:0";

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The crop side N from the landmark input [batch, N, N, 3].
Result<int> landmark_crop_side(const OnnxModel& model) {
  const TensorShape* in = model.input(kLandmarkInput);
  if (!in) return make_error("landmark model has no input " + kLandmarkInput);
  const auto& d = in->dims;
  if (d.size() != 4 || d[1] <= 0 || d[1] != d[2] || d[3] != 3 || d[1] > 4096) {
    return make_error("landmark model input is not [batch, N, N, 3]");
  }
  return static_cast<int>(d[1]);
}

// The point count P from the landmark output [batch, ..., 3·P].
Result<size_t> landmark_point_count(const OnnxModel& model) {
  const TensorShape* out = model.output(kLandmarks);
  if (!out || out->dims.size() < 2) {
    return make_error("landmark model has no output " + kLandmarks + " of [batch, ..., 3P]");
  }
  int64_t values = 1;
  for (size_t i = 1; i < out->dims.size(); ++i) {
    if (out->dims[i] <= 0 || out->dims[i] > 1'000'000) {
      return make_error("landmark model output " + kLandmarks + " has an open size");
    }
    values *= out->dims[i];
  }
  if (values % 3 != 0 || static_cast<size_t>(values / 3) < kMeshPoints || values > 1'000'000) {
    return make_error("landmark model gives " + std::to_string(values) + " values, not 3 for each of " +
                      std::to_string(kMeshPoints) + " or more points");
  }
  return static_cast<size_t>(values / 3);
}

std::optional<FaceRegion> detect_in(FaceModels& m, const FrameView& view, int width, int height) {
  m.detector_buffer.resize(static_cast<size_t>(kDetectorSize) * kDetectorSize * 3);
  detector_input(view.rgb, view.width, view.height, m.detector_buffer);
  const int64_t shape[] = {1, kDetectorSize, kDetectorSize, 3};
  const auto outputs = m.detector_model.run(kDetectorInput, m.detector_buffer, shape);
  if (!outputs) return std::nullopt;
  const auto regressors = outputs->floats(kRegressors);
  const auto scores = outputs->floats(kClassificators);
  if (!regressors || !scores) return std::nullopt;
  // The box is relative to the frame: the region comes out in full-size pixels.
  return decode_detection(*regressors, *scores, m.anchors, width, height);
}

// The detector on the whole frame. A frame with a cheap reduced form is first
// asked there whether a face is in view at all, so a camera without a face
// never needs a whole decode; when one is, the region comes from the full
// frame as always.
std::optional<FaceRegion> detect(FaceModels& m, FaceFrame& frame) {
  if (!m.detector_model.loaded()) return std::nullopt;
  const int width = frame.width(), height = frame.height();
  if (const std::optional<FrameView> small = frame.reduced(kDetectorSize)) {
    if (!detect_in(m, *small, width, height)) return std::nullopt;
  }
  const std::optional<FrameView> view = frame.full({0, 0, width, height});
  if (!view) return std::nullopt;
  return detect_in(m, *view, width, height);
}

// The 52 coefficients, or all 0 when the step cannot run or fails.
std::array<float, kBlendshapeCount> blendshapes(FaceModels& m,
                                                const std::vector<FacePoint>& landmarks) {
  std::array<float, kBlendshapeCount> out{};
  if (!m.blendshape_model.loaded()) return out;
  m.blendshape_buffer.resize(kBlendshapeInputs * 2);
  for (size_t k = 0; k < kBlendshapeInputs; ++k) {
    const uint32_t index = m.blendshape_indices[k];
    // A landmark model without the iris points cannot feed this model.
    if (index >= landmarks.size()) return out;
    m.blendshape_buffer[2 * k] = landmarks[index].x;
    m.blendshape_buffer[2 * k + 1] = landmarks[index].y;
  }
  const int64_t shape[] = {1, static_cast<int64_t>(kBlendshapeInputs), 2};
  const auto outputs = m.blendshape_model.run(kBlendshapeInput, m.blendshape_buffer, shape);
  if (!outputs) return out;
  const auto values = outputs->floats(0);
  if (!values) return out;
  const size_t count = std::min(values->size(), kBlendshapeCount);
  for (size_t i = 0; i < count; ++i) {
    const float v = (*values)[i];
    out[i] = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  }
  return out;
}

}  // namespace

std::vector<LandmarkWeight> parse_landmark_weights(std::string_view text) {
  std::vector<LandmarkWeight> weights;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

    const size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos) continue;
    const std::string_view index_text = line.substr(0, gap);
    const std::string_view weight_text = trim(line.substr(gap));
    LandmarkWeight w;
    const auto [index_end, index_error] =
        std::from_chars(index_text.data(), index_text.data() + index_text.size(), w.index);
    if (index_error != std::errc{} || index_end != index_text.data() + index_text.size()) continue;
    const auto [weight_end, weight_error] =
        std::from_chars(weight_text.data(), weight_text.data() + weight_text.size(), w.weight);
    if (weight_error != std::errc{} || weight_end != weight_text.data() + weight_text.size()) {
      continue;
    }
    weights.push_back(w);
  }
  return weights;
}

Result<FaceModels> face_models_load_from(const FaceModelSources& sources,
                                         OnnxEnvironment& environment) {
  const Result<OrtEnv*> env = environment.get();
  if (!env) return make_error(env.error());

  FaceModels m;
  if (sources.canonical_face.size() != kMeshPoints * 3) {
    return make_error("canonical face has " + std::to_string(sources.canonical_face.size()) +
                      " values, " + std::to_string(kMeshPoints * 3) + " expected");
  }
  m.canonical_face.resize(kMeshPoints);
  for (size_t k = 0; k < kMeshPoints; ++k) {
    m.canonical_face[k] = {sources.canonical_face[3 * k], sources.canonical_face[3 * k + 1],
                           sources.canonical_face[3 * k + 2]};
  }
  // A weight naming no canonical point could not be used; it counts as unparsed.
  for (const LandmarkWeight& w : sources.landmark_weights) {
    if (w.index < kMeshPoints) m.landmark_weights.push_back(w);
  }
  if (sources.blendshape_indices.size() != kBlendshapeInputs) {
    return make_error("blendshape model takes " + std::to_string(kBlendshapeInputs) +
                      " landmarks, " + std::to_string(sources.blendshape_indices.size()) +
                      " listed");
  }
  for (const int index : sources.blendshape_indices) {
    if (index < 0) return make_error("negative landmark index in the blendshape list");
    m.blendshape_indices.push_back(static_cast<uint32_t>(index));
  }

  auto detector = OnnxModel::create(*env, sources.detector);
  if (!detector) return make_error(detector.error());
  m.detector_model = std::move(*detector);

  auto landmarks = OnnxModel::create(*env, sources.landmarks);
  if (!landmarks) return make_error(landmarks.error());
  m.landmark_model = std::move(*landmarks);
  const Result<int> crop = landmark_crop_side(m.landmark_model);
  if (!crop) return make_error(crop.error());
  const Result<size_t> points = landmark_point_count(m.landmark_model);
  if (!points) return make_error(points.error());
  m.landmark_crop = *crop;
  m.landmark_points = *points;

  if (!sources.blendshapes.empty()) {
    auto blend = OnnxModel::create(*env, sources.blendshapes);
    if (!blend) return make_error(blend.error());
    m.blendshape_model = std::move(*blend);
  }

  m.anchors = detector_anchors();
  m.region_tracked = false;
  return m;
}

Result<FaceModels> face_models_load() {
  FaceModelSources sources;
  sources.detector = models::detector_onnx();
  sources.landmarks = models::landmark_onnx();
  sources.blendshapes = models::blendshape_onnx();
  sources.canonical_face = models::canonical_face();
  sources.landmark_weights = parse_landmark_weights(models::landmark_weights());
  sources.blendshape_indices = models::blendshape_indices();
  return face_models_load_from(sources);
}

FaceResult run_face_models(FaceModels& m, std::span<const uint8_t> rgb, int width, int height) {
  if (width <= 0 || height <= 0 || rgb.size() / 3 / static_cast<size_t>(width) < static_cast<size_t>(height)) {
    return {};
  }
  RgbFaceFrame frame(rgb, width, height);
  return run_face_models(m, frame);
}

FaceResult run_face_models(FaceModels& m, FaceFrame& frame) {
  FaceResult result;
  const int width = frame.width(), height = frame.height();
  if (width <= 0 || height <= 0 || m.landmark_crop <= 0) return result;

  FaceRegion region;
  if (m.region_tracked) {
    region = m.region;
  } else {
    const std::optional<FaceRegion> found = detect(m, frame);
    if (!found) return result;
    region = *found;
  }

  const int n = m.landmark_crop;
  const auto whole_frame = [](const std::optional<FrameView>& v, int w, int h) {
    return v && v->width == w && v->height == h && v->rgb.size() / 3 / static_cast<size_t>(w) >= static_cast<size_t>(h);
  };
  // A followed face at least twice the crop's side is sampled from its area
  // decoded at 1/2, 1/4 or 1/8 (libjpeg's scaling averages the pixels the
  // crop would step over), never so far that the crop enlarges. A frame the
  // detector has just read whole is sampled at full size.
  FaceRegion sampled = region;
  std::optional<FrameView> view;
  int d = 1;
  while (m.region_tracked && d < 8 && region.size >= 2.0f * static_cast<float>(d * n)) d *= 2;
  if (d > 1) {
    const int w = (width + d - 1) / d, h = (height + d - 1) / d;
    const float scale = 1.0f / static_cast<float>(d);
    const FaceRegion reduced{region.center_x * scale, region.center_y * scale, region.size * scale, region.rotation};
    view = frame.reduced_part(face_crop_area(reduced, w, h), d);
    if (whole_frame(view, w, h)) {
      sampled = reduced;
    } else {
      view.reset();
    }
  }
  if (!view) {
    view = frame.full(face_crop_area(region, width, height));
    if (!whole_frame(view, width, height)) return result;
  }
  m.landmark_buffer.resize(static_cast<size_t>(n) * static_cast<size_t>(n) * 3);
  face_crop_to_tensor(view->rgb, view->width, view->height, sampled, n, m.landmark_buffer);
  const int64_t shape[] = {1, n, n, 3};
  const auto outputs = m.landmark_model.run(kLandmarkInput, m.landmark_buffer, shape);
  if (!outputs) return result;
  const auto raw = outputs->floats(kLandmarks);
  const auto flag = outputs->floats(kFaceFlag);
  if (!raw || !flag || raw->size() < 3 * m.landmark_points || flag->empty()) return result;

  std::vector<FacePoint> landmarks = decode_landmarks(*raw, m.landmark_points, n, region);
  const float score = 1.0f / (1.0f + std::exp(-(*flag)[0]));
  if (!(score >= 0.5f)) {
    m.region_tracked = false;
    return result;
  }
  const FaceRegion next_region = region_from_landmarks(landmarks);

  result.blendshapes = blendshapes(m, landmarks);

  const std::optional<PoseFit> fit =
      fit_pose(landmarks, m.canonical_face, m.landmark_weights, width, height);
  if (!fit) return FaceResult{};
  // Only a frame that yields a pose moves the region on.
  m.region = next_region;
  m.region_tracked = true;

  result.rotation = rotation_quaternion(fit->rotation);
  for (int i = 0; i < 3; ++i) result.translation[i] = static_cast<float>(fit->translation[i] / 100);
  result.landmarks = std::move(landmarks);
  result.score = score;
  return result;
}

}  // namespace talvor
