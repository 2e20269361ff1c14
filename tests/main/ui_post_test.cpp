// The UI-thread hand-off: order, tasks posted before the loop, and tasks whose
// window is gone or that would run on the wrong thread.
#include "main/ui_post.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace talvor {
namespace {

class UiPostTest : public ::testing::Test {
 protected:
  int argc = 1;
  char name[16] = "talvor_main";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};

  // Runs the loop until everything posted so far has run or been dropped.
  void drain(const UiPost& post) {
    post([] { QCoreApplication::quit(); });
    QCoreApplication::exec();
  }
};

TEST_F(UiPostTest, TasksRunInPostingOrderIncludingThosePostedBeforeTheLoop) {
  QObject window;
  const UiPost post = ui_post_new(&window);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) post([&seen, i] { seen.push_back(i); });
  std::thread([&] {
    for (int i = 3; i < 6; ++i) post([&seen, i] { seen.push_back(i); });
  }).join();
  EXPECT_TRUE(seen.empty());

  // Once running, a worker's stream keeps its order too.
  constexpr int kStreamed = 2000;
  std::thread worker;
  post([&] {
    worker = std::thread([&] {
      for (int i = 6; i < 6 + kStreamed; ++i) post([&seen, i] { seen.push_back(i); });
      post([] { QCoreApplication::quit(); });
    });
  });
  QCoreApplication::exec();
  worker.join();

  ASSERT_EQ(seen.size(), 6u + kStreamed);
  for (int i = 0; i < int(seen.size()); ++i) ASSERT_EQ(seen[i], i);
}

TEST_F(UiPostTest, TaskOfADestroyedWindowDoesNothing) {
  // The task reaches into the window: run after its end it would read freed
  // memory, which AddressSanitizer reports.
  struct Window : QObject {
    std::vector<int> seen;
  };
  auto window = std::make_unique<Window>();
  const UiPost post = ui_post_new(window.get());
  Window* raw = window.get();
  post([raw] { raw->seen.push_back(1); });  // queued while it lives
  drain(post);
  EXPECT_EQ(raw->seen, std::vector<int>{1});

  post([raw] { raw->seen.push_back(2); });  // queued, then the window goes
  window.reset();
  post([raw] { raw->seen.push_back(3); });  // queued after it is gone
  bool after = false;
  post([&after] { after = true; });
  drain(ui_post_new(&app));
  EXPECT_FALSE(after);
}

TEST_F(UiPostTest, TaskIsReleasedWhenDropped) {
  auto payload = std::make_shared<int>(7);
  std::weak_ptr<int> watch = payload;
  {
    auto window = std::make_unique<QObject>();
    const UiPost post = ui_post_new(window.get());
    post([payload = std::move(payload)] {});
    window.reset();
    drain(ui_post_new(&app));
  }
  EXPECT_TRUE(watch.expired());
}

TEST_F(UiPostTest, TaskForAWindowOfAnotherThreadDoesNothing) {
  QThread other;
  other.start();
  QObject window;
  window.moveToThread(&other);
  const UiPost post = ui_post_new(&window);
  std::atomic<bool> ran = false;
  post([&ran] { ran = true; });
  drain(ui_post_new(&app));
  EXPECT_FALSE(ran);
  other.quit();
  other.wait();
}

TEST(UiPostWithoutApplication, DropsTheTask) {
  QObject window;
  const UiPost post = ui_post_new(&window);
  bool ran = false;
  post([&ran] { ran = true; });
  int argc = 1;
  char name[] = "talvor_main";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const UiPost later = ui_post_new(&window);
  later([] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace talvor
