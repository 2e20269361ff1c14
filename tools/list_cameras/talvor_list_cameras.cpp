// talvor-list-cameras: prints the webcams, one "<index>\t<name>" line each.
//   talvor-list-cameras [--fake SCRIPT.json] [--device-dir DIR]
// With no webcam it prints nothing and exits 0.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "native/camera_fake.h"
#include "native/camera_v4l2.h"

namespace {

int usage() {
  std::fputs("usage: talvor-list-cameras [--fake SCRIPT.json] [--device-dir DIR]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fake;
  talvor::V4l2Options v4l2;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fake") == 0 && i + 1 < argc) {
      fake = argv[++i];
    } else if (std::strcmp(argv[i], "--device-dir") == 0 && i + 1 < argc) {
      v4l2.device_dir = argv[++i];
    } else {
      return usage();
    }
  }
  std::unique_ptr<talvor::CameraSystem> system;
  if (!fake.empty()) {
    auto script = talvor::fake_camera_script_load(fake);
    if (!script) {
      std::fprintf(stderr, "talvor-list-cameras: %s\n", script.error().c_str());
      return 1;
    }
    system = std::make_unique<talvor::FakeCameraSystem>(std::move(*script));
  } else {
    system = talvor::make_v4l2_camera_system(v4l2);
  }
  auto cameras = system->list_devices();
  if (!cameras) {
    // No device folder, no access: no webcams to list.
    std::fprintf(stderr, "talvor-list-cameras: %s\n", cameras.error().c_str());
    return 0;
  }
  for (const auto& camera : *cameras) std::printf("%u\t%s\n", camera.index, camera.name.c_str());
  return 0;
}
