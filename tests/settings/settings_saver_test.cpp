/*
 * Drives the settings saver thread through a channel of Saved snapshots and checks what reaches
 * the settings file. SaverProbe replaces the settle sleep and the file writer. Each test can then
 * hold the saver inside a sleep or a write, send more snapshots meanwhile, and wait for a counted
 * number of sleeps or writes rather than on time. Tests close the channel by assigning an empty
 * SettingsSender and then join the thread. The later tests also check the .bad copy of a damaged
 * file, the stderr output, and that a concurrent reader only ever loads complete snapshots.
 */
#include "settings/settings_saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "settings/config.h"
#include "settings/settings_json.h"
#include "settings_test_util.h"

namespace talvor {
namespace {

using namespace std::chrono_literals;

// Every snapshot turns crash reports off, so it differs from the defaults in that field as well as
// in sens_yaw; ReaderNeverSeesAHalfWrittenFile relies on this.
Saved snapshot(float sens_yaw) {
  Saved s = settings_defaults();
  s.sens_yaw = sens_yaw;
  s.send_crash_reports = false;
  return s;
}

// The exact text the saver should write for s, used for byte-for-byte comparison with the file and
// with the probe's records.
std::string text_of(const Saved& s) {
  std::string out;
  settings_to_json(s, out);
  return out;
}

// Stands in for the settle sleep and the file writer, and lets the test wait
// for the saver at each step instead of on the clock.
class SaverProbe {
 public:
  SettingsSaverOptions options(bool hold_settle) {
    SettingsSaverOptions o;
    // Sleep i (counting from 1) returns only after release_settle has been called at least i
    // times, because the wait needs settle_released_ > i - 1; with hold_settle false it records
    // and returns at once.
    o.sleep = [this, hold_settle](std::chrono::milliseconds d) {
      std::unique_lock lock(mutex_);
      sleeps_.push_back(d);
      changed_.notify_all();
      if (hold_settle) changed_.wait(lock, [&] { return settle_released_ > sleeps_.size() - 1; });
    };
    o.write = [this](const std::filesystem::path& file, std::string_view text) {
      // The real replacement happens before the record, so when wait_writes(n) returns, the nth
      // file is already on disk; while hold_write_ is set the saver then stays blocked inside this
      // call.
      Result<void> r = write_file_replacing(file, text);
      std::unique_lock lock(mutex_);
      writes_.push_back({std::string(text), r.ok()});
      changed_.notify_all();
      changed_.wait(lock, [&] { return !hold_write_; });
      return r;
    };
    return o;
  }

  void release_settle() {
    std::lock_guard lock(mutex_);
    ++settle_released_;
    changed_.notify_all();
  }
  void hold_writes(bool hold) {
    std::lock_guard lock(mutex_);
    hold_write_ = hold;
    changed_.notify_all();
  }
  // Block until at least n sleeps or writes have been recorded; every recording notifies changed_,
  // so these waits recheck on each step.
  void wait_sleeps(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return sleeps_.size() >= n; });
  }
  void wait_writes(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return writes_.size() >= n; });
  }

  struct Write {
    std::string text;
    bool ok;
  };
  std::vector<Write> writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  std::vector<std::chrono::milliseconds> sleeps() {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::chrono::milliseconds> sleeps_;
  std::vector<Write> writes_;
  std::size_t settle_released_ = 0;
  bool hold_write_ = false;
};

TEST(SettingsSaver, SettlesABurstIntoOneWriteOfTheNewest) {
  test::TempDir tmp;
  // None of the three folders exists yet, so they must be created before settings.json can appear.
  const auto dir = tmp.path() / "a" / "b" / "c";
  test::ScopedEnv env("TLVR_CONFIG_DIR", dir.string());
  auto [sender, receiver] = settings_channel();
  SaverProbe probe;
  auto thread = settings_saver_thread(std::move(receiver), probe.options(true));
  ASSERT_TRUE(thread.ok()) << thread.error();

  ASSERT_TRUE(sender.send(snapshot(1)).ok());
  // The saver is now held in its settle sleep, so the next two sends arrive during it.
  probe.wait_sleeps(1);
  ASSERT_TRUE(sender.send(snapshot(2)).ok());
  ASSERT_TRUE(sender.send(snapshot(3)).ok());
  probe.release_settle();
  probe.wait_writes(1);

  EXPECT_EQ(test::read_text(dir / "settings.json"), text_of(snapshot(3)));
  EXPECT_EQ(load_settings(), snapshot(3));
  sender = SettingsSender();  // closes the channel
  thread->join();
  // One burst gives exactly one successful write and one 300 ms sleep, even after closing the
  // channel has ended the thread.
  ASSERT_EQ(probe.writes().size(), 1u);
  EXPECT_TRUE(probe.writes()[0].ok);
  EXPECT_EQ(probe.sleeps(), std::vector<std::chrono::milliseconds>{300ms});
}

