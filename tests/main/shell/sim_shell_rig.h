#pragma once
// The shell against a fake X-Plane: settings.json points the link at the
// fake's ports and the first probe comes soon.
#include <chrono>

#include "fake_xplane.h"
#include "shell_rig.h"

namespace talvor::test {

struct SimShellRig : ShellRig {
  SimShellRig() {
    EXPECT_EQ(simulator.start_error(), "");
    write_settings(settings());
    probe.wait = std::chrono::milliseconds(200);
  }
  // Settings that reach the fake; a test adds its own and writes them again.
  Saved settings() const {
    Saved saved;
    saved.xplane_port = std::to_string(simulator.http_port());
    saved.xplane_udp_port = std::to_string(simulator.udp_port());
    return saved;
  }

  FakeXPlane simulator;
};

}  // namespace talvor::test
