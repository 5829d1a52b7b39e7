// Appending correction lines to the results file. Each line goes out in one
// write to a descriptor opened for appending and is flushed to disk before
// the save is reported, so a crash loses at most the line being written and
// never what was saved before; saves from several requests take turns.
#pragma once

#include <mutex>
#include <string>

namespace Tool {

class CorrectionsStore {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened.
  explicit CorrectionsStore(std::string path);
  ~CorrectionsStore();
  CorrectionsStore(const CorrectionsStore&) = delete;
  CorrectionsStore& operator=(const CorrectionsStore&) = delete;

  // Appends line and a line end. Throws std::runtime_error on failure.
  void Append(const std::string& line);

 private:
  std::string path_;
  int fd_ = -1;
  bool lineOpen_ = false;  // the file ends inside a line (a write that was cut short)
  std::mutex mutex_;
};

// The current time as UTC ISO 8601, e.g. 2026-12-07T05:01:02Z.
std::string UtcNow();

}  // namespace Tool