TEST(SettingsSaver, ClosingTheChannelWritesWhatIsPendingThenEnds) {
  test::TempDir tmp;
  test::ScopedEnv env("TLVR_CONFIG_DIR", tmp.path().string());
  auto [sender, receiver] = settings_channel();
  SaverProbe probe;
  // Both sends and the close happen before the thread starts, so the saver finds two queued
  // snapshots and a closed channel at once, writes only the newer one and returns.
  ASSERT_TRUE(sender.send(snapshot(1)).ok());
  ASSERT_TRUE(sender.send(snapshot(2)).ok());
  sender = SettingsSender();
  auto thread = settings_saver_thread(std::move(receiver), probe.options(false));
  ASSERT_TRUE(thread.ok());
  thread->join();
  ASSERT_EQ(probe.writes().size(), 1u);
  EXPECT_EQ(test::read_text(tmp.path() / "settings.json"), text_of(snapshot(2)));
}

TEST(SettingsSaver, SnapshotDuringAWriteGoesInTheNextCycle) {
  test::TempDir tmp;
  test::ScopedEnv env("TLVR_CONFIG_DIR", tmp.path().string());
  auto [sender, receiver] = settings_channel();
  SaverProbe probe;
  // Writes block after the file is written, so snapshot 2 arrives while the saver is still inside
  // the first write.
  probe.hold_writes(true);
  auto thread = settings_saver_thread(std::move(receiver), probe.options(false));
  ASSERT_TRUE(thread.ok());
  ASSERT_TRUE(sender.send(snapshot(1)).ok());
  probe.wait_writes(1);
  ASSERT_TRUE(sender.send(snapshot(2)).ok());
  probe.hold_writes(false);
  probe.wait_writes(2);
  sender = SettingsSender();
  thread->join();
  const auto writes = probe.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].text, text_of(snapshot(1)));
  EXPECT_EQ(writes[1].text, text_of(snapshot(2)));
  // The second write had its own settle sleep, giving two sleeps for two writes.
  EXPECT_EQ(probe.sleeps().size(), 2u);
}

TEST(SettingsSaver, SendFailsOnceTheSaverHasEnded) {
  auto [sender, receiver] = settings_channel();
  SettingsSender copy = sender;
  EXPECT_TRUE(copy.send(snapshot(1)).ok());
  { SettingsReceiver gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(snapshot(2)).ok());
  EXPECT_FALSE(copy.send(snapshot(2)).ok());
  EXPECT_FALSE(SettingsSender().send(snapshot(2)).ok());
}

TEST(SettingsSaver, ChannelStaysOpenWhileAnyCopyOfTheSenderLives) {
  auto [sender, receiver] = settings_channel();
  SettingsSender copy = sender;
  sender = SettingsSender();
  ASSERT_TRUE(copy.send(snapshot(5)).ok());
  auto got = receiver.recv();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->sens_yaw, 5.0f);
  // recv consumed the single queued snapshot, so nothing is left; once the last copy is gone, recv
  // returns empty instead of waiting.
  EXPECT_FALSE(receiver.try_recv().has_value());
  copy = SettingsSender();
  EXPECT_FALSE(receiver.recv().has_value());
}

