// Reading and appending the JSON Lines results file.
#include "app/fringe/results_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/fringe/result_json.h"
#include "app/pages/page_error.h"

namespace Tool {

namespace {

// Every failure becomes an output-kind PageError that names the results file.
[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw PageError(ErrorKind::kOutput, "results file " + path + ": " + why);
}

// write may accept only part of the text, so the loop resumes from the written count. A call
// interrupted by a signal is retried, and any other error throws.
void WriteAll(int fd, const std::string& text, const std::string& path) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
}

// Used only for a last line without a newline. A JSON parse error and a rejected result both count
// as not a result.
bool ParsesAsResult(const std::string& line) {
  try {
    ResultFromJson(nlohmann::json::parse(line));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

ResultsLog::ResultsLog(const std::string& path) : path_(path) {
  // O_APPEND makes each write land at the current end of file. The file is then read through a
  // separate stream, because open has already created it if it was missing.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd_ < 0) Fail(path, std::strerror(errno));

  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  size_t start = 0, lineNo = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    ++lineNo;
    // Only an unterminated last line is checked. Truncating to its start removes it, so for "A\nB"
    // with B partial, the file is cut to 2 bytes.
    if (end == std::string::npos && !ParsesAsResult(text.substr(start))) {
      // A run killed while writing: the partial line is cut off, so that the
      // page it was for is recorded once, whole, when it is done again.
      warnings_.push_back(path + ":" + std::to_string(lineNo) + ": unfinished last line dropped");
      if (::ftruncate(fd_, static_cast<off_t>(start)) != 0) Fail(path, std::strerror(errno));
      break;
    }
    const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (end == std::string::npos) {
      // A whole record that only lacks its line end (written by hand): kept.
      WriteAll(fd_, "\n", path);
      start = text.size();
    } else {
      start = end + 1;
    }
    // Blank lines are skipped, but they still count toward the line numbers in warnings.
    if (line.empty()) continue;
    try {
      const nlohmann::json j = nlohmann::json::parse(line);
      // Corrections saved by fringe review change no page's detection.
      if (j.is_object() && j.value("correction", false)) continue;
      PageResult r = ResultFromJson(j);
      const std::string key = PageKey(r.file, r.page);
      // Later lines override earlier ones for the same key. An internal failure removes the page,
      // so it is tried again.
      if (r.status == PageStatus::kError && r.errorKind == ErrorKind::kInternal) {
        done_.erase(key);
        runs_.erase(key);
      } else {
        runs_[key] = j.contains("run") ? j.at("run") : nlohmann::json();
        done_[key] = std::move(r);
      }
    } catch (const std::exception& e) {
      warnings_.push_back(path + ":" + std::to_string(lineNo) + ": line ignored: " + e.what());
    }
  }
}

ResultsLog::~ResultsLog() {
  if (fd_ >= 0) ::close(fd_);
}

nlohmann::json ResultsLog::RunOf(const std::string& key) const {
  const auto found = runs_.find(key);
  return found == runs_.end() ? nlohmann::json() : found->second;
}

void ResultsLog::Append(const PageResult& result) {
  std::string line = JsonLine(result);
  // The run record is spliced into the object by dropping its closing brace and appending
  // ,"run":{...}}, which keeps the line a single write.
  if (!run_.is_null() && line.size() > 1 && line.back() == '}') {
    line.pop_back();
    line += ",\"run\":" + run_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
  }
  WriteAll(fd_, line + "\n", path_);
}

}  // namespace Tool
