#include "updater/update_install.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <random>

#include "../settings/settings_test_util.h"
#include "fake_service.h"

namespace fs = std::filesystem;

namespace talvor {
namespace {

using namespace std::chrono_literals;
using test::FakeService;
using test::FakeServiceReply;
using test::ScopedEnv;
using test::TempDir;

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    static const char* hex = "0123456789abcdef";
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::string blob(std::size_t size) {
  std::mt19937 rng(7);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

FakeServiceReply redirect(unsigned status, std::string location) {
  FakeServiceReply r;
  r.status = status;
  r.headers = {{"Location", std::move(location)}};
  return r;
}

// `bytes` with one of the reply's ways of sending set.
FakeServiceReply served(std::string bytes, bool FakeServiceReply::*way) {
  FakeServiceReply r;
  r.body = std::move(bytes);
  r.*way = true;
  return r;
}

// The desktop as the installer sees it: records what it is asked to open
// and to start.
struct RecordingDesktop {
  std::mutex mu;
  std::vector<std::string> opened;
  std::vector<fs::path> launched;
  std::optional<std::string> open_error;
  std::optional<std::string> launch_error;

  UpdateOpener opener() {
    return {[this](const std::string& address) {
              std::lock_guard lock(mu);
              opened.push_back(address);
              return open_error;
            },
            [this](const fs::path& file) {
              std::lock_guard lock(mu);
              launched.push_back(file);
              return launch_error;
            }};
  }
};

class UpdateInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fake_.start_error(), "");
    fake_.add_download("/dl/talvor_1.2.0_amd64.deb", bytes_);
  }

  Update file_update() const {
    Update u;
    u.version = "1.2.0";
    u.kind = "file";
    u.download_url = fake_.base_url() + "/dl/talvor_1.2.0_amd64.deb";
    u.size = bytes_.size();
    u.sha256 = sha256_hex(bytes_);
    return u;
  }
  UpdateInstallOutcome install(const Update& u, const UpdateInstallOptions& options = {}) {
    return updater_install(
        u, kUpdateAppName, [this](float f) { progress_.push_back(f); }, desktop_.opener(), options);
  }
  fs::path folder() const { return tmp_.path() / "talvor-update"; }
  fs::path final_file() const { return folder() / "Talvor-1.2.0.deb"; }
  // Nothing but the (empty or missing) download folder in the temporary folder.
  void expect_nothing_left() const {
    for (const std::string& name : names_in(tmp_.path())) EXPECT_EQ(name, "talvor-update");
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{});
  }

  const std::string bytes_ = blob(300 * 1024 + 17);
  FakeService fake_;
  TempDir tmp_;
  ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
  RecordingDesktop desktop_;
  std::vector<float> progress_;
};

