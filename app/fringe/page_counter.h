// Counting the pages of multi-page files in a helper process. Opening a
// TIFF or PDF parses it; a file that crashes or hangs the parser must cost
// only itself, as pages do in the workers, never the batch.
#pragma once

#include <sys/types.h>

#include <string>

namespace Tool {

inline constexpr const char* kPageCounterCommand = "__pages";

// True when the file's name says it may hold several pages (TIFF, PDF, GIF,
// WebP, HEIF), so that it is worth counting.
bool MayHoldPages(const std::string& path);

class PageCounter {
 public:
  // timeoutSeconds: how long one file may take (0: no limit).
  explicit PageCounter(int timeoutSeconds);
  ~PageCounter();
  PageCounter(const PageCounter&) = delete;
  PageCounter& operator=(const PageCounter&) = delete;

  // The pages in path; 1 when they cannot be counted (the worker that reads
  // the file then says why).
  int Count(const std::string& path);

 private:
  bool Start();
  void Stop();

  int timeoutSeconds_;
  pid_t pid_ = -1;
  int in_ = -1;   // the helper's standard input
  int out_ = -1;  // the helper's standard output
};

// The helper's loop: a hex-encoded path per line in, a page count per line out.
int RunPageCounter();

}  // namespace Tool
