// Loading the face models and running the pipeline on the tiny generated
// models: the environment created once, the adaptation to the landmark
// model's shapes, region tracking and every per-frame failure path.
#include "tracking/face/face_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "face_test_models.h"
#include "tracking/face/ort_session.h"

namespace talvor {
namespace {

using face_test::grey_frame;
using face_test::TinyFace;

constexpr int kWidth = 640, kHeight = 480;

FaceModels load(const TinyFace& tiny) {
  auto models = face_models_load_from(tiny.sources());
  EXPECT_TRUE(models) << (models ? "" : models.error());
  if (!models) return {};
  return std::move(*models);
}

// A model instance made on its own, to swap into loaded models: a load would
// refuse some of these landmark models (a short output's size is open).
OnnxModel instance(const std::string& name) {
  auto model = OnnxModel::create(*process_onnx_environment().get(), face_test::tiny_model(name));
  EXPECT_TRUE(model) << name;
  if (!model) return {};
  return std::move(*model);
}

TEST(FaceModelsEnvironment, TwoThreadsLoadingAtOnceCreateItOnce) {
  std::atomic<int> calls{0};
  OnnxEnvironment environment([&]() {
    ++calls;
    return onnx_create_default_env();
  });
  const TinyFace tiny;
  std::atomic<int> loaded{0};
  std::thread a([&] { loaded += face_models_load_from(tiny.sources(), environment).ok(); });
  std::thread b([&] { loaded += face_models_load_from(tiny.sources(), environment).ok(); });
  a.join();
  b.join();
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(calls, 1);
}

TEST(FaceModelsEnvironment, AFailureIsRememberedAndRepeated) {
  std::atomic<int> calls{0};
  OnnxEnvironment environment([&]() -> Result<OrtEnv*> {
    ++calls;
    return make_error("no inference engine here");
  });
  const TinyFace tiny;
  std::string first, second;
  std::thread a([&] {
    auto m = face_models_load_from(tiny.sources(), environment);
    if (!m) first = m.error();
  });
  std::thread b([&] {
    auto m = face_models_load_from(tiny.sources(), environment);
    if (!m) second = m.error();
  });
  a.join();
  b.join();
  EXPECT_EQ(first, "no inference engine here");
  EXPECT_EQ(second, "no inference engine here");
  const auto later = face_models_load_from(tiny.sources(), environment);
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), "no inference engine here");
  EXPECT_EQ(calls, 1);
}

// A spinning pool burns a core between frames; the options must say "0" to both.
TEST(FaceModelsLoad, SessionPoolsBlockInsteadOfSpinning) {
  auto options = onnx_session_options();
  ASSERT_TRUE(options) << options.error();
  for (const char* key : {"session.intra_op.allow_spinning", "session.inter_op.allow_spinning"}) {
    char value[8] = {};
    size_t size = sizeof value;
    ASSERT_EQ(ort_take_error(ort_api().GetSessionConfigEntry(options->get(), key, value, &size)), "")
        << key;
    EXPECT_STREQ(value, "0") << key;
  }
}

TEST(FaceModelsLoad, TakesCropSideAndPointCountFromTheLandmarkModel) {
  struct Case {
    std::string landmarks;
    int crop;
    size_t points;
  };
  for (const Case& c : {Case{"landmarks", 256, 478}, Case{"landmarks_192x468", 192, 468}}) {
    const FaceModels m = load(TinyFace("detector", c.landmarks));
    EXPECT_EQ(m.landmark_crop, c.crop) << c.landmarks;
    EXPECT_EQ(m.landmark_points, c.points) << c.landmarks;
    EXPECT_EQ(m.anchors.size(), 896u);
    EXPECT_EQ(m.canonical_face.size(), 468u);
    EXPECT_EQ(m.landmark_weights.size(), 33u);
    EXPECT_TRUE(m.blendshape_model.loaded());
    EXPECT_FALSE(m.region_tracked);
  }
}

