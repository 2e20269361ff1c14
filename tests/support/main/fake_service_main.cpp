// talvor-fake-service: the fake maker's service as a program, for manual runs.
//   talvor-fake-service [--port N] [--host 127.0.0.1|::1] [--update-reply FILE]
//                       [--download PATH FILE] [--refuse-feedback STATUS]
// Listens on loopback only; prints its address; prints every request once a
// second; ends on Ctrl+C. Point the program at it with TLVR_CONNECT_URL.
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "fake_service.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

int usage() {
  std::cerr << "usage: talvor-fake-service [--port N] [--host 127.0.0.1|::1] [--update-reply FILE]\n"
               "                           [--download PATH FILE] [--refuse-feedback STATUS]\n";
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8087;
  std::string update_reply;
  std::vector<std::pair<std::string, std::string>> downloads;
  unsigned refuse = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "missing value after " << a << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    try {
      if (a == "--port") {
        port = static_cast<std::uint16_t>(std::stoi(next()));
      } else if (a == "--host") {
        host = next();
        if (host != "127.0.0.1" && host != "::1") return usage();
      } else if (a == "--update-reply") {
        if (!read_file(next(), update_reply)) return usage();
      } else if (a == "--download") {
        std::string path = next(), bytes;
        if (!read_file(next(), bytes)) return usage();
        downloads.emplace_back(path, bytes);
      } else if (a == "--refuse-feedback") {
        refuse = static_cast<unsigned>(std::stoi(next()));
      } else {
        return usage();
      }
    } catch (const std::exception&) {
      return usage();
    }
  }
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  talvor::test::FakeService fake(host, port);
  if (!fake.start_error().empty()) {
    std::cerr << fake.start_error() << "\n";
    return 1;
  }
  if (!update_reply.empty()) fake.set_update_reply(update_reply);
  for (auto& [path, bytes] : downloads) fake.add_download(path, bytes);
  if (refuse >= 400) {
    talvor::test::FakeServiceReply r;
    r.status = refuse;
    r.body = R"({"error":"refused by talvor-fake-service","code":"REFUSED"})";
    fake.set_reply("/api/v1/apps/talvor-desktop/feedback", r);
  }
  std::cout << "service on " << fake.base_url() << std::endl;
  std::size_t seen = 0;
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto log = fake.requests();
    for (; seen < log.size(); ++seen) {
      std::cout << log[seen].method << " " << log[seen].target << "\n";
      if (!log[seen].body.empty()) std::cout << "  " << log[seen].body << "\n";
    }
    std::cout << std::flush;
  }
  fake.stop();
  return 0;
}
