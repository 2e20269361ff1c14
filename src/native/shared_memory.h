#pragma once
// Named shared memory: a block other processes open by the same name.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/result.h"

namespace talvor {

// One mapped view. Destroying it unmaps the view; the named object itself
// stays, since a reopened block keeps its contents and readers may hold it.
class SharedMemoryRegion {
 public:
  virtual ~SharedMemoryRegion() = default;
  virtual void* data() = 0;
  virtual std::size_t size() const = 0;
};

class SharedMemoryOpener {
 public:
  virtual ~SharedMemoryOpener() = default;
  // Opens the named object, creating it when missing and growing it to
  // `size` bytes when it is smaller, and maps its first `size` bytes
  // read-write. A new object is all zero.
  virtual Result<std::unique_ptr<SharedMemoryRegion>> open(const std::string& name,
                                                           std::size_t size) = 0;
};

// POSIX shm_open: the name is a single path component starting with "/".
// A new object is readable and writable by the user only; an object that
// belongs to another user is refused.
class PosixSharedMemoryOpener final : public SharedMemoryOpener {
 public:
  Result<std::unique_ptr<SharedMemoryRegion>> open(const std::string& name,
                                                   std::size_t size) override;
};

// Test double: objects are process-local buffers that outlive their views,
// so a second open sees what the first one wrote.
class InMemorySharedMemoryOpener final : public SharedMemoryOpener {
 public:
  Result<std::unique_ptr<SharedMemoryRegion>> open(const std::string& name,
                                                   std::size_t size) override;

  // Every open fails with this text until cleared with std::nullopt.
  void set_failure(std::optional<std::string> error) { failure_ = std::move(error); }
  int open_calls() const { return open_calls_; }
  // The object's bytes, created empty (size 0) when missing; an open grows
  // it. Views opened earlier keep pointing at the object, so grow it (by
  // opening) before taking views of a different size.
  std::vector<std::byte>& object(const std::string& name);

 private:
  std::map<std::string, std::shared_ptr<std::vector<std::byte>>> objects_;
  std::optional<std::string> failure_;
  int open_calls_ = 0;
};

}  // namespace talvor