TEST(FaceModelsLoad, FailuresReturnTheirReason) {
  const std::vector<unsigned char> junk = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
  const TinyFace tiny;
  struct Case {
    const char* what;
    std::function<void(FaceModelSources&)> spoil;
  };
  const Case cases[] = {
      {"detector bytes", [&](FaceModelSources& s) { s.detector = junk; }},
      {"landmark bytes", [&](FaceModelSources& s) { s.landmarks = junk; }},
      {"blendshape bytes", [&](FaceModelSources& s) { s.blendshapes = junk; }},
      {"canonical face", [&](FaceModelSources& s) { s.canonical_face = s.canonical_face.first(30); }},
      {"blendshape list", [&](FaceModelSources& s) { s.blendshape_indices = s.blendshape_indices.first(5); }},
  };
  for (const Case& c : cases) {
    FaceModelSources sources = tiny.sources();
    c.spoil(sources);
    const auto m = face_models_load_from(sources);
    ASSERT_FALSE(m) << c.what;
    EXPECT_FALSE(m.error().empty()) << c.what;
  }

  // The runtime's own text, unchanged.
  FaceModelSources sources = tiny.sources();
  sources.detector = junk;
  OrtSessionOptions* options = nullptr;
  ASSERT_EQ(ort_take_error(ort_api().CreateSessionOptions(&options)), "");
  OrtSession* session = nullptr;
  const std::string runtime_text = ort_take_error(ort_api().CreateSessionFromArray(
      *process_onnx_environment().get(), junk.data(), junk.size(), options, &session));
  ort_api().ReleaseSessionOptions(options);
  EXPECT_EQ(face_models_load_from(sources).error(), runtime_text);

  const TinyFace few("detector", "landmarks_too_few");
  const auto m = face_models_load_from(few.sources());
  ASSERT_FALSE(m);
  EXPECT_NE(m.error().find("300 values"), std::string::npos) << m.error();
}

TEST(FaceModelsLoad, NoBlendshapeModelStillLoadsAndGivesZeros) {
  FaceModels m = load(TinyFace("detector", "landmarks", ""));
  EXPECT_FALSE(m.blendshape_model.loaded());
  const auto frame = grey_frame(kWidth, kHeight);
  const FaceResult r = run_face_models(m, frame, kWidth, kHeight);
  ASSERT_TRUE(r.landmarks);
  for (float b : r.blendshapes) EXPECT_EQ(b, 0.0f);
}

float sigmoid(float x) { return 1 / (1 + std::exp(-x)); }

TEST(RunFaceModels, FindsTheFaceThenFollowsItsRegionWithoutTheDetector) {
  FaceModels m = load(TinyFace());
  const auto frame = grey_frame(kWidth, kHeight);
  const FaceResult first = run_face_models(m, frame, kWidth, kHeight);
  ASSERT_TRUE(first.landmarks);
  EXPECT_EQ(first.landmarks->size(), 478u);
  EXPECT_FLOAT_EQ(first.score, sigmoid(4));
  ASSERT_TRUE(m.region_tracked);
  // The tiny face fills two thirds of its crop, so the region it gives back
  // is the detector's: centred, 240 pixels, level.
  EXPECT_NEAR(m.region.center_x, 320, 0.01);
  EXPECT_NEAR(m.region.center_y, 240, 0.01);
  EXPECT_NEAR(m.region.size, 240, 0.01);
  EXPECT_NEAR(m.region.rotation, 0, 1e-6);
  // Coefficients clamped into [0, 1], in the model's order.
  for (size_t i = 0; i < 52; ++i) {
    const float raw = -0.5f + 2.0f * i / 51;
    EXPECT_NEAR(first.blendshapes[i], std::clamp(raw, 0.0f, 1.0f), 1e-6) << i;
  }
  const float norm = std::hypot(std::hypot(first.rotation[0], first.rotation[1]),
                                std::hypot(first.rotation[2], first.rotation[3]));
  EXPECT_NEAR(norm, 1, 1e-5);
  EXPECT_LT(first.translation[2], 0) << "the face is in front of the camera";

  // A detector that can only fail: the tracked region carries frame 2.
  m.detector_model = instance("detector_failing");
  const FaceResult second = run_face_models(m, frame, kWidth, kHeight);
  ASSERT_TRUE(second.landmarks);
  EXPECT_TRUE(m.region_tracked);
  EXPECT_NEAR((*second.landmarks)[1].x, (*first.landmarks)[1].x, 1e-3);
  EXPECT_NEAR(second.translation[2], first.translation[2], 1e-5);
}

