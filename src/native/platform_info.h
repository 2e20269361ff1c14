#pragma once
// What the program tells others about the system it runs on: crash reports,
// feedback and update requests name the operating system and the machine.
#include <string>

namespace talvor {

struct PlatformInfo {
  std::string os;    // "linux" here; a Windows back end says "windows"
  std::string arch;  // the machine as the kernel names it: "x86_64", "aarch64"
};

// The running system, read once. The machine is "unknown" when the kernel
// does not say.
const PlatformInfo& platform_info();

}  // namespace talvor
