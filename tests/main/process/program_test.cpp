// The program as users run it: started with TLVR_DEMO it stays up without
// reaching any simulator, and it ends with code 0 when the window manager
// closes its window or when SIGTERM or SIGINT arrives.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_xplane.h"
#include "program_rig.h"

namespace talvor {
namespace {

using namespace std::chrono_literals;
using test::expect_no_traces;
using test::ProgramRig;

TEST(Program, DemoStartReachesNoSimulatorAndEndsWhenTheWindowIsClosed) {
  test::FakeXPlaneOptions options;
  options.http_port = 8086;
  options.udp_port = 49000;
  test::FakeXPlane simulator(options);
  ASSERT_EQ(simulator.start_error(), "");
  ProgramRig rig;
  ASSERT_TRUE(rig.window);

  // Long enough for any poller (500 ms and more) to have asked twice.
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(rig.program->running()) << rig.log();
  EXPECT_TRUE(simulator.http_log().empty());
  EXPECT_TRUE(simulator.udp_log().empty());
  EXPECT_EQ(simulator.ws_connections(), 0u);

  ASSERT_TRUE(test::x11_send_delete_window(rig.xvfb->display(), *rig.window));
  const std::optional<int> status = rig.program->wait_for(60s);
  ASSERT_TRUE(status) << "still running after the close request\n" << rig.log();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n" << rig.log();
  expect_no_traces(rig.config);
}

TEST(Program, SigtermAndSigintEndItLikeClosingTheWindow) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    ProgramRig rig;
    ASSERT_TRUE(rig.window);
    ASSERT_EQ(::kill(rig.program->pid(), signal), 0);
    const std::optional<int> status = rig.program->wait_for(60s);
    ASSERT_TRUE(status) << rig.log();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n" << rig.log();
    expect_no_traces(rig.config);
  }
}

}  // namespace
}  // namespace talvor