TEST(RunFaceModels, DetectorFailuresGiveNoFace) {
  for (const char* detector : {"detector_failing", "detector_short"}) {
    FaceModels m = load(TinyFace(detector));
    const auto frame = grey_frame(kWidth, kHeight);
    const FaceResult r = run_face_models(m, frame, kWidth, kHeight);
    EXPECT_FALSE(r.landmarks) << detector;
    EXPECT_FALSE(m.region_tracked) << detector;
  }
}

TEST(RunFaceModels, ALandmarkScoreOfOneHalfKeepsTheFace) {
  FaceModels m = load(TinyFace("detector", "landmarks_score_half"));
  const auto frame = grey_frame(kWidth, kHeight);
  const FaceResult r = run_face_models(m, frame, kWidth, kHeight);
  ASSERT_TRUE(r.landmarks);
  EXPECT_EQ(r.score, 0.5f);
  EXPECT_TRUE(m.region_tracked);
}

TEST(RunFaceModels, AScoreJustBelowOneHalfDropsTheRegion) {
  const auto frame = grey_frame(kWidth, kHeight);
  FaceModels untracked = load(TinyFace("detector", "landmarks_score_low"));
  EXPECT_FALSE(run_face_models(untracked, frame, kWidth, kHeight).landmarks);
  EXPECT_FALSE(untracked.region_tracked);

  FaceModels m = load(TinyFace());
  ASSERT_TRUE(run_face_models(m, frame, kWidth, kHeight).landmarks);
  ASSERT_TRUE(m.region_tracked);
  m.landmark_model = instance("landmarks_score_low");
  EXPECT_FALSE(run_face_models(m, frame, kWidth, kHeight).landmarks);
  EXPECT_FALSE(m.region_tracked);
}

TEST(RunFaceModels, LandmarkFailuresKeepTheRegion) {
  const auto frame = grey_frame(kWidth, kHeight);
  for (const char* name : {"landmarks_failing", "landmarks_short", "landmarks_no_score"}) {
    FaceModels m = load(TinyFace());
    ASSERT_TRUE(run_face_models(m, frame, kWidth, kHeight).landmarks);
    const FaceRegion before = m.region;
    m.landmark_model = instance(name);
    EXPECT_FALSE(run_face_models(m, frame, kWidth, kHeight).landmarks) << name;
    EXPECT_TRUE(m.region_tracked) << name;
    EXPECT_EQ(m.region.center_x, before.center_x) << name;
    EXPECT_EQ(m.region.size, before.size) << name;
  }
}

TEST(RunFaceModels, AFailedPoseFitLeavesTheRegionAsItWas) {
  const auto frame = grey_frame(kWidth, kHeight);
  TinyFace tiny;
  FaceModelSources unweighted = tiny.sources();
  for (LandmarkWeight& w : unweighted.landmark_weights) w.weight = 0;

  // Found by the detector, but no pose: the next frame runs the detector again.
  auto found = face_models_load_from(unweighted);
  ASSERT_TRUE(found) << found.error();
  EXPECT_FALSE(run_face_models(*found, frame, kWidth, kHeight).landmarks);
  EXPECT_FALSE(found->region_tracked);

  // Already followed: the region stays.
  FaceModels m = load(tiny);
  ASSERT_TRUE(run_face_models(m, frame, kWidth, kHeight).landmarks);
  const FaceRegion before = m.region;
  m.landmark_weights = found->landmark_weights;
  EXPECT_FALSE(run_face_models(m, frame, kWidth, kHeight).landmarks);
  EXPECT_TRUE(m.region_tracked);
  EXPECT_EQ(m.region.center_x, before.center_x);
  EXPECT_EQ(m.region.size, before.size);
}

