/*
 * Tests the pose block in shared memory: twelve 32-bit words holding magic, version, sequence,
 * frame counter, flags, recentre counter and six float values, in that order. Each pose write adds
 * 2 to the sequence and 1 to the frame counter. A reader that finds the same even sequence before
 * and after its copy knows it was not torn. A slot opens the block on first use through an opener,
 * mends a bad header or an odd sequence and keeps every other word. If creation fails, it falls
 * back for good to a heap block and logs one error line. The Posix tests use real named objects,
 * and the last test spawns a reader process that checks snapshots while poses are written.
 */
#include "output/trackir_shm.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "trackir_block_words.h"

// environ is passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace talvor {
namespace {

using test::word_at;

// memcpy stores the word without any alignment or aliasing demands on block.
void put_word(std::byte* block, std::size_t offset, std::uint32_t w) {
  std::memcpy(block + offset, &w, 4);
}

// Reads the whole block in order, four bytes per word.
std::vector<std::uint32_t> words(const std::byte* block) {
  std::vector<std::uint32_t> out;
  for (std::size_t offset = 0; offset < kTrackirBlockSize; offset += 4) {
    out.push_back(word_at(block, offset));
  }
  return out;
}

TrackirValues values_at(const std::byte* block) {
  TrackirValues v;
  // Copies the six floats as raw bytes from their offset in the block.
  std::memcpy(v.data(), block + trackir_offset::kValues, sizeof v);
  return v;
}

// A POSIX shared-memory name of this test's own, removed when the test ends
// (the program itself never removes the block).
class ScopedShmName {
 public:
  // The pid and a per-process counter keep names apart between concurrent test processes and
  // between tests in one process. The unlink drops any object that an earlier run left under the
  // same name.
  ScopedShmName() {
    static int counter = 0;
    name_ = "/talvor_test_trackir_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    shm_unlink(name_.c_str());
  }
  ~ScopedShmName() { shm_unlink(name_.c_str()); }
  const std::string& str() const { return name_; }

 private:
  std::string name_;
};

// Creates the named object with the given bytes, as an earlier run or a
// client could have left it.
void premake_object(const std::string& name, const std::vector<std::uint32_t>& contents) {
  // Opens the object, creating it if needed, then ftruncate sets its size to exactly the given
  // words. A short list therefore yields an object smaller than a block.
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
  // An ASSERT in a void helper returns only from the helper; the calling test keeps running.
  ASSERT_GE(fd, 0);
  const std::size_t bytes = contents.size() * 4;
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(bytes)), 0);
  ASSERT_EQ(pwrite(fd, contents.data(), bytes, 0), static_cast<ssize_t>(bytes));
  close(fd);
}

off_t object_size(const std::string& name) {
  const int fd = shm_open(name.c_str(), O_RDONLY, 0);
  // Returns -1 when no object of that name exists.
  if (fd < 0) return -1;
  struct stat st {};
  fstat(fd, &st);
  close(fd);
  return st.st_size;
}

struct SlotHarness {
  std::shared_ptr<InMemorySharedMemoryOpener> opener = std::make_shared<InMemorySharedMemoryOpener>();
  std::vector<std::string> lines;
  // As in the port harness, the sink captures this, so the harness must stay where it was built.
  TrackirBlockSlot slot{opener, [this](const std::string& line) { lines.push_back(line); }};
};

TEST(TrackirShm, HeaderInitWritesMagicVersionAndZeros) {
  // Every word starts as a nonzero pattern, so the check proves that init writes all twelve words,
  // not just the header.
  std::vector<std::uint32_t> storage(12, 0xDEADBEEF);
  auto* block = reinterpret_cast<std::byte*>(storage.data());
  trackir_shm_header_init(block);
  EXPECT_THAT(words(block), testing::ElementsAre(0x544C5452u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u,
                                                 0u, 0u));
  // "TLTR" with the first T in the most significant byte, laid down little-endian.
  EXPECT_EQ(std::memcmp(block, "RTLT", 4), 0);
}

