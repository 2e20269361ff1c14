/*
 * Tests how the program makes itself the provider that a client library is pointed at, through a
 * store of registry-like keys and typed values. Registration saves the earlier location Path under
 * a second key, with a HadPrevious mark, then writes the program folder as Path. Restoration puts
 * back what was saved or removes Path, then drops the saved key. Folder checks ignore trailing
 * separators and trailing NULs and fold only ASCII case. Most cases use an in-memory store whose
 * operations can be made to fail per key and value name; one repeats the cycle on the file-backed
 * store.
 */
#include "output/trackir_provider.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace talvor {
namespace {

using Op = InMemoryRegistryStore::Op;

// These are the two key paths: the location key whose Path value names the provider folder, and
// the key that keeps the earlier provider between registration and restoration.
constexpr char kLocation[] = "Software\\NaturalPoint\\NATURALPOINT\\NPClient Location";
constexpr char kSaved[] = "Software\\Quenlo\\Talvor\\TrackIR";

// Makes a fresh directory with mkdtemp, which replaces the XXXXXX part of the pattern in place.
// The directory and everything in it are removed on destruction.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvor-trackir-XXXXXX").string();
    // pattern.data() hands mkdtemp the writable buffer it edits; the returned pointer names the
    // created directory.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A program folder with the client library beside the executable.
struct ProgramFolder {
  TempFolder tmp;
  // Writes a regular file named like the library, so registration through the public entry point
  // accepts the folder.
  ProgramFolder() { std::ofstream(tmp.path() / "NPClient64.dll") << "library"; }
  const std::filesystem::path& path() const { return tmp.path(); }
  // This is the form that registration stores: the folder with exactly one trailing "/".
  std::string registered() const { return path().string() + "/"; }
};

TEST(TrackirProvider, KeysAreTheNpclientLocationThenTheSavedProvider) {
  const RegistryKeyPair keys = trackir_registry_keys();
  EXPECT_EQ(keys.npclient_location, kLocation);
  EXPECT_EQ(keys.saved_previous, kSaved);
}

TEST(TrackirProvider, PathNormalizeForCompare) {
  // Every result ends in exactly one "/", however many the input had, and an empty input becomes
  // "/". Bytes that are not valid UTF-8 are replaced one at a time, so an invalid sequence of n
  // bytes yields n replacement characters.
  const struct {
    std::string folder;
    std::string expected;
  } cases[] = {
      {"/opt/Apps/Tracker", "/opt/Apps/Tracker/"},
      {"/opt/Apps/Tracker/", "/opt/Apps/Tracker/"},
      {"/opt/Apps/Tracker///", "/opt/Apps/Tracker/"},
      {"", "/"},
      {"///", "/"},
      {"relative/dir", "relative/dir/"},
      // "\" is part of a Linux file name, not a separator.
      {"/opt/a\\b\\", "/opt/a\\b\\/"},
      {"/opt/caf\xC3\xA9", "/opt/caf\xC3\xA9/"},
      {"/opt/\xF0\x9F\x99\x82", "/opt/\xF0\x9F\x99\x82/"},
      // Not UTF-8: each stray byte becomes U+FFFD.
      {"/opt/\xFF", "/opt/\xEF\xBF\xBD/"},
      {"/opt/\xC3", "/opt/\xEF\xBF\xBD/"},
      {"/opt/\xC0\xAF", "/opt/\xEF\xBF\xBD\xEF\xBF\xBD/"},          // overlong "/"
      {"/\xED\xA0\x80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD/"},  // surrogate
      {"/\xF4\x90\x80\x80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD/"},  // > U+10FFFF
  };
  for (const auto& c : cases) {
    // Streaming the input names the failing case.
    EXPECT_EQ(path_normalize_for_compare(c.folder), c.expected) << c.folder;
  }
}

// Each case runs on a fresh store in which the location key exists, with or without a Path.
// Matching folds only A to Z and ignores trailing separators and trailing NULs. It treats "\" as
// an ordinary byte, rejects longer names and parent folders, and accepts only a text value.
TEST(TrackirProvider, PathMatching) {
  const struct {
    const char* what;
    std::string folder;
    std::optional<RegistryValue> path;  // none: no "Path"
    bool matches;
  } cases[] = {
      {"same", "/opt/Apps/Tracker", RegistryValue::text("/opt/Apps/Tracker/"), true},
      {"case of A to Z", "/opt/Apps/Tracker", RegistryValue::text("/OPT/apps/tRACKER/"), true},
      {"no trailing separator", "/opt/Apps/Tracker", RegistryValue::text("/opt/apps/tracker"),
       true},
      {"several trailing separators", "/opt/Apps/Tracker//",
       RegistryValue::text("/opt/apps/tracker///"), true},
      {"trailing NULs dropped", "/opt/Apps/Tracker",
       RegistryValue::text(std::string("/opt/apps/tracker/\0\0", 20)), true},
      {"other separator not converted", "/opt/Apps/Tracker",
       RegistryValue::text("\\opt\\Apps\\Tracker\\"), false},
      {"longer", "/opt/Apps/Tracker", RegistryValue::text("/opt/Apps/Tracker2/"), false},
      {"parent", "/opt/Apps/Tracker", RegistryValue::text("/opt/Apps/"), false},
      {"non-ASCII letters byte for byte", "/opt/\xC3\x84rger",
       RegistryValue::text("/opt/\xC3\x84rger/"), true},
      {"non-ASCII letters do not fold", "/opt/\xC3\x84rger",
       RegistryValue::text("/opt/\xC3\xA4rger/"), false},
      {"no Path", "/opt/Apps/Tracker", std::nullopt, false},
      {"Path of a number type", "/opt/Apps/Tracker", RegistryValue::u32(1), false},
      {"Path of another type", "/opt/Apps/Tracker",
       RegistryValue{RegistryType::Other, "/opt/Apps/Tracker/"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InMemoryRegistryStore store;
    // The key is created even for the "no Path" case, so that case tests a missing value rather
    // than a missing key.
    ASSERT_TRUE(store.create_key(kLocation));
    if (c.path) store.put(kLocation, "Path", *c.path);
    EXPECT_EQ(npclient_path_matches(store, trackir_registry_keys(), c.folder), c.matches);
    // The check that uses the default keys must agree with the explicit one on every case.
    EXPECT_EQ(trackir_provider_is_registered(store, c.folder), c.matches);
  }
}

TEST(TrackirProvider, ReadErrorsMakeTheCheckFalse) {
  // If the store fails to open or to read the location key, the check becomes false rather than an
  // error, even for a folder that matched a moment before.
  for (Op op : {Op::Open, Op::Read}) {
    InMemoryRegistryStore store;
    store.put(kLocation, "Path", RegistryValue::text("/opt/t/"));
    ASSERT_TRUE(trackir_provider_is_registered(store, "/opt/t"));
    store.fail(op, kLocation);
    EXPECT_FALSE(trackir_provider_is_registered(store, "/opt/t"));
  }
}

// Registration and restoration on the in-memory store. The program folder
// is "/opt/talvor"; the previous provider, when there is one, "/games/np/".
TEST(TrackirProvider, RegistrationEdgeCases) {
  // Register calls redirect_npclient_location directly, which does not look for the library file,
  // so "/opt/talvor" need not exist. OtherTakesOver overwrites Path as another program would.
  enum Step { Register, Restore, OtherTakesOver };
  using Values = std::map<std::string, RegistryValue>;
  const RegistryValue ours = RegistryValue::text("/opt/talvor/");
  const RegistryValue theirs = RegistryValue::text("/games/np/");
  const RegistryValue empty = RegistryValue::text("");
  // Each case lists the keys before, the steps and the keys expected after. With HadPrevious 1,
  // restore writes PreviousPath back, or an empty Path if PreviousPath is missing. With
  // HadPrevious 0 or 2, restore deletes Path. A HadPrevious that is not a four-byte u32 is left
  // alone by restore and replaced by register. Once a saved key exists, later registrations keep
  // it. A registration that finds the folder already matching writes nothing, not even the saved
  // key.
  const struct {
    const char* what;
    RegistryKeys before;
    std::vector<Step> steps;
    RegistryKeys after;
  } cases[] = {
      {"no previous Path: HadPrevious 0, empty PreviousPath",
       {},
       {Register},
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::u32(0)}, {"PreviousPath", empty}}}}},
      {"previous Path saved",
       {{kLocation, Values{{"Path", theirs}}}},
       {Register},
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::u32(1)}, {"PreviousPath", theirs}}}}},
      {"no previous Path, register, restore: Path and saved key removed",
       {},
       {Register, Restore},
       {}},
      {"register then restore puts the previous provider back",
       {{kLocation, Values{{"Path", theirs}}}},
       {Register, Restore},
       {{kLocation, Values{{"Path", theirs}}}}},
      {"restoring twice changes nothing the second time",
       {{kLocation, Values{{"Path", theirs}}}},
       {Register, Restore, Restore},
       {{kLocation, Values{{"Path", theirs}}}}},
      {"restore without a saved key changes nothing",
       {{kLocation, Values{{"Path", theirs}}}},
       {Restore},
       {{kLocation, Values{{"Path", theirs}}}}},
      {"registering twice keeps the saved provider",
       {{kLocation, Values{{"Path", theirs}}}},
       {Register, Register},
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::u32(1)}, {"PreviousPath", theirs}}}}},
      {"already registered (other case, no trailing separator): nothing written",
       {{kLocation, Values{{"Path", RegistryValue::text("/OPT/talvor")}}}},
       {Register},
       {{kLocation, Values{{"Path", RegistryValue::text("/OPT/talvor")}}}}},
      {"Path changed by someone else: the first saved provider stays",
       {{kLocation, Values{{"Path", theirs}}}},
       {Register, OtherTakesOver, Register},
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::u32(1)}, {"PreviousPath", theirs}}}}},
      {"HadPrevious 2 makes restore delete Path",
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::u32(2)}, {"PreviousPath", theirs}}}},
       {Restore},
       {}},
      {"HadPrevious of another type: restore leaves everything",
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::text("1")}, {"PreviousPath", theirs}}}},
       {Restore},
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::text("1")}, {"PreviousPath", theirs}}}}},
      {"HadPrevious of another type: register saves afresh",
       {{kLocation, Values{{"Path", theirs}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::text("1")},
                        {"PreviousPath", RegistryValue::text("/stale/")}}}},
       {Register},
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::u32(1)}, {"PreviousPath", theirs}}}}},
      {"HadPrevious of three bytes is not a number: register saves afresh",
       {{kLocation, Values{{"Path", theirs}}},
        {kSaved, Values{{"HadPrevious",
                         RegistryValue{RegistryType::U32, std::string("\x01\x00\x00", 3)}}}}},
       {Register},
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::u32(1)}, {"PreviousPath", theirs}}}}},
      {"saved provider without PreviousPath comes back as an empty Path",
       {{kLocation, Values{{"Path", ours}}}, {kSaved, Values{{"HadPrevious", RegistryValue::u32(1)}}}},
       {Restore},
       {{kLocation, Values{{"Path", empty}}}}},
      {"no NPClient location key: restore only forgets the saved provider",
       {{kSaved, Values{{"HadPrevious", RegistryValue::u32(1)}, {"PreviousPath", theirs}}}},
       {Restore},
       {}},
      {"saved text with trailing NULs comes back without them",
       {{kLocation, Values{{"Path", ours}}},
        {kSaved, Values{{"HadPrevious", RegistryValue::u32(1)},
                        {"PreviousPath", RegistryValue::text(std::string("/games/np/\0", 11))}}}},
       {Restore},
       {{kLocation, Values{{"Path", theirs}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InMemoryRegistryStore store;
    for (const auto& [key, values] : c.before) {
      ASSERT_TRUE(store.create_key(key));
      for (const auto& [name, value] : values) store.put(key, name, value);
    }
    for (Step step : c.steps) {
      if (step == Register) {
        auto r = redirect_npclient_location(store, trackir_registry_keys(), "/opt/talvor");
        // The error text is streamed so that a failing step shows why it failed.
        ASSERT_TRUE(r) << r.error();
      } else if (step == Restore) {
        auto r = trackir_provider_restore(store);
        ASSERT_TRUE(r) << r.error();
      } else {
        store.put(kLocation, "Path", RegistryValue::text("/other/"));
      }
    }
    // Every key that holds values, and the saved key whenever it exists.
    RegistryKeys got;
    // An emptied location key is left out. An "after" of {} therefore means no Path remains and
    // the saved key is gone.
    for (const auto& [key, values] : store.keys()) {
      if (!values.empty() || key == kSaved) got[key] = values;
    }
    EXPECT_EQ(got, c.after);
  }
}

TEST(TrackirProvider, RegisterWritesTheFolderWithOneTrailingSeparator) {
  ProgramFolder program;
  InMemoryRegistryStore store;
  // Two trailing separators in the argument still give one in the stored Path.
  ASSERT_TRUE(trackir_provider_register(store, program.path().string() + "//"));
  EXPECT_EQ(store.keys().at(kLocation).at("Path"), RegistryValue::text(program.registered()));
  // The check gets the bare folder as a path, with no trailing separator, and still matches.
  EXPECT_TRUE(trackir_provider_is_registered(store, program.path()));
  ASSERT_TRUE(trackir_provider_restore(store));
  // With no earlier provider, restore removes Path, so the folder no longer matches.
  EXPECT_FALSE(trackir_provider_is_registered(store, program.path()));
}

TEST(TrackirProvider, AnyEntryNamedLikeTheLibraryCounts) {
  // kind 0 puts a directory under the library's name and kind 1 a symlink to a missing target.
  // Registration accepts both, so the entry need not be a regular or readable file.
  for (int kind = 0; kind < 2; ++kind) {
    TempFolder program;
    if (kind == 0) {
      std::filesystem::create_directory(program.path() / "NPClient64.dll");
    } else {
      std::filesystem::create_symlink(program.path() / "nowhere", program.path() / "NPClient64.dll");
    }
    InMemoryRegistryStore store;
    EXPECT_TRUE(trackir_provider_register(store, program.path())) << kind;
  }
}

TEST(TrackirProvider, WithoutTheLibraryNothingIsTouched) {
  TempFolder program;
  // The name check is case-sensitive: a lower-case file of that name does not count.
  std::ofstream(program.path() / "npclient64.dll") << "wrong case";
  // An empty folder path is refused with the same message.
  for (const std::filesystem::path& folder : {program.path(), std::filesystem::path()}) {
    InMemoryRegistryStore store;
    store.put(kLocation, "Path", RegistryValue::text("/games/np/"));
    const RegistryKeys before = store.keys();
    auto result = trackir_provider_register(store, folder);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "NPClient64.dll was not found next to the app.");
    // A refused registration leaves the store exactly as it was.
    EXPECT_EQ(store.keys(), before);
  }
}

TEST(TrackirProvider, RegistryErrorsWhileRegisteringAreReported) {
  // Each entry makes one create or write fail, on the saved key or on the location key. Every one
  // must fail the whole registration with the same message and leave the old Path in place.
  const struct {
    Op op;
    const char* key;
    const char* name;
  } failures[] = {
      {Op::Create, kSaved, ""},
      {Op::Write, kSaved, "PreviousPath"},
      {Op::Write, kSaved, "HadPrevious"},
      {Op::Create, kLocation, ""},
      {Op::Write, kLocation, "Path"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(std::string(f.key) + " " + f.name);
    ProgramFolder program;
    InMemoryRegistryStore store;
    store.put(kLocation, "Path", RegistryValue::text("/games/np/"));
    store.fail(f.op, f.key, f.name);
    auto result = trackir_provider_register(store, program.path());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Could not register: Permission denied (os error 13)");
    // Even when the saved entries were written before the failure, the old Path survives.
    EXPECT_EQ(store.keys().at(kLocation).at("Path"), RegistryValue::text("/games/np/"));

    // Once the store works again, registering and restoring bring the
    // original provider back.
    store.clear_failures();
    // After any of these partial attempts, a second registration still ends with the earlier
    // provider saved, not the program folder.
    ASSERT_TRUE(trackir_provider_register(store, program.path()));
    EXPECT_EQ(store.keys().at(kSaved).at("PreviousPath"), RegistryValue::text("/games/np/"));
    ASSERT_TRUE(trackir_provider_restore(store));
    EXPECT_EQ(store.keys().at(kLocation).at("Path"), RegistryValue::text("/games/np/"));
    // A successful restore removes the saved key altogether.
    EXPECT_EQ(store.keys().count(kSaved), 0u);
  }
}

TEST(TrackirProvider, MarkIsWrittenOnlyAfterThePreviousPath) {
  ProgramFolder program;
  InMemoryRegistryStore store;
  store.put(kLocation, "Path", RegistryValue::text("/games/np/"));
  store.fail(Op::Write, kSaved, "PreviousPath");
  // The saved key already exists when the PreviousPath write fails, so at(kSaved) below finds it.
  ASSERT_FALSE(trackir_provider_register(store, program.path()));
  // No mark that would make the next registration skip saving.
  EXPECT_EQ(store.keys().at(kSaved).count("HadPrevious"), 0u);
}

TEST(TrackirProvider, FailedRestoreKeepsTheSavedProviderForAnotherTry) {
  ProgramFolder program;
  InMemoryRegistryStore store;
  store.put(kLocation, "Path", RegistryValue::text("/games/np/"));
  ASSERT_TRUE(trackir_provider_register(store, program.path()));

  // Failing the Path write makes restore report the error before it drops the saved key.
  store.fail(Op::Write, kLocation, "Path");
  auto result = trackir_provider_restore(store);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Could not restore: Permission denied (os error 13)");
  // The saved provider survives the failed restore, so a later try can still put it back.
  EXPECT_EQ(store.keys().at(kSaved).at("PreviousPath"), RegistryValue::text("/games/np/"));

  store.clear_failures();
  ASSERT_TRUE(trackir_provider_restore(store));
  EXPECT_EQ(store.keys().at(kLocation).at("Path"), RegistryValue::text("/games/np/"));
}

TEST(TrackirProvider, OtherRestoreErrorsAreNotReported) {
  const struct {
    Op op;
    const char* key;
  } failures[] = {
      {Op::Open, kSaved},
      {Op::Read, kSaved},
      {Op::Open, kLocation},
      {Op::DeleteValue, kLocation},
      {Op::DeleteTree, kSaved},
  };
  for (const auto& f : failures) {
    InMemoryRegistryStore store;
    store.put(kLocation, "Path", RegistryValue::text("/opt/talvor/"));
    // HadPrevious 0 with an empty PreviousPath records that there was no earlier provider, so
    // restore would delete Path and then the saved key. Failures to open, read or delete are not
    // reported, and restore still succeeds.
    store.put(kSaved, "HadPrevious", RegistryValue::u32(0));
    store.put(kSaved, "PreviousPath", RegistryValue::text(""));
    store.fail(f.op, f.key);
    EXPECT_TRUE(trackir_provider_restore(store)) << f.key;
  }
}

// Each block uses a new store on the same folder, so values must persist through the folder from
// one instance to the next.
TEST(TrackirProvider, WorksOnTheFileStoreInTheConfigurationFolder) {
  ProgramFolder program;
  TempFolder config;
  {
    FileRegistryStore store(config.path());
    ASSERT_TRUE(store.create_key(kLocation));
    ASSERT_TRUE(store.write_value(kLocation, "Path", RegistryValue::text("/games/np/")));
  }
  {
    FileRegistryStore store(config.path());
    ASSERT_TRUE(trackir_provider_register(store, program.path()));
  }
  FileRegistryStore store(config.path());
  EXPECT_TRUE(trackir_provider_is_registered(store, program.path()));
  EXPECT_EQ(registry_read_text(store, kSaved, "PreviousPath"), "/games/np/");
  EXPECT_EQ(registry_read_u32(store, kSaved, "HadPrevious"), 1u);
  ASSERT_TRUE(trackir_provider_restore(store));
  EXPECT_EQ(registry_read_text(store, kLocation, "Path"), "/games/np/");
  // open_key failing shows that the saved key was also removed from the folder.
  EXPECT_FALSE(store.open_key(kSaved));
}

TEST(TrackirProvider, ProgramFolderHoldsTheRunningExecutable) {
  // app_exe_folder must resolve to the folder of the running test binary, which the build names
  // talvor_output_tests.
  const std::filesystem::path folder = app_exe_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "talvor_output_tests"));
}

}  // namespace
}  // namespace talvor
