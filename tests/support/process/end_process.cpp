#include "end_process.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace talvor::test {

void end_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
  // quick_exit skips the check exit would run; a leak still fails the program.
  if (__lsan_do_recoverable_leak_check() != 0 && code == 0) code = 1;
#endif
  std::quick_exit(code);
}

}  // namespace talvor::test
