#pragma once
// The TrackIR block: a 48-byte named shared-memory block through which an
// outside client library reads the head pose and asks for recentres.
//
// Layout (little-endian, 4-byte words): magic, version, sequence, frame
// counter, flags, recentre counter, then roll, pitch, yaw, x, y, z as f32.
// Only the tracker thread writes it; readers in other processes use the
// sequence word (odd while a write is in progress) to take clean copies.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "native/result.h"
#include "native/shared_memory.h"
#include "tracking/types.h"

namespace talvor {

static_assert(std::endian::native == std::endian::little,
              "the TrackIR block is little-endian and written with native stores");

// The POSIX form of the block's name "Local\Talvor_TrackIR_v1".
inline constexpr char kTrackirShmName[] = "/Talvor_TrackIR_v1";
inline constexpr std::size_t kTrackirBlockSize = 48;
inline constexpr std::uint32_t kTrackirMagic = 0x544C5452;  // "TLTR"
inline constexpr std::uint32_t kTrackirVersion = 1;

// Byte offsets of the block's fields.
namespace trackir_offset {
inline constexpr std::size_t kMagic = 0;
inline constexpr std::size_t kVersion = 4;
inline constexpr std::size_t kSequence = 8;
inline constexpr std::size_t kFrameCounter = 12;
inline constexpr std::size_t kFlags = 16;
inline constexpr std::size_t kRecenterCounter = 20;
inline constexpr std::size_t kValues = 24;  // roll, pitch, yaw, x, y, z
}  // namespace trackir_offset

// Six values in block order: roll, pitch, yaw, x, y, z, in TrackIR units
// (16383 stand for 180 degrees and for 50 cm).
using TrackirValues = std::array<float, 6>;

// Writes one line of text (without its line break) somewhere a person can read it.
using TrackirErrorSink = std::function<void(const std::string&)>;
// The default sink: the line and a line break on the standard error stream.
void trackir_stderr_line(const std::string& line);

// Where the tracker thread's block lives: not opened yet, mapped, or (when
// the shared memory could not be created) a private heap block nobody reads.
// Releasing the slot unmaps the view or frees the heap block; the named
// object itself stays for any process that still has it open.
class TrackirBlockSlot {
 public:
  enum class State { NotOpened, Mapped, Heap };

  explicit TrackirBlockSlot(
      std::shared_ptr<SharedMemoryOpener> opener = std::make_shared<PosixSharedMemoryOpener>(),
      TrackirErrorSink error_sink = trackir_stderr_line, std::string name = kTrackirShmName);

  State state() const { return state_; }
  // The block, or nullptr while not opened.
  std::byte* block() const { return block_; }

 private:
  friend std::byte* trackir_shm_get(TrackirBlockSlot& slot);

  std::shared_ptr<SharedMemoryOpener> opener_;
  TrackirErrorSink error_sink_;
  std::string name_;
  State state_ = State::NotOpened;
  std::unique_ptr<SharedMemoryRegion> mapping_;
  std::unique_ptr<std::uint32_t[]> heap_;
  std::byte* block_ = nullptr;
};

// Opens (creating when missing) the named block and mends its header: a
// wrong magic or version gets version 1 and then the magic, nothing else
// touched; a sequence left odd by a writer that died mid-write is made even.
Result<std::unique_ptr<SharedMemoryRegion>> open_trackir_shm(
    SharedMemoryOpener& opener, const std::string& name = kTrackirShmName);

// The slot's block, opened on first use. When opening fails, one
// "[trackir] " line goes to the slot's error sink and a heap block takes its
// place; opening is not tried again for this slot.
std::byte* trackir_shm_get(TrackirBlockSlot& slot);

// Header of a fresh block: magic, version 1, every other word 0.
void trackir_shm_header_init(std::byte* block);

// A view pose (degrees, metres) in TrackIR units, clamped to +-16383; roll,
// pitch, yaw and x change sign, y and z keep theirs.
TrackirValues trackir_values_from_pose(const ViewPose& pose);

// Writes the six values: sequence odd, values, frame counter + 1, sequence
// even again, in an order a reader in another process sees as such.
void trackir_shm_write_pose(std::byte* block, const TrackirValues& values);

// flags := 1 while tracking runs and is not paused, else 0.
void trackir_shm_set_flags(std::byte* block, bool tracking);

// True when the client changed the recentre counter since `seen`, which is
// then updated. Any change counts.
bool trackir_shm_poll_recenter(const std::byte* block, std::uint32_t& seen);

}  // namespace talvor
