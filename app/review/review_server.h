// The review server: the review page, the pages of one results file with
// their outlines, their pictures by index, and saving corrections. Every
// request must carry the access token, as the query parameter `token` or the
// X-Fringe-Token header; nothing is ever served by a path from a request.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/review/corrections_store.h"
#include "app/review/page_images.h"
#include "app/review/results_file.h"

namespace httplib {
class Server;
}

namespace Tool {

// Largest request body the server reads, in bytes: a page's corrections are
// far smaller.
inline constexpr size_t kMaxRequestBytes = 64 * 1024;
// A side whose edge positions spread more than this about its line, in
// pixels, flags the page for a look.
inline constexpr double kLowFitRmsPx = 1.5;

class ReviewServer {
 public:
  // Reads the results file; throws std::runtime_error naming it when it
  // cannot be read or appended to.
  ReviewServer(std::string resultsPath, std::string token);
  ~ReviewServer();
  ReviewServer(const ReviewServer&) = delete;
  ReviewServer& operator=(const ReviewServer&) = delete;

  const std::vector<std::string>& Warnings() const { return warnings_; }
  size_t PageCount() const { return pages_.size(); }

  // Listens on 127.0.0.1 at port (0: a free one); returns the port, or -1.
  int Bind(int port);
  // Serves until Stop(); returns false when serving failed.
  bool Serve();
  void Stop();

  // The address to open, with the access token.
  std::string Address(int port) const;

  // Makes every missing thumbnail, for a grid that opens at once; returns
  // early when stop becomes true.
  void WarmThumbnails(const std::atomic<bool>& stop) const;

 private:
  void Route();
  std::string PagesJson() const;

  std::string resultsPath_;
  std::string token_;
  std::vector<ReviewPage> pages_;
  std::vector<std::string> warnings_;
  mutable std::mutex pagesMutex_;
  CorrectionsStore store_;
  PageImages images_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace Tool
