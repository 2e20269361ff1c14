#pragma once
// What the user sees of the update flow, free of the window: the states, the
// two shared slots (the update last offered, the version put off with
// "Later") and the texts of a check's outcome.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/connect_client.h"
#include "updater/update_reply.h"

namespace talvor {

// The value of the window's update_state.
enum class UpdateStatus : int {
  Idle = 0,
  Checking = 1,
  Available = 2,
  Installing = 3,
  Finished = 4,
  UpToDate = 5,
  Problem = 6,
};

template <class T>
struct LockedSlot {
  std::mutex mu;
  T value;
};

// Created empty once at set-up and shared by the handlers, the scheduler and
// the check threads; locked on the UI thread only, `pending` before
// `deferred` when both are held.
struct UpdateSlots {
  std::shared_ptr<LockedSlot<std::optional<Update>>> pending =
      std::make_shared<LockedSlot<std::optional<Update>>>();
  std::shared_ptr<LockedSlot<std::optional<std::string>>> deferred =
      std::make_shared<LockedSlot<std::optional<std::string>>>();
};

// The text a failed check shows the user.
std::string api_error_text(const ApiError& error);

// "Version V (build B) · NAME", without " · NAME" when the name is absent or empty.
std::string update_title_text(const Update& update);

// The changelog's entries with notes, "VERSION: NOTES" a line (notes trimmed),
// else the update's own notes unchanged, else "".
std::string update_release_notes(const Update& update);

}  // namespace talvor
