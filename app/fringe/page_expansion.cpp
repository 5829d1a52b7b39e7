// Counting pages, and copying standard input to a file.
#include "app/fringe/page_expansion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/fringe/page_counter.h"
#include "app/pages/page_error.h"

namespace Tool {

namespace {

constexpr const char* kStdinName = "-";
// 64 KiB buffer held on the stack.
constexpr size_t kCopyChunk = 1 << 16;

// Copies until end of file, retrying on EINTR and resuming after partial writes; read and write
// failures are both reported as BadInput on standard input.
void CopyAll(int from, int to, const std::string& path) {
  char buffer[kCopyChunk];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw PageError(ErrorKind::kBadInput, std::string("standard input: ") + std::strerror(errno));
    if (n == 0) return;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        throw PageError(ErrorKind::kBadInput,
                        "standard input: cannot copy to " + path + ": " + std::strerror(errno));
      }
      done += w;
    }
  }
}

}  // namespace

// One PageCounter serves every entry, so its helper is reused across files; entries that already
// carry an error are not counted. A 3-page entry with stem "scan" becomes pages 1 to 3 with stems
// scan.p1, scan.p2, scan.p3.
std::vector<InputEntry> ExpandPages(const std::vector<InputEntry>& entries, int timeoutSeconds) {
  std::vector<InputEntry> out;
  PageCounter counter(timeoutSeconds);
  for (const InputEntry& e : entries) {
    const bool paged = e.error.empty() && MayHoldPages(e.task.path);
    const int pages = paged ? counter.Count(e.task.path) : 1;
    if (pages == 1) {
      out.push_back(e);
      continue;
    }
    for (int k = 1; k <= pages; ++k) {
      InputEntry page = e;
      page.task.page = k;
      page.task.outStem = e.task.outStem + ".p" + std::to_string(k);
      out.push_back(page);
    }
  }
  return out;
}

StdinInput::StdinInput(std::vector<InputEntry>& entries) {
  bool named = false;
  for (const InputEntry& e : entries) named = named || e.task.display == kStdinName;
  // Without a "-" entry, standard input is never read.
  if (!named) return;
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkostemp replaces the XXXXXX with a unique suffix
  // in pattern.
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fringe-stdin-XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw PageError(ErrorKind::kBadInput, "standard input: cannot make a temporary file in " +
                                              pattern + ": " + std::strerror(errno));
  }
  ::unlink(pattern.c_str());
  try {
    // On a failed copy fd_ is closed so that the destructor does not close it again.
    CopyAll(STDIN_FILENO, fd_, pattern);
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  const std::string path = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_);
  // Every "-" entry shares the one copy and the stem "stdin", and any earlier error on it is
  // cleared now that it can be read.
  for (InputEntry& e : entries) {
    if (e.task.display != kStdinName) continue;
    e.task.path = path;
    e.task.outStem = "stdin";
    e.error.clear();
  }
}

StdinInput::~StdinInput() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace Tool
