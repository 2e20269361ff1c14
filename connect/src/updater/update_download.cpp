#include "updater/update_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

#include "client/http_lines.h"

#include "client/http_lines.h"

namespace talvor {

namespace {

std::string os_text(int error) { return std::system_category().message(error); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // The close's own error (a write that failed late), or 0.
  int close() {
    if (fd_ < 0) return 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// The download folder, created for this user alone when missing; an existing
// one is taken only when it is a real folder of this user that nobody else
// may change, so that no one else can place or swap the files in it.
std::optional<std::string> open_download_folder(const std::filesystem::path& folder, Fd& out) {
  std::error_code ec;
  std::filesystem::create_directories(folder.parent_path(), ec);
  if (ec) return ec.message();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_text(errno);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR)
      return "The download folder " + folder.string() + " is a symbolic link or not a folder.";
    return os_text(errno);
  }
  Fd dir(fd);
  struct stat st {};
  if (::fstat(dir.get(), &st) != 0) return os_text(errno);
  if (st.st_uid != ::geteuid())
    return "The download folder " + folder.string() + " belongs to another user.";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "The download folder " + folder.string() + " can be changed by other users.";
  out = std::move(dir);
  return std::nullopt;
}

// "30 seconds", "0.5 seconds".
std::string seconds_text(std::chrono::milliseconds d) {
  std::string text = std::to_string(d.count() / 1000);
  if (const auto ms = d.count() % 1000) {
    std::string fraction = std::to_string(1000 + ms).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + (text == "1" ? " second" : " seconds");
}

std::string hex(const unsigned char* bytes, unsigned n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

struct Transfer {
  Transfer(const UpdateDownloadRequest& r, const UpdateProgressSink& p) : request(r), progress(p) {}

  const UpdateDownloadRequest& request;
  const UpdateProgressSink& progress;
  int dir = -1;
  std::string part_name;

  HttpReplyLines lines;

  Fd file;  // the partial file, open once the final reply's headers are in
  bool body = false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha{EVP_MD_CTX_new(), EVP_MD_CTX_free};
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
  int last_percent = -1;
  std::optional<std::string> failure;  // set where a callback ends the transfer

  // The stall check: at least one byte a second over each stretch of
  // `stall_time`, counted from the start of the request.
  std::chrono::milliseconds stall_time{30000};
  std::chrono::steady_clock::time_point mark_time = std::chrono::steady_clock::now();
  std::uint64_t mark_bytes = 0;
  bool stalled = false;

  // The final reply's headers are in: the partial file is created.
  bool begin_body() {
    if (lines.status() >= 400) {
      failure = "Could not download the update: the server answered HTTP " +
                std::to_string(lines.status());
      return false;
    }
    total = request.size;
    if (!total) {
      if (auto length = lines.header("content-length")) total = decimal_u64(*length);
    }
    const int fd = ::openat(dir, part_name.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      failure = os_text(errno);
      return false;
    }
    file = Fd(fd);
    body = true;
    if (!sha || EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr) != 1) {
      failure = "SHA-256 is not available";
      return false;
    }
    return true;
  }

  bool take(const char* data, std::size_t n) {
    if (request.size && n > *request.size - received) {
      // Past the announced size: the body is not the installer on offer.
      failure = kUpdateIncomplete;
      return false;
    }
    EVP_DigestUpdate(sha.get(), data, n);
    for (std::size_t done = 0; done < n;) {
      const ssize_t w = ::write(file.get(), data + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        failure = os_text(errno);
        return false;
      }
      done += static_cast<std::size_t>(w);
    }
    received += n;
    if (total && *total != 0) {
      const float fraction =
          std::min(static_cast<float>(received) / static_cast<float>(*total), 1.0f);
      const int percent = static_cast<int>(fraction * 100.0f);
      if (percent != last_percent) {
        last_percent = percent;
        if (progress) progress(fraction);
      }
    }
    return true;
  }
};

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const auto event = t.lines.take(std::string_view(data, size * n));
  if (event == HttpReplyLines::Event::FinalEnd && !t.body && !t.begin_body()) return 0;
  return size * n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  const auto now = std::chrono::steady_clock::now();
  if (now - t.mark_time < t.stall_time) return 0;
  const auto needed =
      static_cast<std::uint64_t>(std::max<std::int64_t>(1, t.stall_time.count() / 1000));
  if (t.received - t.mark_bytes < needed) {
    t.stalled = true;
    return 1;
  }
  t.mark_time = now;
  t.mark_bytes = t.received;
  return 0;
}

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  if (!t.body && !t.begin_body()) return 0;
  return t.take(data, size * n) ? size * n : 0;
}

void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<std::string> update_download(const UpdateDownloadRequest& request,
                                           const UpdateProgressSink& progress,
                                           const UpdateInstallOptions& options) {
  curl_init_once();
  Fd dir;
  if (auto e = open_download_folder(request.path.folder, dir)) return e;
  Transfer t(request, progress);
  t.stall_time = options.stall_time;
  t.dir = dir.get();
  t.part_name = request.path.part.filename().string();
  const std::string file_name = request.path.file.filename().string();
  const auto discard = [&] {
    t.file.close();
    if (t.body) ::unlinkat(t.dir, t.part_name.c_str(), 0);
  };

  // Parsed without guessing a scheme: an address that is not a URL fails.
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> address(curl_url(), curl_url_cleanup);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), curl_easy_cleanup);
  if (!address || !h) return "Could not download the update: out of memory";
  if (CURLUcode uc = curl_url_set(address.get(), CURLUPART_URL, request.url.c_str(), 0);
      uc != CURLUE_OK)
    return std::string("Could not download the update: ") + curl_url_strerror(uc);

  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* c = h.get();
  curl_easy_setopt(c, CURLOPT_CURLU, address.get());
  // The digest carries the integrity; the schemes keep local files and
  // shares out of reach, also behind a redirect.
  curl_http_only(c, options.max_redirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_limit.count()));
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 65536L);
  curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  const CURLcode rc = curl_easy_perform(c);
  std::string description = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
  if (t.stalled)
    description = "less than one byte a second arrived for " + seconds_text(options.stall_time);

  if (t.failure) {
    discard();
    return t.failure;
  }
  if (rc != CURLE_OK) {
    discard();
    if (t.body) return "The download was interrupted: " + description;
    return "Could not download the update: " + description;
  }
  if (!t.body) return "Could not download the update: no reply";
  if (request.size && t.received != *request.size) {
    discard();
    return kUpdateIncomplete;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned digest_size = 0;
  EVP_DigestFinal_ex(t.sha.get(), digest, &digest_size);
  if (hex(digest, digest_size) != request.sha256) {
    discard();
    return "The downloaded file does not match its checksum, so it was discarded.";
  }
  if (const int e = t.file.close(); e != 0) {
    discard();
    return os_text(e);
  }
  if (::renameat(t.dir, t.part_name.c_str(), t.dir, file_name.c_str()) != 0) {
    const int e = errno;
    discard();
    return os_text(e);
  }
  return std::nullopt;
}

}  // namespace talvor
