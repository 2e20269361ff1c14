#pragma once
// The TrackIR side of the output context: the block slot and the last
// recentre count seen, serving the tracker's TrackIR port and the pose
// output's TrackIR target. Used on the tracker thread only.
#include <cstdint>

#include "output/trackir_shm.h"
#include "tracking/ports.h"
#include "tracking/types.h"

namespace talvor {

class TrackirBlockPort final : public TrackirPort {
 public:
  explicit TrackirBlockPort(TrackirBlockSlot slot = TrackirBlockSlot()) : slot_(std::move(slot)) {}

  // Opens the block (once per slot; a failure leaves the heap block).
  void open() override;
  void set_flags(bool tracking) override;
  // Never opens the block: false until it is open.
  bool poll_recenter() override;

  // The pose output's TrackIR target: converts the pose and writes it,
  // opening the block on first use.
  void send_pose(const ViewPose& pose);

  const TrackirBlockSlot& slot() const { return slot_; }

 private:
  TrackirBlockSlot slot_;
  std::uint32_t recenter_seen_ = 0;
};

}  // namespace talvor