TEST(TrackirShm, ValuesFromPoseUseTrackirUnitsAndSigns) {
  struct Case {
    const char* what;
    ViewPose pose;
    TrackirValues expected;  // roll, pitch, yaw, x, y, z
  };
  // Angles are degrees divided by 180 / 16383, and positions are centimetres divided by 50 /
  // 16383. Both are then clamped to ±16383. Roll, pitch, yaw and x come out negated, while y and z
  // keep their sign. For example, pitch 45 gives 45 / (180 / 16383) = 4095.75, stored as -4095.75,
  // and x 0.5 m is 50 cm, giving 16383, stored as -16383.
  const Case cases[] = {
      {"zero", {}, {0, 0, 0, 0, 0, 0}},
      {"heading 90 deg", {.heading = 90}, {0, 0, -8191.5f, 0, 0, 0}},
      {"roll 200 deg clamps", {.roll = 200}, {-16383, 0, 0, 0, 0, 0}},
      {"pitch -200 deg clamps", {.pitch = -200}, {0, 16383, 0, 0, 0, 0}},
      {"heading -180 deg", {.heading = -180}, {0, 0, 16383, 0, 0, 0}},
      {"x 0.5 m", {.x = 0.5f}, {0, 0, 0, -16383, 0, 0}},
      {"y 0.25 m keeps its sign", {.y = 0.25f}, {0, 0, 0, 0, 8191.5f, 0}},
      {"z -0.25 m keeps its sign", {.z = -0.25f}, {0, 0, 0, 0, 0, -8191.5f}},
      {"x 2 m clamps", {.x = 2.0f}, {0, 0, 0, -16383, 0, 0}},
      {"y -1 m clamps", {.y = -1.0f}, {0, 0, 0, 0, -16383, 0}},
      {"pitch 45 deg", {.pitch = 45}, {0, -4095.75f, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TrackirValues got = trackir_values_from_pose(c.pose);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
  }
}

TEST(TrackirShm, ConversionDividesByTheF32Constants) {
  // The scale constants are computed in float, the precision the conversion is checked against.
  const float a = 180.0f / 16383.0f;
  const float p = 50.0f / 16383.0f;
  EXPECT_FLOAT_EQ(a, 0.010986999f);
  EXPECT_FLOAT_EQ(p, 0.003051944f);
  const ViewPose pose{.heading = 33.3f, .pitch = 0, .roll = 0, .x = 0, .y = 0, .z = 0.1234f};
  const TrackirValues got = trackir_values_from_pose(pose);
  // Exact equality pins the operation down: a float division by the constant, with metres turned
  // into centimetres first.
  EXPECT_EQ(got[2], -(33.3f / a));            // bit for bit
  EXPECT_EQ(got[5], (0.1234f * 100.0f) / p);  // bit for bit

  // Poses whose units come out differently when multiplied by a reciprocal
  // or worked in double precision.
  const TrackirValues small =
      trackir_values_from_pose(ViewPose{.heading = 0.1f, .pitch = 0, .roll = 0, .x = 0.001f});
  EXPECT_EQ(small[2], -0x1.2340dap+3f);  // 0.1 degrees
  EXPECT_EQ(small[3], -0x1.0620c4p+5f);  // 1 mm
}

TEST(TrackirShm, WritePoseRaisesSequenceByTwoAndFrameByOne) {
  // Zeroed storage serves as the block; the header is laid down first.
  std::vector<std::uint32_t> storage(12);
  auto* block = reinterpret_cast<std::byte*>(storage.data());
  trackir_shm_header_init(block);
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 0u);

  // The sequence grows by 2 per write, so it is even at rest, and the frame counter grows by 1.
  trackir_shm_write_pose(block, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 2u);
  EXPECT_EQ(word_at(block, trackir_offset::kFrameCounter), 1u);
  EXPECT_THAT(values_at(block), testing::ElementsAre(1, 2, 3, 4, 5, 6));

  trackir_shm_write_pose(block, {-1, -2, -3, -4, -5, -6});
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 4u);
  EXPECT_EQ(word_at(block, trackir_offset::kFrameCounter), 2u);
  EXPECT_THAT(values_at(block), testing::ElementsAre(-1, -2, -3, -4, -5, -6));
  // Header, flags and recentre counter are not written.
  EXPECT_EQ(word_at(block, trackir_offset::kMagic), kTrackirMagic);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 0u);
  EXPECT_EQ(word_at(block, trackir_offset::kRecenterCounter), 0u);
}

TEST(TrackirShm, CountersWrapAround) {
  std::vector<std::uint32_t> storage(12);
  auto* block = reinterpret_cast<std::byte*>(storage.data());
  trackir_shm_header_init(block);
  // 0xFFFFFFFE + 2 and 0xFFFFFFFF + 1 both wrap to 0 in 32-bit unsigned arithmetic.
  put_word(block, trackir_offset::kSequence, 0xFFFFFFFEu);
  put_word(block, trackir_offset::kFrameCounter, 0xFFFFFFFFu);
  trackir_shm_write_pose(block, {});
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 0u);
  EXPECT_EQ(word_at(block, trackir_offset::kFrameCounter), 0u);
}

