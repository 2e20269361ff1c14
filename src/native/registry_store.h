#pragma once
// A small per-user key/value store shaped like a registry: keys are paths
// with "\" between their parts, each holding named values that carry a type.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "native/result.h"

namespace talvor {

enum class RegistryType {
  Text,  // a text value (UTF-8 here; trailing NULs may be part of the data)
  U32,   // a 32-bit number: normally four bytes, little-endian
  Other, // anything else, raw bytes
};

struct RegistryValue {
  RegistryType type = RegistryType::Other;
  std::string data;

  static RegistryValue text(std::string value);
  static RegistryValue u32(std::uint32_t value);
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// Every failing call returns an error whose text names the system's reason
// and code. Key and value names are compared exactly.
class RegistryStore {
 public:
  virtual ~RegistryStore() = default;
  // Succeeds when the key exists.
  virtual Result<void> open_key(const std::string& key) = 0;
  // Creates the key and any missing parents; an existing key is kept.
  virtual Result<void> create_key(const std::string& key) = 0;
  // Fails when the key or the value does not exist.
  virtual Result<RegistryValue> read_value(const std::string& key, const std::string& name) = 0;
  // Fails when the key does not exist.
  virtual Result<void> write_value(const std::string& key, const std::string& name,
                                   const RegistryValue& value) = 0;
  virtual Result<void> delete_value(const std::string& key, const std::string& name) = 0;
  // Removes the key, its values and every key below it.
  virtual Result<void> delete_tree(const std::string& key) = 0;
};

// key -> value name -> value
using RegistryKeys = std::map<std::string, std::map<std::string, RegistryValue>>;

// Test double with failures that can be switched on per operation.
class InMemoryRegistryStore final : public RegistryStore {
 public:
  enum class Op { Open, Create, Read, Write, DeleteValue, DeleteTree };

  Result<void> open_key(const std::string& key) override;
  Result<void> create_key(const std::string& key) override;
  Result<RegistryValue> read_value(const std::string& key, const std::string& name) override;
  Result<void> write_value(const std::string& key, const std::string& name,
                           const RegistryValue& value) override;
  Result<void> delete_value(const std::string& key, const std::string& name) override;
  Result<void> delete_tree(const std::string& key) override;

  // From now on, `op` on `key` fails ("Permission denied"); with a `name`,
  // only for that value name.
  void fail(Op op, std::string key, std::string name = {});
  void clear_failures() { failures_.clear(); }

  const RegistryKeys& keys() const { return keys_; }
  // Puts a value in place directly, creating its key; for setting up cases.
  void put(const std::string& key, const std::string& name, RegistryValue value);

 private:
  struct Failure {
    Op op;
    std::string key;
    std::string name;
  };
  bool fails(Op op, const std::string& key, const std::string& name) const;

  RegistryKeys keys_;
  std::vector<Failure> failures_;
};

// The store kept as JSON in the file "registry.json" of a folder (the
// configuration folder). Every call reads the file afresh; every change
// rewrites it whole through a temporary file. A file that cannot be read as
// such a store makes every call fail, so nothing in it is overwritten.
class FileRegistryStore final : public RegistryStore {
 public:
  explicit FileRegistryStore(std::filesystem::path folder);
  const std::filesystem::path& file() const { return file_; }

  Result<void> open_key(const std::string& key) override;
  Result<void> create_key(const std::string& key) override;
  Result<RegistryValue> read_value(const std::string& key, const std::string& name) override;
  Result<void> write_value(const std::string& key, const std::string& name,
                           const RegistryValue& value) override;
  Result<void> delete_value(const std::string& key, const std::string& name) override;
  Result<void> delete_tree(const std::string& key) override;

 private:
  Result<RegistryKeys> load() const;
  Result<void> save(const RegistryKeys& keys) const;

  std::filesystem::path folder_;
  std::filesystem::path file_;
};

}  // namespace talvor
