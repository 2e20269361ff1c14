// SIGTERM and SIGINT reach the event loop through the pipe instead of ending
// the process.
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <thread>

#include "main/exit_signals.h"

namespace talvor {
namespace {

int wait_for_signal(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 30000) != 1) return 0;
  return exit_signal_take(fd);
}

TEST(ExitSignals, EachSignalArrivesAsOneByteAndTheProcessLivesOn) {
  auto fd = exit_signals_install({SIGINT, SIGTERM});
  ASSERT_TRUE(fd.ok()) << fd.error();
  EXPECT_EQ(exit_signal_take(*fd), 0) << "nothing before a signal";
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(wait_for_signal(*fd), SIGTERM);
  // From another thread, as a terminal's Ctrl+C may land anywhere.
  std::thread([] { ::kill(::getpid(), SIGINT); }).join();
  EXPECT_EQ(wait_for_signal(*fd), SIGINT);
  EXPECT_EQ(exit_signal_take(*fd), 0);

  auto again = exit_signals_install({SIGTERM});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *fd) << "one pipe per process";
}

}  // namespace
}  // namespace talvor
