#include "native/registry_store.h"

#include <stdlib.h>

#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

namespace talvor {
namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvor-registry-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both stores must behave alike. make() opens the same store again.
struct InMemoryFactory {
  std::shared_ptr<InMemoryRegistryStore> store = std::make_shared<InMemoryRegistryStore>();
  std::shared_ptr<RegistryStore> make() { return store; }
};
struct FileFactory {
  TempFolder folder;
  std::shared_ptr<RegistryStore> make() {
    return std::make_shared<FileRegistryStore>(folder.path() / "config");
  }
};

template <class Factory>
class RegistryStoreContract : public testing::Test {
 protected:
  Factory factory;
};
using Stores = testing::Types<InMemoryFactory, FileFactory>;
TYPED_TEST_SUITE(RegistryStoreContract, Stores);

TYPED_TEST(RegistryStoreContract, KeysValuesAndTheirErrors) {
  auto store = this->factory.make();
  EXPECT_FALSE(store->open_key("A\\B"));
  EXPECT_FALSE(store->write_value("A\\B", "v", RegistryValue::text("x")));
  EXPECT_FALSE(store->read_value("A\\B", "v"));

  ASSERT_TRUE(store->create_key("A\\B\\C"));
  EXPECT_TRUE(store->open_key("A\\B\\C"));
  EXPECT_TRUE(store->open_key("A\\B"));  // parents come with it
  EXPECT_TRUE(store->open_key("A"));
  EXPECT_TRUE(store->create_key("A\\B"));  // an existing key is kept

  auto missing = store->read_value("A\\B\\C", "v");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  ASSERT_TRUE(store->write_value("A\\B\\C", "t", RegistryValue::text("hello")));
  ASSERT_TRUE(store->write_value("A\\B\\C", "n", RegistryValue::u32(0x01020304)));
  ASSERT_TRUE(store->write_value("A\\B", "t", RegistryValue::text("parent")));
  EXPECT_EQ(*store->read_value("A\\B\\C", "t"), RegistryValue::text("hello"));
  EXPECT_EQ(store->read_value("A\\B\\C", "n")->data, std::string("\x04\x03\x02\x01", 4));
  ASSERT_TRUE(store->write_value("A\\B\\C", "t", RegistryValue::u32(7)));  // replaced, type too
  EXPECT_EQ(*store->read_value("A\\B\\C", "t"), RegistryValue::u32(7));

  ASSERT_TRUE(store->delete_value("A\\B\\C", "t"));
  EXPECT_FALSE(store->read_value("A\\B\\C", "t"));
  EXPECT_FALSE(store->delete_value("A\\B\\C", "t"));

  ASSERT_TRUE(store->create_key("A\\BB"));
  ASSERT_TRUE(store->delete_tree("A\\B"));
  EXPECT_FALSE(store->open_key("A\\B"));
  EXPECT_FALSE(store->open_key("A\\B\\C"));
  EXPECT_TRUE(store->open_key("A\\BB"));  // a sibling whose name merely starts alike
  EXPECT_TRUE(store->open_key("A"));
  EXPECT_FALSE(store->delete_tree("A\\B"));
}

TYPED_TEST(RegistryStoreContract, ValuesKeepTheirTypeAndBytes) {
  const RegistryValue values[] = {
      RegistryValue::text(""),
      RegistryValue::text(std::string("with nul\0\0", 10)),
      RegistryValue::text("caf\xC3\xA9 \\ \" /"),
      RegistryValue::u32(0),
      RegistryValue::u32(0xFFFFFFFF),
      RegistryValue{RegistryType::U32, std::string("\x01\x02\x03", 3)},  // not four bytes
      RegistryValue{RegistryType::Other, std::string("\x00\xFF\x10", 3)},
      RegistryValue{RegistryType::Other, ""},
  };
  auto store = this->factory.make();
  ASSERT_TRUE(store->create_key("K"));
  for (std::size_t i = 0; i < std::size(values); ++i) {
    ASSERT_TRUE(store->write_value("K", std::to_string(i), values[i]));
  }
  auto reopened = this->factory.make();  // the file store reads its file again
  for (std::size_t i = 0; i < std::size(values); ++i) {
    auto got = reopened->read_value("K", std::to_string(i));
    ASSERT_TRUE(got) << i;
    EXPECT_EQ(*got, values[i]) << i;
  }
}

TEST(FileRegistryStore, LivesInRegistryJsonOfTheFolderAndPersists) {
  TempFolder tmp;
  {
    FileRegistryStore store(tmp.path());
    EXPECT_EQ(store.file(), tmp.path() / "registry.json");
    ASSERT_TRUE(store.create_key("Software\\X"));
    ASSERT_TRUE(store.write_value("Software\\X", "Path", RegistryValue::text("/opt/x/")));
  }
  const std::string text = read_file(tmp.path() / "registry.json");
  EXPECT_NE(text.find("\"Software\\\\X\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"/opt/x/\""), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "registry.json.tmp"));

