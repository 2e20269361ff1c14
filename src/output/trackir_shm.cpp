#include "output/trackir_shm.h"

#include <algorithm>
#include <atomic>
#include <iostream>

namespace talvor {
namespace {

// The block is shared with another process: every access is atomic so the
// orders below hold for the compiler as well as for the processor.
std::atomic_ref<std::uint32_t> word(std::byte* block, std::size_t offset) {
  return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(block + offset));
}

std::uint32_t load_word(const std::byte* block, std::size_t offset) {
  return word(const_cast<std::byte*>(block), offset).load(std::memory_order_relaxed);
}

std::atomic_ref<float> value_slot(std::byte* block, std::size_t index) {
  return std::atomic_ref<float>(
      *reinterpret_cast<float*>(block + trackir_offset::kValues + 4 * index));
}

// 16383 units stand for 180 degrees and for 50 cm; the values are divided by
// these f32 constants, as the client expects.
constexpr float kUnitsAngle = 180.0f / 16383.0f;
constexpr float kUnitsPosition = 50.0f / 16383.0f;

float clamp_units(float v) { return std::clamp(v, -16383.0f, 16383.0f); }

}  // namespace

void trackir_stderr_line(const std::string& line) { std::cerr << line << '\n' << std::flush; }

TrackirBlockSlot::TrackirBlockSlot(std::shared_ptr<SharedMemoryOpener> opener,
                                   TrackirErrorSink error_sink, std::string name)
    : opener_(std::move(opener)), error_sink_(std::move(error_sink)), name_(std::move(name)) {}

Result<std::unique_ptr<SharedMemoryRegion>> open_trackir_shm(SharedMemoryOpener& opener,
                                                             const std::string& name) {
  auto region = opener.open(name, kTrackirBlockSize);
  if (!region) return region;
  auto* block = static_cast<std::byte*>((*region)->data());
  if (load_word(block, trackir_offset::kMagic) != kTrackirMagic ||
      load_word(block, trackir_offset::kVersion) != kTrackirVersion) {
    // Version first: a reader that sees the magic also sees the version.
    word(block, trackir_offset::kVersion).store(kTrackirVersion, std::memory_order_release);
    word(block, trackir_offset::kMagic).store(kTrackirMagic, std::memory_order_release);
  }
  // A writer killed in the middle of a write leaves the sequence odd, which
  // would make every reader wait forever; close that write.
  auto sequence = word(block, trackir_offset::kSequence);
  const std::uint32_t s = sequence.load(std::memory_order_relaxed);
  if (s % 2 != 0) sequence.store(s + 1, std::memory_order_release);
  return region;
}

std::byte* trackir_shm_get(TrackirBlockSlot& slot) {
  if (slot.state_ == TrackirBlockSlot::State::NotOpened) {
    auto region = open_trackir_shm(*slot.opener_, slot.name_);
    if (region) {
      slot.mapping_ = std::move(region).value();
      slot.block_ = static_cast<std::byte*>(slot.mapping_->data());
      slot.state_ = TrackirBlockSlot::State::Mapped;
    } else {
      if (slot.error_sink_) {
        slot.error_sink_("[trackir] could not create the shared memory (" + region.error() +
                         "); games will not see the pose");
      }
      slot.heap_ = std::make_unique<std::uint32_t[]>(kTrackirBlockSize / 4);
      slot.block_ = reinterpret_cast<std::byte*>(slot.heap_.get());
      trackir_shm_header_init(slot.block_);
      slot.state_ = TrackirBlockSlot::State::Heap;
    }
  }
  return slot.block_;
}

void trackir_shm_header_init(std::byte* block) {
  for (std::size_t offset = 0; offset < kTrackirBlockSize; offset += 4) {
    word(block, offset).store(0, std::memory_order_relaxed);
  }
  word(block, trackir_offset::kVersion).store(kTrackirVersion, std::memory_order_relaxed);
  word(block, trackir_offset::kMagic).store(kTrackirMagic, std::memory_order_release);
}

TrackirValues trackir_values_from_pose(const ViewPose& pose) {
  return TrackirValues{
      -clamp_units(pose.roll / kUnitsAngle),
      -clamp_units(pose.pitch / kUnitsAngle),
      -clamp_units(pose.heading / kUnitsAngle),
      -clamp_units((pose.x * 100.0f) / kUnitsPosition),
      clamp_units((pose.y * 100.0f) / kUnitsPosition),
      clamp_units((pose.z * 100.0f) / kUnitsPosition),
  };
}

void trackir_shm_write_pose(std::byte* block, const TrackirValues& values) {
  auto sequence = word(block, trackir_offset::kSequence);
  const std::uint32_t s = sequence.load(std::memory_order_relaxed);
  sequence.store(s + 1, std::memory_order_relaxed);
  // The odd sequence is seen before any of the new values.
  std::atomic_thread_fence(std::memory_order_release);
  for (std::size_t i = 0; i < values.size(); ++i) {
    value_slot(block, i).store(values[i], std::memory_order_relaxed);
  }
  // A full barrier: the values before the new count, the count before the
  // even sequence.
  word(block, trackir_offset::kFrameCounter).fetch_add(1, std::memory_order_seq_cst);
  sequence.store(s + 2, std::memory_order_release);
}

void trackir_shm_set_flags(std::byte* block, bool tracking) {
  word(block, trackir_offset::kFlags).store(tracking ? 1 : 0, std::memory_order_relaxed);
}

bool trackir_shm_poll_recenter(const std::byte* block, std::uint32_t& seen) {
  const std::uint32_t c = load_word(block, trackir_offset::kRecenterCounter);
  if (c == seen) return false;
  seen = c;
  return true;
}

}  // namespace talvor