TEST_F(UpdateInstallTest, DownloadIsVerifiedRenamedAndStarted) {
  const UpdateInstallOutcome outcome = install(file_update());
  EXPECT_EQ(outcome, UpdateInstallOutcome::started()) << outcome.text;
  EXPECT_EQ(desktop_.launched, std::vector<fs::path>{final_file()});
  EXPECT_TRUE(desktop_.opened.empty());
  EXPECT_EQ(test::read_text(final_file()), bytes_);
  EXPECT_EQ(names_in(folder()), std::vector<std::string>{"Talvor-1.2.0.deb"});
  struct stat st {};
  ASSERT_EQ(::stat(folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_FALSE(progress_.empty());
  EXPECT_LE(progress_.size(), 101u);
  for (std::size_t i = 1; i < progress_.size(); ++i) EXPECT_LT(progress_[i - 1], progress_[i]);
  EXPECT_EQ(progress_.back(), 1.0f);
  const auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/dl/talvor_1.2.0_amd64.deb");
  EXPECT_EQ(requests[0].header("Content-Type"), "");

  // A second installation of the same version replaces the file.
  EXPECT_EQ(install(file_update()), UpdateInstallOutcome::started());
  EXPECT_EQ(test::read_text(final_file()), bytes_);
}

TEST_F(UpdateInstallTest, AcceptedVariants) {
  // The file's extension comes from the update's own address.
  fake_.set_reply("/moved.deb", redirect(302, "/dl/talvor_1.2.0_amd64.deb"));
  fake_.set_reply("/chunked.deb", served(bytes_, &FakeServiceReply::chunked));

  struct Case {
    const char* name;
    std::function<void(Update&)> change;
    bool progress;
  };
  const std::vector<Case> cases = {
      {"checksum in upper case", [](Update& u) { u.sha256 = upper(*u.sha256); }, true},
      {"redirected", [this](Update& u) { u.download_url = fake_.base_url() + "/moved.deb"; }, true},
      {"size from the length header", [](Update& u) { u.size.reset(); }, true},
      {"no size and no length: no progress",
       [this](Update& u) {
         u.size.reset();
         u.download_url = fake_.base_url() + "/chunked.deb";
       },
       false},
      {"chunked with its size",
       [this](Update& u) { u.download_url = fake_.base_url() + "/chunked.deb"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress_.clear();
    desktop_.launched.clear();
    Update u = file_update();
    c.change(u);
    const UpdateInstallOutcome outcome = install(u);
    EXPECT_EQ(outcome, UpdateInstallOutcome::started()) << outcome.text;
    EXPECT_EQ(desktop_.launched, std::vector<fs::path>{final_file()});
    EXPECT_EQ(test::read_text(final_file()), bytes_);
    EXPECT_EQ(!progress_.empty(), c.progress);
    if (c.progress) {
      EXPECT_EQ(progress_.back(), 1.0f);
    }
  }
}

TEST_F(UpdateInstallTest, FailuresLeaveNothingBehind) {
  fake_.set_reply("/to-file", redirect(302, "file:///etc/hostname"));
  fake_.set_reply("/to-ftp", redirect(301, "ftp://127.0.0.1/x.exe"));
  fake_.set_reply("/loop", redirect(302, "/loop"));
  fake_.set_reply("/stalled", served(bytes_, &FakeServiceReply::stall_body));
  fake_.set_reply("/silent", served("", &FakeServiceReply::stall));
  FakeServiceReply longer;
  longer.body = bytes_ + bytes_;
  fake_.set_reply("/longer", longer);

  struct Case {
    const char* name;
    std::function<void(Update&)> change;
    std::string text;  // the whole text, or its beginning when it ends in ": "
    bool requested;    // the download was asked for
  };
  const std::string not_verified =
      "The downloaded file does not match its checksum, so it was discarded.";
  const std::string bad_version = "The update's version is not a valid file name.";
  const std::string no_download = "Could not download the update: ";
  const std::vector<Case> cases = {
      {"no checksum", [](Update& u) { u.sha256.reset(); },
       "The update has no checksum, so it cannot be verified.", false},
      {"checksum of other bytes", [](Update& u) { u.sha256 = sha256_hex("other"); }, not_verified,
       true},
      {"checksum with spaces", [](Update& u) { u.sha256 = " " + *u.sha256 + " "; }, not_verified,
       true},
      {"size past the body", [this](Update& u) { u.size = bytes_.size() + 1; }, kUpdateIncomplete,
       true},
      {"body past the size", [this](Update& u) { u.download_url = fake_.base_url() + "/longer"; },
       kUpdateIncomplete, true},
      {"short body with the length header's total",
       [this](Update& u) {
         u.size.reset();
         u.sha256 = sha256_hex(bytes_ + "x");
       },
       not_verified, true},
      {"not found", [this](Update& u) { u.download_url = fake_.base_url() + "/nothing"; },
       no_download, true},
      {"a file address", [](Update& u) { u.download_url = "file:///etc/hostname"; }, no_download,
       false},
      {"an smb address", [](Update& u) { u.download_url = "smb://127.0.0.1/share/x.exe"; },
       no_download, false},
      {"no scheme", [](Update& u) { u.download_url = "example.test/x.exe"; }, no_download, false},
      {"redirect to a file", [this](Update& u) { u.download_url = fake_.base_url() + "/to-file"; },
       no_download, true},
      {"redirect to ftp", [this](Update& u) { u.download_url = fake_.base_url() + "/to-ftp"; },
       no_download, true},
      {"endless redirects", [this](Update& u) { u.download_url = fake_.base_url() + "/loop"; },
       no_download, true},
      {"stalled", [this](Update& u) { u.download_url = fake_.base_url() + "/stalled"; },
       "The download was interrupted: less than one byte a second arrived for 0.5 seconds", true},
      {"no reply at all", [this](Update& u) { u.download_url = fake_.base_url() + "/silent"; },
       "Could not download the update: less than one byte a second arrived for 0.5 seconds", true},
      {"version climbing out", [](Update& u) { u.version = "../x"; }, bad_version, false},
      {"version hidden", [](Update& u) { u.version = ".x"; }, bad_version, false},
      {"version with a slash", [](Update& u) { u.version = "1/2"; }, bad_version, false},
      {"version empty", [](Update& u) { u.version = ""; }, bad_version, false},
      {"version too long", [](Update& u) { u.version = std::string(65, '1'); }, bad_version, false},
  };
  UpdateInstallOptions options;
  options.stall_time = 500ms;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress_.clear();
    const std::size_t before = fake_.request_count();
    Update u = file_update();
    c.change(u);
    const UpdateInstallOutcome outcome = install(u, options);
    EXPECT_EQ(outcome.kind, UpdateInstallOutcome::Kind::Failed);
    if (c.text.ends_with(": ")) {
      EXPECT_TRUE(outcome.text.starts_with(c.text)) << outcome.text;
      EXPECT_GT(outcome.text.size(), c.text.size()) << "a description follows";
    } else {
      EXPECT_EQ(outcome.text, c.text);
    }
    EXPECT_EQ(fake_.request_count() > before, c.requested);
    EXPECT_TRUE(desktop_.launched.empty());
    EXPECT_TRUE(desktop_.opened.empty());
    expect_nothing_left();
  }
}

TEST_F(UpdateInstallTest, BrowserKindsOpenOnlyHttpsAddresses) {
  struct Case {
    std::string kind;
    std::string url;
    std::optional<std::string> open_error;
    UpdateInstallOutcome outcome;
    bool opened;
  };
  const std::string insecure =
      "The update's address is not a secure (https) address, so it was not opened.";
  const std::vector<Case> cases = {
      {"store", "https://store.example.test/talvor", std::nullopt,
       UpdateInstallOutcome::done("The store page opened."), true},
      {"Store", "https://example.test/talvor", std::nullopt,
       UpdateInstallOutcome::done("The download opened in your browser."), true},
      {"zip", "https://example.test/talvor.zip", std::nullopt,
       UpdateInstallOutcome::done("The download opened in your browser."), true},
      {"store", "https://store.example.test/talvor", "no browser",
       UpdateInstallOutcome::failed("no browser"), true},
      {"store", "http://store.example.test/talvor", std::nullopt,
       UpdateInstallOutcome::failed(insecure), false},
      {"page", "HTTPS://example.test/", std::nullopt, UpdateInstallOutcome::failed(insecure),
       false},
      {"page", "file:///etc/hostname", std::nullopt, UpdateInstallOutcome::failed(insecure), false},
      {"page", "-https://x", std::nullopt, UpdateInstallOutcome::failed(insecure), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.url);
    desktop_.opened.clear();
    desktop_.open_error = c.open_error;
    Update u = file_update();
    u.kind = c.kind;
    u.download_url = c.url;
    u.version = "../not/a/file/name";  // not used for these kinds
    EXPECT_EQ(install(u), c.outcome);
    EXPECT_EQ(desktop_.opened,
              c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    EXPECT_TRUE(desktop_.launched.empty());
  }
  EXPECT_EQ(fake_.request_count(), 0u);
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(UpdateInstallTest, InstallerThatCannotStart) {
  desktop_.launch_error = "xdg-open failed with exit status 3 (no program to open it was found)";
  EXPECT_EQ(install(file_update()),
            UpdateInstallOutcome::failed("Could not start the installer: xdg-open failed with exit "
                                         "status 3 (no program to open it was found)"));
  EXPECT_EQ(desktop_.launched, std::vector<fs::path>{final_file()});
  EXPECT_EQ(test::read_text(final_file()), bytes_) << "the verified file stays";
  EXPECT_EQ(names_in(folder()), std::vector<std::string>{"Talvor-1.2.0.deb"});
}

TEST_F(UpdateInstallTest, InstallerIsNamedWithTheAddressExtensionWhenItIsSafe) {
  struct Case {
    std::string path;  // served and asked for
    std::string name;  // of the started file
  };
  const std::vector<Case> cases = {
      {"/dl/Talvor-1.2.0-x86_64.AppImage", "Talvor-1.2.0.AppImage"},
      {"/dl/talvor.exe", "Talvor-1.2.0.exe"},
      {"/dl/talvor-1.2.0.tar.gz", "Talvor-1.2.0.gz"},
      {"/dl/get?file=talvor.exe", "Talvor-1.2.0"},
      {"/dl/talvor%20setup.deb", "Talvor-1.2.0"},
      {"/dl/talvor.d%65b", "Talvor-1.2.0"},
      {"/dl/latest", "Talvor-1.2.0"},
      {"/dl/.deb", "Talvor-1.2.0"},
      {"/dl/talvor.part", "Talvor-1.2.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fs::remove_all(folder());
    desktop_.launched.clear();
    fake_.add_download(c.path, bytes_);
    Update u = file_update();
    u.download_url = fake_.base_url() + c.path;
    const UpdateInstallOutcome outcome = install(u);
    EXPECT_EQ(outcome, UpdateInstallOutcome::started()) << outcome.text;
    EXPECT_EQ(desktop_.launched, std::vector<fs::path>{folder() / c.name});
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{c.name});
    EXPECT_EQ(test::read_text(folder() / c.name), bytes_);
  }
}

TEST_F(UpdateInstallTest, DownloadFolderMustBeThisUsersOwn) {
  const fs::path elsewhere = tmp_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  struct Case {
    const char* name;
    std::function<bool()> arrange;  // false: not possible here
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a symbolic link",
       [&] {
         fs::create_directory_symlink(elsewhere, folder());
         return true;
       },
       "is a symbolic link or not a folder"},
      {"a file",
       [&] {
         test::write_text(folder(), "x");
         return true;
       },
       "is a symbolic link or not a folder"},
      {"writable by the group",
       [&] {
         fs::create_directory(folder());
         return ::chmod(folder().c_str(), 0770) == 0;
       },
       "can be changed by other users"},
      {"writable by others",
       [&] {
         fs::create_directory(folder());
         return ::chmod(folder().c_str(), 0703) == 0;
       },
       "can be changed by other users"},
      {"another user's",
       [&] {
         fs::create_directory(folder());
         ::chmod(folder().c_str(), 0700);
         return ::geteuid() == 0 && ::chown(folder().c_str(), 65534, 65534) == 0;
       },
       "belongs to another user"},
      {"partial file is a link out",
       [&] {
         fs::create_directory(folder());
         ::chmod(folder().c_str(), 0700);
         fs::create_symlink(elsewhere / "victim", folder() / "Talvor-1.2.0.part");
         return true;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder());
    test::write_text(elsewhere / "victim", "keep");
    if (!c.arrange()) {
      GTEST_LOG_(INFO) << "skipped: " << c.name;
      continue;
    }
    const UpdateInstallOutcome outcome = install(file_update());
    EXPECT_EQ(outcome.kind, UpdateInstallOutcome::Kind::Failed);
    if (!c.text.empty()) {
      EXPECT_NE(outcome.text.find(c.text), std::string::npos) << outcome.text;
    } else {
      EXPECT_FALSE(outcome.text.empty());
    }
    EXPECT_TRUE(desktop_.launched.empty());
    EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{"victim"});
    EXPECT_EQ(test::read_text(elsewhere / "victim"), "keep");
  }
}

TEST_F(UpdateInstallTest, SecondInstallationWhileOneRunsIsRefused) {
  fake_.set_reply("/stalled", served(bytes_, &FakeServiceReply::stall_body));
  Update first = file_update();
  first.download_url = fake_.base_url() + "/stalled";
  auto running = std::async(std::launch::async, [&] {
    return updater_install(first, kUpdateAppName, nullptr, desktop_.opener());
  });
  ASSERT_TRUE(fake_.wait_for([&] { return fs::exists(folder() / "Talvor-1.2.0.part"); }));

  EXPECT_EQ(install(file_update()),
            UpdateInstallOutcome::failed("An update is already being installed."));
  EXPECT_EQ(fake_.request_count(), 1u);
  EXPECT_TRUE(fs::exists(folder() / "Talvor-1.2.0.part"));

  fake_.stop();  // the stalled reply ends
  const UpdateInstallOutcome outcome = running.get();
  EXPECT_TRUE(outcome.text.starts_with("The download was interrupted: ")) << outcome.text;
  expect_nothing_left();
  EXPECT_TRUE(desktop_.launched.empty());
}

TEST(UpdateDownloadPath, NamesFromTheApplicationNameAndVersion) {
  Update u;
  u.version = "1.2.0";
  u.download_url = "https://example.test/dl/latest";
  const UpdateDownloadPath talvor = update_download_path(u, "Talvor", "/t", "windows");
  EXPECT_EQ(talvor.folder, fs::path("/t/talvor-update"));
  EXPECT_EQ(talvor.file, fs::path("/t/talvor-update/Talvor-1.2.0.exe"));
  EXPECT_EQ(talvor.part, fs::path("/t/talvor-update/Talvor-1.2.0.part"));
  const UpdateDownloadPath spaced = update_download_path(u, "My App 2", "/t", "windows");
  EXPECT_EQ(spaced.folder, fs::path("/t/myapp2-update"));
  EXPECT_EQ(spaced.file, fs::path("/t/myapp2-update/MyApp2-1.2.0.exe"));
  EXPECT_EQ(spaced.part, fs::path("/t/myapp2-update/MyApp2-1.2.0.part"));
  const UpdateDownloadPath linux_path = update_download_path(u, "Talvor", "/t", "linux");
  EXPECT_EQ(linux_path.file, fs::path("/t/talvor-update/Talvor-1.2.0"));
  EXPECT_EQ(linux_path.part, fs::path("/t/talvor-update/Talvor-1.2.0.part"));

  for (const char* good : {"1.2.0", "1.2.0-beta+7", "a_b", "1", "x.y.z"})
    EXPECT_TRUE(update_version_is_file_name(good)) << good;
  for (const char* bad : {"", ".", "..", ".1", "1/2", "1\\2", "1 2", "1:2", "\xC3\xA9"})
    EXPECT_FALSE(update_version_is_file_name(bad)) << bad;
  EXPECT_TRUE(update_version_is_file_name(std::string(64, '9')));
  EXPECT_FALSE(update_version_is_file_name(std::string(65, '9')));
}

TEST(UpdateFileExtension, FromTheLastPathSegmentOfTheAddressElsewhereThanWindows) {
  struct Case {
    std::string os;
    std::string url;
    std::string extension;
  };
  const std::vector<Case> cases = {
      {"windows", "https://example.test/dl/talvor.deb", "exe"},
      {"windows", "https://example.test/latest", "exe"},
      {"linux", "https://example.test/dl/talvor_1.2.0_amd64.deb", "deb"},
      {"linux", "https://example.test/dl/Talvor.AppImage", "AppImage"},
      {"linux", "https://example.test/dl/talvor.rpm?sig=a.exe#b.exe", "rpm"},
      {"linux", "https://example.test/dl/talvor.rpm#frag.exe", "rpm"},
      {"linux", "https://example.test/dl/get?file=talvor.exe", ""},
      {"linux", "https://cdn.example.test", ""},
      {"linux", "https://cdn.example.test/", ""},
      {"linux", "https://cdn.example.test/a.deb/", ""},
      {"linux", "https://cdn.example.test/talvor.", ""},
      {"linux", "https://cdn.example.test/.deb", ""},
      {"linux", "https://cdn.example.test/talvor.part", ""},
      {"linux", "https://cdn.example.test/a%2Fb.deb", ""},
      {"linux", "https://cdn.example.test/a b.deb", ""},
      {"linux", "https://cdn.example.test/a:b.deb", ""},
      {"linux", "https://cdn.example.test/t\xC3\xA9.deb", ""},
      {"linux", "https://cdn.example.test/t." + std::string(64, 'x'), std::string(64, 'x')},
      {"linux", "https://cdn.example.test/t." + std::string(65, 'x'), ""},
      {"linux", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(update_file_extension(c.os, c.url), c.extension) << c.os << " " << c.url;
}

}  // namespace
}  // namespace talvor