  FileRegistryStore again(tmp.path());
  EXPECT_EQ(*again.read_value("Software\\X", "Path"), RegistryValue::text("/opt/x/"));
}

TEST(FileRegistryStore, NoFileIsAnEmptyStore) {
  TempFolder tmp;
  FileRegistryStore store(tmp.path() / "missing");
  EXPECT_FALSE(store.open_key("A"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "missing"));  // reading creates nothing
}

TEST(FileRegistryStore, UnreadableFileFailsEveryCallAndIsNeverOverwritten) {
  const std::string bad_files[] = {
      "not json",
      "[1, 2]",
      R"({"K": 3})",
      R"({"K": {"v": {"type": "text", "data": 5}}})",
      R"({"K": {"v": {"type": "u32", "data": 4294967296}}})",
      R"({"K": {"v": {"type": "mystery", "data": ""}}})",
      R"({"K": {"v": {"type": "other", "hex": "abc"}}})",
  };
  for (const auto& content : bad_files) {
    SCOPED_TRACE(content);
    TempFolder tmp;
    { std::ofstream(tmp.path() / "registry.json") << content; }
    FileRegistryStore store(tmp.path());
    EXPECT_FALSE(store.open_key("K"));
    EXPECT_FALSE(store.read_value("K", "v"));
    auto created = store.create_key("New");
    ASSERT_FALSE(created);
    EXPECT_NE(created.error().find("cannot be read"), std::string::npos) << created.error();
    EXPECT_FALSE(store.delete_tree("K"));
    EXPECT_EQ(read_file(tmp.path() / "registry.json"), content);
  }
}

TEST(FileRegistryStore, NonUtf8TextIsStoredWithItsBytes) {
  TempFolder tmp;
  FileRegistryStore store(tmp.path());
  ASSERT_TRUE(store.create_key("K"));
  // A path of a Latin-1 file system, as a folder name may hold it.
  const RegistryValue path = RegistryValue::text("/home/j\xF6rg/npclient.so");
  ASSERT_TRUE(store.write_value("K", "v", path));
  ASSERT_TRUE(store.write_value("K", "other", RegistryValue::text("x")));  // rewrites the file
  auto got = FileRegistryStore(tmp.path()).read_value("K", "v");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, path);
}

TEST(FileRegistryStore, WriteFailureIsReportedAndKeepsTheOldFile) {
  TempFolder tmp;
  FileRegistryStore store(tmp.path());
  ASSERT_TRUE(store.create_key("K"));
  const std::string before = read_file(store.file());
  // The temporary file cannot be made (even by root) while a folder holds its name.
  std::filesystem::create_directory(tmp.path() / "registry.json.tmp");
  auto written = store.write_value("K", "v", RegistryValue::text("x"));
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("(os error "), std::string::npos) << written.error();
  EXPECT_EQ(read_file(store.file()), before);
}

TEST(InMemoryRegistryStore, InjectedFailuresHitOnlyTheirOperation) {
  InMemoryRegistryStore store;
  store.put("K", "a", RegistryValue::text("1"));
  store.put("K", "b", RegistryValue::text("2"));
  store.fail(InMemoryRegistryStore::Op::Write, "K", "a");
  store.fail(InMemoryRegistryStore::Op::DeleteTree, "K");

  auto failed = store.write_value("K", "a", RegistryValue::text("x"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Permission denied (os error 13)");
  EXPECT_TRUE(store.write_value("K", "b", RegistryValue::text("y")));
  EXPECT_TRUE(store.read_value("K", "a"));
  EXPECT_FALSE(store.delete_tree("K"));
  EXPECT_EQ(store.keys().at("K").at("a"), RegistryValue::text("1"));

  store.clear_failures();
  EXPECT_TRUE(store.write_value("K", "a", RegistryValue::text("x")));
  EXPECT_TRUE(store.delete_tree("K"));
  EXPECT_TRUE(store.keys().empty());
}

}  // namespace
}  // namespace talvor
