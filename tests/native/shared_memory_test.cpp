#include "native/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace talvor {
namespace {

// A name of this test's own, removed when the test ends.
struct ScopedName {
  ScopedName() {
    static int counter = 0;
    name = "/talvor_test_shm_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    shm_unlink(name.c_str());
  }
  ~ScopedName() { shm_unlink(name.c_str()); }
  std::string name;
};

struct stat object_stat(const std::string& name) {
  struct stat st {};
  const int fd = shm_open(name.c_str(), O_RDONLY, 0);
  if (fd >= 0) {
    fstat(fd, &st);
    close(fd);
  }
  return st;
}

TEST(PosixSharedMemory, NewObjectIsZeroAndPrivateToTheUser) {
  ScopedName n;
  PosixSharedMemoryOpener opener;
  auto region = opener.open(n.name, 48);
  ASSERT_TRUE(region) << region.error();
  EXPECT_EQ((*region)->size(), 48u);
  const auto* bytes = static_cast<const unsigned char*>((*region)->data());
  for (int i = 0; i < 48; ++i) EXPECT_EQ(bytes[i], 0) << i;
  const struct stat st = object_stat(n.name);
  EXPECT_EQ(st.st_size, 48);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PosixSharedMemory, ReleaseUnmapsButKeepsTheObjectAndItsBytes) {
  ScopedName n;
  PosixSharedMemoryOpener opener;
  {
    auto region = opener.open(n.name, 48);
    ASSERT_TRUE(region) << region.error();
    std::memcpy((*region)->data(), "kept", 4);
  }
  auto again = opener.open(n.name, 48);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(std::memcmp((*again)->data(), "kept", 4), 0);
}

TEST(PosixSharedMemory, TwoViewsShareTheirBytes) {
  ScopedName n;
  PosixSharedMemoryOpener opener;
  auto a = opener.open(n.name, 48);
  auto b = opener.open(n.name, 48);
  ASSERT_TRUE(a && b);
  static_cast<unsigned char*>((*a)->data())[40] = 0x5A;
  EXPECT_EQ(static_cast<unsigned char*>((*b)->data())[40], 0x5A);
}

TEST(PosixSharedMemory, SmallerObjectGrowsLargerStays) {
  struct Case {
    off_t before;
    off_t after;
  };
  for (const Case c : {Case{16, 48}, Case{0, 48}, Case{4096, 4096}}) {
    SCOPED_TRACE(c.before);
    ScopedName n;
    const int fd = shm_open(n.name.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, c.before), 0);
    if (c.before >= 4) {
      ASSERT_EQ(pwrite(fd, "abcd", 4, 0), 4);
    }
    close(fd);

    PosixSharedMemoryOpener opener;
    auto region = opener.open(n.name, 48);
    ASSERT_TRUE(region) << region.error();
    EXPECT_EQ(object_stat(n.name).st_size, c.after);
    if (c.before >= 4) {
      EXPECT_EQ(std::memcmp((*region)->data(), "abcd", 4), 0);
    }
    static_cast<unsigned char*>((*region)->data())[47] = 1;  // the whole view is usable
  }
}

TEST(PosixSharedMemory, WiderPermissionsAreNarrowedToTheUser) {
  ScopedName n;
  const int fd = shm_open(n.name.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  close(fd);
  PosixSharedMemoryOpener opener;
  auto region = opener.open(n.name, 48);
  ASSERT_TRUE(region) << region.error();
  EXPECT_EQ(object_stat(n.name).st_mode & 0777, 0600u);
}

TEST(PosixSharedMemory, BadNameFailsWithTheSystemText) {
  PosixSharedMemoryOpener opener;
  auto region = opener.open("/no/such/dir", 48);
  ASSERT_FALSE(region);
  EXPECT_NE(region.error().find("(os error "), std::string::npos) << region.error();
}

TEST(InMemorySharedMemory, KeepsObjectsBetweenOpensAndInjectsFailures) {
  InMemorySharedMemoryOpener opener;
  {
    auto region = opener.open("/a", 8);
    ASSERT_TRUE(region);
    std::memcpy((*region)->data(), "12345678", 8);
  }
  auto again = opener.open("/a", 8);
  ASSERT_TRUE(again);
  EXPECT_EQ(std::memcmp((*again)->data(), "12345678", 8), 0);
  EXPECT_EQ(opener.object("/a").size(), 8u);

  opener.set_failure("Permission denied (os error 13)");
  auto failed = opener.open("/a", 8);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Permission denied (os error 13)");
  EXPECT_EQ(opener.open_calls(), 3);
}

}  // namespace
}  // namespace talvor
