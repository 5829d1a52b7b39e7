// The append-only correction writer.
#include "app/review/corrections_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace Tool {

CorrectionsStore::CorrectionsStore(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(path_ + ": " + std::strerror(errno));
  // A run killed mid-line leaves the file without its last line end; a line
  // appended straight after would be glued to that fragment and lost with it.
  const int reader = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader >= 0) {
    const off_t size = ::lseek(reader, 0, SEEK_END);
    char last = '\n';
    if (size > 0 && ::pread(reader, &last, 1, size - 1) == 1) lineOpen_ = last != '\n';
    ::close(reader);
  }
}

CorrectionsStore::~CorrectionsStore() {
  if (fd_ >= 0) ::close(fd_);
}

void CorrectionsStore::Append(const std::string& line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::string text = (lineOpen_ ? "\n" : "") + line + "\n";
  // One write of the whole line: with O_APPEND it lands after everything
  // already in the file, even when a batch appends to the file meanwhile.
  ssize_t n = -1;
  do {
    n = ::write(fd_, text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw std::runtime_error(path_ + ": " + std::strerror(errno));
  if (static_cast<size_t>(n) != text.size()) {
    throw std::runtime_error(path_ + ": the disk took only part of the line");
  }
  lineOpen_ = false;
  if (::fsync(fd_) != 0) throw std::runtime_error(path_ + ": " + std::strerror(errno));
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace Tool
