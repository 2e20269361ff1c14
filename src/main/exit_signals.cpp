#include "main/exit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "native/os_error.h"

namespace talvor {

namespace {

int g_write_fd = -1;  // read by the handler only after it was set
int g_read_fd = -1;

void on_exit_signal(int signal) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a request to quit.
  [[maybe_unused]] ssize_t n = ::write(g_write_fd, &byte, 1);
  errno = saved_errno;
}

}  // namespace

Result<int> exit_signals_install(std::initializer_list<int> signal_numbers) {
  static std::mutex mu;
  std::lock_guard guard(mu);
  if (g_read_fd < 0) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return make_error("pipe: " + os_error_text(errno));
    g_read_fd = fds[0];
    g_write_fd = fds[1];
  }
  for (int signal : signal_numbers) {
    struct sigaction action {};
    action.sa_handler = on_exit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, nullptr) != 0) return make_error("sigaction: " + os_error_text(errno));
  }
  return g_read_fd;
}

int exit_signal_take(int fd) {
  unsigned char byte = 0;
  ssize_t n;
  do {
    n = ::read(fd, &byte, 1);
  } while (n < 0 && errno == EINTR);
  return n == 1 ? byte : 0;
}

}  // namespace talvor
