#include "output/trackir_port.h"

namespace talvor {

void TrackirBlockPort::open() { (void)trackir_shm_get(slot_); }

void TrackirBlockPort::set_flags(bool tracking) {
  trackir_shm_set_flags(trackir_shm_get(slot_), tracking);
}

bool TrackirBlockPort::poll_recenter() {
  if (slot_.state() == TrackirBlockSlot::State::NotOpened) return false;
  return trackir_shm_poll_recenter(slot_.block(), recenter_seen_);
}

void TrackirBlockPort::send_pose(const ViewPose& pose) {
  trackir_shm_write_pose(trackir_shm_get(slot_), trackir_values_from_pose(pose));
}

}  // namespace talvor
