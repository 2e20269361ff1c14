#pragma once
// The machine's name as `uname -m` prints it, read here without the platform
// layer, for tests of what the program reports about the system.
#include <sys/utsname.h>

#include <string>

namespace talvor::test {

inline std::string kernel_machine() {
  struct utsname u {};
  return ::uname(&u) == 0 ? std::string(u.machine) : std::string();
}

// The crash reports' line about the system this test runs on.
inline std::string linux_os_line() { return "os: linux " + kernel_machine() + "\n"; }

}  // namespace talvor::test
