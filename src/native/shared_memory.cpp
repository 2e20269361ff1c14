#include "native/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "native/os_error.h"

namespace talvor {
namespace {

class PosixRegion final : public SharedMemoryRegion {
 public:
  PosixRegion(void* address, std::size_t size) : address_(address), size_(size) {}
  ~PosixRegion() override { munmap(address_, size_); }
  PosixRegion(const PosixRegion&) = delete;
  PosixRegion& operator=(const PosixRegion&) = delete;
  void* data() override { return address_; }
  std::size_t size() const override { return size_; }

 private:
  void* address_;
  std::size_t size_;
};

class BufferRegion final : public SharedMemoryRegion {
 public:
  explicit BufferRegion(std::shared_ptr<std::vector<std::byte>> buffer, std::size_t size)
      : buffer_(std::move(buffer)), size_(size) {}
  void* data() override { return buffer_->data(); }
  std::size_t size() const override { return size_; }

 private:
  std::shared_ptr<std::vector<std::byte>> buffer_;
  std::size_t size_;
};

Error errno_error() { return make_error(os_error_text(errno)); }

}  // namespace

Result<std::unique_ptr<SharedMemoryRegion>> PosixSharedMemoryOpener::open(const std::string& name,
                                                                          std::size_t size) {
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return errno_error();
  // The descriptor is only needed to size and map the object.
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};

  struct stat st {};
  if (fstat(fd, &st) != 0) return errno_error();
  // The name is visible to every user of the machine: never write into (or
  // take recentre requests from) an object someone else planted.
  if (st.st_uid != geteuid()) {
    return make_error("the object belongs to another user (" + os_error_text(EACCES) + ")");
  }
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    return errno_error();
  }
  // An older, smaller object is grown; a larger one is left as it is.
  if (static_cast<std::size_t>(st.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
    return errno_error();
  }
  void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) return errno_error();
  return std::unique_ptr<SharedMemoryRegion>(new PosixRegion(address, size));
}

Result<std::unique_ptr<SharedMemoryRegion>> InMemorySharedMemoryOpener::open(
    const std::string& name, std::size_t size) {
  ++open_calls_;
  if (failure_) return make_error(*failure_);
  auto& buffer = objects_[name];
  if (!buffer) buffer = std::make_shared<std::vector<std::byte>>();
  if (buffer->size() < size) buffer->resize(size, std::byte{0});
  return std::unique_ptr<SharedMemoryRegion>(new BufferRegion(buffer, size));
}

std::vector<std::byte>& InMemorySharedMemoryOpener::object(const std::string& name) {
  auto& buffer = objects_[name];
  if (!buffer) buffer = std::make_shared<std::vector<std::byte>>();
  return *buffer;
}

}  // namespace talvor
