// A stand-in for the client library: maps the TrackIR block by name in its
// own process and takes sequence-locked snapshots while the test writes
// poses. The test writes pose k as (v, -v, v + 0.5, 2v, 3v, v / 4) with
// v = k mod 2^20, so a clean snapshot has values that agree with each other
// and with the frame counter, and a sequence of twice the frame counter.
//
//   trackir_reader <name> <snapshots>
// Prints "ready" once mapped, then takes snapshots until it has the number
// asked for, each of a frame it had not seen yet, and reports the count so far
// in the recentre counter (the one word a client writes), so the writer knows
// when to stop. Ends with one line "snapshots=<n> bad=<n> magic=<hex> version=<v>".
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic_ref<std::uint32_t> word(unsigned char* block, int offset) {
  return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(block + offset));
}

std::atomic_ref<float> value(unsigned char* block, int index) {
  return std::atomic_ref<float>(*reinterpret_cast<float*>(block + 24 + 4 * index));
}

bool agrees(const float v[6], std::uint32_t frame, std::uint32_t sequence) {
  if (sequence != 2 * frame) return false;
  frame %= 1u << 20;
  const float k = static_cast<float>(frame);
  return v[0] == k && v[1] == -k && v[2] == (frame == 0 ? 0.0f : k + 0.5f) && v[3] == 2 * k &&
         v[4] == 3 * k && v[5] == k / 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: trackir_reader <name> <snapshots>\n");
    return 2;
  }
  const long wanted = std::strtol(argv[2], nullptr, 10);
  const int fd = shm_open(argv[1], O_RDWR, 0);
  if (fd < 0) {
    std::perror("shm_open");
    return 2;
  }
  void* mapped = mmap(nullptr, 48, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) {
    std::perror("mmap");
    return 2;
  }
  auto* block = static_cast<unsigned char*>(mapped);
  std::printf("ready\n");
  std::fflush(stdout);

  long snapshots = 0;
  long bad = 0;
  bool any = false;
  std::uint32_t last_frame = 0;
  while (snapshots < wanted) {
    const std::uint32_t s1 = word(block, 8).load(std::memory_order_acquire);
    if (s1 % 2 != 0) continue;  // a write is in progress
    float v[6];
    for (int i = 0; i < 6; ++i) v[i] = value(block, i).load(std::memory_order_relaxed);
    const std::uint32_t f = word(block, 12).load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    const std::uint32_t s2 = word(block, 8).load(std::memory_order_relaxed);
    if (s1 != s2) continue;  // the copy overlapped a write
    if (any && f == last_frame) continue;
    any = true;
    last_frame = f;
    ++snapshots;
    if (!agrees(v, f, s1)) ++bad;
    word(block, 20).store(static_cast<std::uint32_t>(snapshots), std::memory_order_relaxed);
  }
  std::printf("snapshots=%ld bad=%ld magic=%x version=%u\n", snapshots, bad,
              word(block, 0).load(), word(block, 4).load());
  munmap(mapped, 48);
  return 0;
}