TEST(RunFaceModels, BlendshapeFailuresKeepThePose) {
  const auto frame = grey_frame(kWidth, kHeight);
  FaceModels reference = load(TinyFace());
  const FaceResult expected = run_face_models(reference, frame, kWidth, kHeight);
  ASSERT_TRUE(expected.landmarks);

  struct Case {
    std::string blendshapes;
    size_t values;  // coefficients the model gives
  };
  for (const Case& c : {Case{"blendshapes_failing", 0}, Case{"blendshapes_short", 10}, Case{"", 0}}) {
    FaceModels m = load(TinyFace("detector", "landmarks", c.blendshapes));
    const FaceResult r = run_face_models(m, frame, kWidth, kHeight);
    ASSERT_TRUE(r.landmarks) << c.blendshapes;
    EXPECT_TRUE(m.region_tracked);
    EXPECT_EQ(r.rotation, expected.rotation) << c.blendshapes;
    EXPECT_EQ(r.translation, expected.translation) << c.blendshapes;
    EXPECT_EQ(r.score, expected.score);
    for (size_t i = 0; i < 52; ++i) {
      EXPECT_EQ(r.blendshapes[i], i < c.values ? expected.blendshapes[i] : 0.0f)
          << c.blendshapes << " " << i;
    }
  }
}

TEST(RunFaceModels, PointsWithoutIrisesGiveZeroBlendshapes) {
  FaceModels m = load(TinyFace("detector", "landmarks_192x468"));
  const auto frame = grey_frame(kWidth, kHeight);
  const FaceResult r = run_face_models(m, frame, kWidth, kHeight);
  ASSERT_TRUE(r.landmarks);
  EXPECT_EQ(r.landmarks->size(), 468u);
  for (float b : r.blendshapes) EXPECT_EQ(b, 0.0f);
  // The 192-pixel crop maps back onto the same region as the 256-pixel one.
  EXPECT_NEAR(m.region.size, 240, 0.01);
}

TEST(RunFaceModels, FramesThatDoNotHoldTheirSizeGiveNoFace) {
  FaceModels m = load(TinyFace());
  const auto frame = grey_frame(kWidth, kHeight);
  struct Case {
    size_t bytes;
    int width, height;
  };
  const Case cases[] = {{frame.size(), 0, kHeight},       {frame.size(), kWidth, -1},
                        {frame.size() - 1, kWidth, kHeight}, {0, kWidth, kHeight},
                        {frame.size(), kWidth, kHeight * 2}};
  for (const Case& c : cases) {
    const FaceResult r =
        run_face_models(m, std::span(frame).first(c.bytes), c.width, c.height);
    EXPECT_FALSE(r.landmarks) << c.bytes << " " << c.width << "x" << c.height;
  }
}

TEST(LandmarkWeights, ParseLinesAndSkipTheRest) {
  const auto weights = parse_landmark_weights(
      "4 0.0709\n6  0.0321\r\nx 0.5\n7\n8 abc\n-1 0.2\n\n 10\t0.25 \n12 0.5 extra\n263 0.0587");
  ASSERT_EQ(weights.size(), 4u);
  const std::pair<uint32_t, float> expected[] = {{4, 0.0709f}, {6, 0.0321f}, {10, 0.25f}, {263, 0.0587f}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(weights[i].index, expected[i].first);
    EXPECT_FLOAT_EQ(weights[i].weight, expected[i].second);
  }
}

}  // namespace
}  // namespace talvor
