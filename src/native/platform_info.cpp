#include "native/platform_info.h"

#include <sys/utsname.h>

namespace talvor {

namespace {

PlatformInfo read_platform() {
  PlatformInfo info;
  info.os = "linux";
  struct utsname u {};
  info.arch = ::uname(&u) == 0 && u.machine[0] != '\0' ? u.machine : "unknown";
  return info;
}

}  // namespace

const PlatformInfo& platform_info() {
  static const PlatformInfo info = read_platform();
  return info;
}

}  // namespace talvor
