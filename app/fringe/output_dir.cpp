// Writing files below the output folder, never outside it.
#include "app/fringe/output_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/fringe/interrupt.h"
#include "app/fringe/stale_parts.h"
#include "app/pages/page_error.h"

namespace Tool {

namespace {

// Splits at every slash and keeps empty pieces, so "a//b" gives "a", "", "b", "a/" ends with "",
// and an empty string gives one empty piece; IsSafeRelativePath relies on these empty pieces to
// refuse doubled or trailing slashes.
std::vector<std::string> Components(const std::string& rel) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : rel) {
    if (c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// Every failure here becomes an Output PageError worded "cannot write PATH: WHY".
[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw PageError(ErrorKind::kOutput, "cannot write " + path + ": " + why);
}

// Owns one descriptor and closes it when it goes out of scope; release hands it back so the caller
// can close it and check the result, and reset closes the old descriptor before taking the new
// one.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Atomic, so that threads writing at the same time never build the same temporary name; O_EXCL on
// open refuses any name that already exists.
std::atomic<unsigned> tempCounter{0};

std::string TempName(const std::string& name) {
  return "." + name + TempTag(std::to_string(tempCounter++));
}

}  // namespace

// Refuses empty and absolute paths, empty components, "." and "..", and NUL bytes, which would cut
// the name short at the system call; "a/../b" fails at "..", "a/b" passes.
bool IsSafeRelativePath(const std::string& rel) {
  if (rel.empty() || rel.front() == '/') return false;
  for (const std::string& p : Components(rel)) {
    if (p.empty() || p == "." || p == "..") return false;
    if (p.find('\0') != std::string::npos) return false;
  }
  return true;
}

OutputDir::OutputDir(const std::string& path) : path_(path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) Fail(path, ec.message());
  // Every later write is opened relative to this descriptor, not by looking up the path string
  // again.
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) Fail(path, std::strerror(errno));
  // Tried once here, so that a folder that takes no files fails before any
  // page is decoded rather than on every page.
  const std::string probe = TempName("write-test");
  const int test = ::openat(fd_, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (test < 0) {
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    Fail(path, std::string("the folder takes no new files: ") + std::strerror(err));
  }
  ::close(test);
  ::unlinkat(fd_, probe.c_str(), 0);
}

OutputDir::~OutputDir() {
  if (fd_ >= 0) ::close(fd_);
}

// Checks the name, walks down to its folder, writes a temporary file, closes it and renames it
// into place; on any failure the temporary file is removed before the error is thrown.
std::string OutputDir::Write(const std::string& rel, const std::function<void(int fd)>& write) {
  const std::string shown = (std::filesystem::path(path_) / rel).string();
  if (!IsSafeRelativePath(rel)) Fail(shown, "the name would leave the output folder");
  const std::vector<std::string> parts = Components(rel);

  // Walk down from the output folder; a symbolic link is never followed, so
  // nothing can lead the file outside.
  Fd dir(::dup(fd_));
  if (dir.get() < 0) Fail(shown, std::strerror(errno));
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    // EEXIST is accepted because the folder may already be there; the openat below, with
    // O_NOFOLLOW, then refuses it when it is a link or a file.
    if (::mkdirat(dir.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
      Fail(shown, std::strerror(errno));
    }
    const int next =
        ::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // ELOOP comes from a symbolic link and ENOTDIR from a file where a folder is expected.
      Fail(shown, errno == ELOOP || errno == ENOTDIR
                      ? parts[i] + " is not a folder below the output folder"
                      : std::strerror(errno));
    }
    dir.reset(next);
  }

  const std::string& name = parts.back();
  const std::string temp = TempName(name);
  Fd file(::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0666));
  if (file.get() < 0) Fail(shown, std::strerror(errno));
  // The temporary name stays registered until it is renamed or removed; every path below clears
  // it.
  SetPendingTemp(dir.get(), temp.c_str());
  try {
    write(file.get());
  } catch (...) {
    ClearPendingTemp();
    ::unlinkat(dir.get(), temp.c_str(), 0);
    throw;
  }
  // close is checked because a write error can first show there; a file that failed to close is
  // never renamed into place.
  if (::close(file.release()) != 0) {
    const int err = errno;
    ClearPendingTemp();
    ::unlinkat(dir.get(), temp.c_str(), 0);
    Fail(shown, std::strerror(err));
  }
  // rename replaces a symbolic link of that name rather than writing through it.
  const bool renamed = ::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) == 0;
  // errno is saved before ClearPendingTemp and unlinkat can change it.
  const int err = errno;
  ClearPendingTemp();
  if (!renamed) {
    ::unlinkat(dir.get(), temp.c_str(), 0);
    Fail(shown, std::strerror(err));
  }
  // The output folder's path joined with rel, the same form used in error messages.
  return shown;
}

}  // namespace Tool