TEST(SettingsSaver, UnwritableFolderLeavesTheSaverAliveForTheNextSnapshot) {
  test::TempDir tmp;
  const auto blocker = tmp.path() / "blocker";
  // A regular file in place of the parent folder makes the first write fail; removing it lets the
  // next snapshot succeed on the same saver thread.
  test::write_text(blocker, "a regular file where a folder should be");
  const auto dir = blocker / "talvor";
  test::ScopedEnv env("TLVR_CONFIG_DIR", dir.string());
  auto [sender, receiver] = settings_channel();
  SaverProbe probe;
  auto thread = settings_saver_thread(std::move(receiver), probe.options(false));
  ASSERT_TRUE(thread.ok());

  ASSERT_TRUE(sender.send(snapshot(1)).ok());
  probe.wait_writes(1);
  EXPECT_FALSE(probe.writes()[0].ok);
  std::filesystem::remove(blocker);
  ASSERT_TRUE(sender.send(snapshot(2)).ok());
  probe.wait_writes(2);
  EXPECT_TRUE(probe.writes()[1].ok);
  EXPECT_EQ(test::read_text(dir / "settings.json"), text_of(snapshot(2)));
  sender = SettingsSender();
  thread->join();
  // No temporary file is left behind.
  std::size_t entries = 0;
  // Counts every entry other than settings.json; neither the failed write nor the successful one
  // may leave any.
  for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.path().filename() == "settings.json" ? 0 : 1;
  EXPECT_EQ(entries, 0u);
}

// Runs the saver on this thread for one snapshot; returns what it wrote to the
// standard error stream.
std::string save_once(const Saved& s) {
  // The sender is dropped before the call, so settings_saver writes the one snapshot and returns
  // instead of waiting for more.
  auto [sender, receiver] = settings_channel();
  EXPECT_TRUE(sender.send(s).ok());
  sender = SettingsSender();
  SaverProbe probe;
  testing::internal::CaptureStderr();
  settings_saver(std::move(receiver), probe.options(false));
  return testing::internal::GetCapturedStderr();
}

TEST(SettingsSaver, UnreadableFileIsKeptAsBadBeforeItIsReplaced) {
  test::TempDir tmp;
  test::ScopedEnv env("TLVR_CONFIG_DIR", tmp.path().string());
  const auto file = tmp.path() / "settings.json";
  const auto bad = tmp.path() / "settings.json.bad";
  // Truncated JSON that fails to parse; it must overwrite the older .bad file, and the saver must
  // report this on exactly one stderr line starting with the [settings] tag (rfind at 0 returning
  // 0 means "starts with").
  const std::string damaged = "{\"custom_presets\": [{\"name\": \"Mine\", \"tuning\": {}}],";
  test::write_text(file, damaged);
  test::write_text(bad, "an older damaged file");

  const std::string err = save_once(snapshot(1));

  EXPECT_EQ(test::read_text(bad), damaged);
  EXPECT_EQ(test::read_text(file), text_of(snapshot(1)));
  EXPECT_EQ(err.rfind("[settings] ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(SettingsSaver, ReadableFileIsReplacedWithoutACopy) {
  test::TempDir tmp;
  test::ScopedEnv env("TLVR_CONFIG_DIR", tmp.path().string());
  test::write_text(tmp.path() / "settings.json", text_of(snapshot(7)));
  EXPECT_EQ(save_once(snapshot(8)), "");
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "settings.json.bad"));
  EXPECT_EQ(load_settings(), snapshot(8));
}

TEST(SettingsSaver, ReaderNeverSeesAHalfWrittenFile) {
  test::TempDir tmp;
  test::ScopedEnv env("TLVR_CONFIG_DIR", tmp.path().string());
  auto [sender, receiver] = settings_channel();
  // The first write is awaited before the reader starts, so the file always exists while it reads.
  ASSERT_TRUE(sender.send(snapshot(0)).ok());
  SaverProbe probe;
  auto thread = settings_saver_thread(std::move(receiver), probe.options(false));
  ASSERT_TRUE(thread.ok());
  probe.wait_writes(1);

  std::atomic<bool> done{false};
  std::atomic<int> loads{0};
  std::atomic<int> defaults_seen{0};
  std::thread reader([&] {
    while (!done) {
      // Every written snapshot has crash reports off, so a load that reports them on did not read
      // a complete written snapshot.
      if (load_settings().send_crash_reports) ++defaults_seen;
      ++loads;
    }
  });
  constexpr int kReplacements = 1000;
  for (int i = 1; i <= kReplacements; ++i) {
    ASSERT_TRUE(sender.send(snapshot(static_cast<float>(i))).ok());
    // Write i + 1 is awaited because the initial snapshot 0 was write 1; after 1000 rounds the
    // file holds snapshot(1000).
    probe.wait_writes(static_cast<std::size_t>(i) + 1);
  }
  done = true;
  reader.join();
  sender = SettingsSender();
  thread->join();
  EXPECT_EQ(defaults_seen, 0) << "of " << loads << " loads";
  EXPECT_EQ(load_settings(), snapshot(kReplacements));
}

}  // namespace
}  // namespace talvor