TEST(TrackirShm, FlagsAndRecenterPoll) {
  std::vector<std::uint32_t> storage(12);
  auto* block = reinterpret_cast<std::byte*>(storage.data());
  trackir_shm_header_init(block);

  trackir_shm_set_flags(block, true);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 1u);
  trackir_shm_set_flags(block, false);
  EXPECT_EQ(word_at(block, trackir_offset::kFlags), 0u);

  // seen is the caller's copy of the last counter value. A poll returns true when the word differs
  // from it and stores the new value in seen.
  std::uint32_t seen = 0;
  EXPECT_FALSE(trackir_shm_poll_recenter(block, seen));
  // Any change counts, whatever its size or direction.
  for (std::uint32_t counter : {1u, 7u, 3u, 0xFFFFFFFFu, 0u}) {
    put_word(block, trackir_offset::kRecenterCounter, counter);
    EXPECT_TRUE(trackir_shm_poll_recenter(block, seen)) << counter;
    EXPECT_EQ(seen, counter);
    EXPECT_FALSE(trackir_shm_poll_recenter(block, seen)) << counter;
  }
}

TEST(TrackirShm, OpeningMendsTheHeaderAndKeepsEverythingElse) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> before;  // empty: no object yet
    std::vector<std::uint32_t> after;
  };
  const std::uint32_t M = kTrackirMagic;
  // Opening keeps every word after the header, except that an odd sequence is raised by one. A
  // wrong magic or version rewrites both header words. Each non-empty list must hold twelve words,
  // because it is copied as a whole block.
  const Case cases[] = {
      {"new block", {}, {M, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"version 2", {M, 2, 6, 3, 1, 9, 10, 11, 12, 13, 14, 15},
       {M, 1, 6, 3, 1, 9, 10, 11, 12, 13, 14, 15}},
      {"wrong magic", {0x1234, 1, 6, 3, 1, 9, 10, 11, 12, 13, 14, 15},
       {M, 1, 6, 3, 1, 9, 10, 11, 12, 13, 14, 15}},
      {"good header untouched", {M, 1, 8, 4, 0, 2, 1, 2, 3, 4, 5, 6},
       {M, 1, 8, 4, 0, 2, 1, 2, 3, 4, 5, 6}},
      {"odd sequence of a killed writer made even", {M, 1, 7, 3, 1, 0, 0, 0, 0, 0, 0, 0},
       {M, 1, 8, 3, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"odd sequence at the top wraps to 0", {M, 1, 0xFFFFFFFF, 3, 1, 0, 0, 0, 0, 0, 0, 0},
       {M, 1, 0, 3, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InMemorySharedMemoryOpener opener;
    // With an empty list no object exists yet, so opening creates and zero-fills one.
    if (!c.before.empty()) {
      auto& object = opener.object(kTrackirShmName);
      object.resize(kTrackirBlockSize);
      std::memcpy(object.data(), c.before.data(), kTrackirBlockSize);
    }
    auto region = open_trackir_shm(opener);
    ASSERT_TRUE(region) << region.error();
    // The region is a pointer-like handle whose data() is the start of the block.
    EXPECT_EQ(words(static_cast<std::byte*>((*region)->data())), c.after);
  }
}

TEST(TrackirShm, SlotOpensOnFirstUseOnly) {
  SlotHarness h;
  EXPECT_EQ(h.slot.state(), TrackirBlockSlot::State::NotOpened);
  EXPECT_EQ(h.slot.block(), nullptr);
  EXPECT_EQ(h.opener->open_calls(), 0);

  // The first get opens the block; later gets return the same pointer without another open.
  std::byte* block = trackir_shm_get(h.slot);
  EXPECT_EQ(h.slot.state(), TrackirBlockSlot::State::Mapped);
  EXPECT_EQ(trackir_shm_get(h.slot), block);
  EXPECT_EQ(h.opener->open_calls(), 1);
  EXPECT_TRUE(h.lines.empty());

  trackir_shm_write_pose(block, {1, 2, 3, 4, 5, 6});
  const auto& object = h.opener->object(kTrackirShmName);
  // The pose lands in the opener's own object, so the slot works on that memory rather than on a
  // copy.
  EXPECT_EQ(word_at(object.data(), trackir_offset::kFrameCounter), 1u);
}

TEST(TrackirShm, FirstPollAfterOpeningSeesAnExistingRecenterCounter) {
  SlotHarness h;
  auto& object = h.opener->object(kTrackirShmName);
  object.resize(kTrackirBlockSize);
  // This counter, left by a client before opening, survives the open.
  put_word(object.data(), trackir_offset::kRecenterCounter, 5);

  std::uint32_t seen = 0;  // as in a fresh output context
  std::byte* block = trackir_shm_get(h.slot);
  // seen starts at 0 and opening does not clear the counter, so the first poll reports the
  // client's earlier recentre.
  EXPECT_TRUE(trackir_shm_poll_recenter(block, seen));
  EXPECT_EQ(seen, 5u);
  EXPECT_FALSE(trackir_shm_poll_recenter(block, seen));
}

TEST(TrackirShm, FailedCreationFallsBackToAHeapBlockAndSaysSoOnce) {
  SlotHarness h;
  h.opener->set_failure("Permission denied (error 13)");

  std::byte* block = trackir_shm_get(h.slot);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(h.slot.state(), TrackirBlockSlot::State::Heap);
  // The heap block is 4-byte aligned so its words can be accessed as 32-bit values, and its header
  // is set up as for a mapped block.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 4, 0u);
  EXPECT_EQ(word_at(block, trackir_offset::kMagic), kTrackirMagic);
  EXPECT_EQ(word_at(block, trackir_offset::kVersion), 1u);

  // Later poses go to the same heap block; creation is not tried again, even
  // once it would succeed.
  h.opener->set_failure(std::nullopt);
  for (int i = 0; i < 5; ++i) {
    std::byte* again = trackir_shm_get(h.slot);
    EXPECT_EQ(again, block);
    trackir_shm_write_pose(again, {1, 1, 1, 1, 1, 1});
  }
  EXPECT_EQ(word_at(block, trackir_offset::kFrameCounter), 5u);
  // The heap state is final: there is only one open attempt in all.
  EXPECT_EQ(h.opener->open_calls(), 1);
  EXPECT_THAT(h.lines, testing::ElementsAre(
                           "[trackir] could not create the shared memory (Permission denied "
                           "(error 13)); games will not see the pose"));
}

TEST(TrackirShm, DefaultErrorSinkWritesOneLineToStandardError) {
  auto opener = std::make_shared<InMemorySharedMemoryOpener>();
  opener->set_failure("boom (error 1)");
  // Without a sink, the slot writes to standard error, ending the line with a newline.
  TrackirBlockSlot slot(opener);
  testing::internal::CaptureStderr();
  (void)trackir_shm_get(slot);
  (void)trackir_shm_get(slot);
  // Two gets produce one line, because creation is tried and fails only once.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[trackir] could not create the shared memory (boom (error 1)); games will not see "
            "the pose\n");
}

TEST(TrackirShm, PosixBlockOutlivesItsSlotWithItsWords) {
  ScopedShmName name;
  {
    // trackir_stderr_line is the default sink; the name argument gives the slot a test-only object
    // name.
    TrackirBlockSlot slot(std::make_shared<PosixSharedMemoryOpener>(), trackir_stderr_line,
                          name.str());
    trackir_shm_write_pose(trackir_shm_get(slot), {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(slot.state(), TrackirBlockSlot::State::Mapped);
  }
  // Released, not removed: a new slot finds the block as it was left.
  EXPECT_EQ(object_size(name.str()), 48);
  TrackirBlockSlot slot(std::make_shared<PosixSharedMemoryOpener>(), trackir_stderr_line,
                        name.str());
  std::byte* block = trackir_shm_get(slot);
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 2u);
  EXPECT_EQ(word_at(block, trackir_offset::kFrameCounter), 1u);
  EXPECT_THAT(values_at(block), testing::ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST(TrackirShm, PosixSmallOlderObjectIsGrownTo48Bytes) {
  ScopedShmName name;
  // Words 2 and 3 of the old object hold sequence 4 and frame 2.
  premake_object(name.str(), {kTrackirMagic, 1, 4, 2});  // 16 bytes
  ASSERT_EQ(object_size(name.str()), 16);

  TrackirBlockSlot slot(std::make_shared<PosixSharedMemoryOpener>(), trackir_stderr_line,
                        name.str());
  std::byte* block = trackir_shm_get(slot);
  ASSERT_EQ(slot.state(), TrackirBlockSlot::State::Mapped);
  // Opening grows the object to the full 48 bytes and keeps its first 16.
  EXPECT_EQ(object_size(name.str()), 48);
  // The whole block is usable; the old words stay.
  trackir_shm_write_pose(block, {1, 2, 3, 4, 5, 6});
  trackir_shm_set_flags(block, true);
  // The pose takes the sequence from 4 to 6 and the frame from 2 to 3. The flags word is 1, the
  // recentre counter is still 0 from the growth, and the six values follow.
  EXPECT_THAT(words(block), testing::ElementsAre(kTrackirMagic, 1u, 6u, 3u, 1u, 0u, 0x3F800000u,
                                                 0x40000000u, 0x40400000u, 0x40800000u,
                                                 0x40A00000u, 0x40C00000u));
}

TEST(TrackirShm, PosixOddSequenceIsEvenAfterOpening) {
  ScopedShmName name;
  // Sequence 41 is odd, as a writer stopped mid-write would leave it.
  premake_object(name.str(), {kTrackirMagic, 1, 41, 20, 1, 0, 0, 0, 0, 0, 0, 0});
  TrackirBlockSlot slot(std::make_shared<PosixSharedMemoryOpener>(), trackir_stderr_line,
                        name.str());
  std::byte* block = trackir_shm_get(slot);
  // Opening makes the sequence even (42); a reader waits while it is odd. The next pose then adds
  // 2, giving 44.
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 42u);
  trackir_shm_write_pose(block, {});
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 44u);
}

// Runs the reader program with its stdout on a pipe.
class ReaderProcess {
 public:
  // last_frame becomes the reader's second argument, the number of snapshots it takes. If pipe
  // fails, pid_ and out_ stay -1, so started() is false.
  ReaderProcess(const std::string& name, std::uint32_t last_frame) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write end becomes stdout and both original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string program = TALVOR_TRACKIR_READER;
    std::string last = std::to_string(last_frame);
    // posix_spawn takes non-const char pointers, hence the writable copies and the const_cast; the
    // list must end with nullptr.
    std::vector<char*> argv{program.data(), const_cast<char*>(name.c_str()), last.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end so that reads see end of file once the child
    // exits.
    close(fds[1]);
    out_ = fds[0];
  }
  // The pipe is closed before waiting, so a child still writing gets an error instead of blocking
  // while the parent waits for it.
  ~ReaderProcess() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0) wait();
  }
  bool started() const { return pid_ > 0; }
  // False once the process has ended (it is then reaped).
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child runs. Any other result counts as ended, and
    // the exit code is recorded, -1 if the child did not exit normally.
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }

  // The next line of its output, without the line break; empty at the end.
  std::string read_line() {
    std::string line;
    char c;
    while (read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  int wait() {
    // Once the child is reaped, returns the recorded code without waiting again.
    if (pid_ <= 0) return exit_code_;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit_code_;
  }

 private:
  pid_t pid_ = -1;
  int exit_code_ = -1;
  int out_ = -1;
};

TEST(TrackirShm, OutsideReaderSeesOnlyConsistentSnapshots) {
  ScopedShmName name;
  TrackirBlockSlot slot(std::make_shared<PosixSharedMemoryOpener>(), trackir_stderr_line,
                        name.str());
  std::byte* block = trackir_shm_get(slot);
  ASSERT_EQ(slot.state(), TrackirBlockSlot::State::Mapped);

  // The reader takes this many snapshots, each of a new frame, while poses
  // are being written, and counts them in the recentre counter.
  constexpr std::uint32_t kSnapshots = 2000;
  ReaderProcess reader(name.str(), kSnapshots);
  ASSERT_TRUE(reader.started());
  ASSERT_EQ(reader.read_line(), "ready");
  std::uint32_t seen = 0;
  std::uint32_t poses = 0;
  // Writes poses until the reader's count reaches the target or the reader exits. The reader
  // stores the count in the recentre word, and the poll copies it into seen.
  while (seen < kSnapshots && reader.running()) {
    ++poses;
    // Pose k carries v = k mod 2^20 in the pattern the reader checks, so a clean snapshot agrees
    // with the frame counter it sees.
    const float v = static_cast<float>(poses % (1u << 20));
    trackir_shm_write_pose(block, {v, -v, v + 0.5f, 2 * v, 3 * v, v / 4});
    (void)trackir_shm_poll_recenter(block, seen);
  }
  // The final line reports the snapshot count, how many failed the check, and the header the
  // reader saw.
  const std::string report = reader.read_line();
  EXPECT_EQ(reader.wait(), 0);
  EXPECT_EQ(report, "snapshots=2000 bad=0 magic=544c5452 version=1");
  // At rest the sequence is even: 2 per pose, the frame counter 1 per pose.
  EXPECT_EQ(word_at(block, trackir_offset::kSequence), 2 * poses);
  EXPECT_EQ(word_at(block, trackir_offset::kFrameCounter), poses);
}

}  // namespace
}  // namespace talvor
