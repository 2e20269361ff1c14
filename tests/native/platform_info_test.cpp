#include "native/platform_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace talvor {
namespace {

// What `uname -m` prints, without its line end.
std::string uname_m() {
  std::string out;
  if (FILE* p = ::popen("uname -m", "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(PlatformInfo, NamesLinuxAndTheMachineAsUnameDoes) {
  const PlatformInfo& info = platform_info();
  EXPECT_EQ(info.os, "linux");
  const std::string machine = uname_m();
  ASSERT_FALSE(machine.empty()) << "uname -m printed nothing";
  EXPECT_EQ(info.arch, machine);
}

}  // namespace
}  // namespace talvor
