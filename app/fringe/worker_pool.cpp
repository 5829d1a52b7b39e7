// Spawning worker processes and feeding them pages over pipes.
#include "app/fringe/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/fringe/interrupt.h"
#include "app/fringe/worker.h"
#include "app/fringe/worker_protocol.h"
#include "pageanalysis/side_by_side.h"

extern char** environ;

namespace Tool {

namespace {

using Clock = std::chrono::steady_clock;

struct Worker {
  pid_t pid = -1;
  int in = -1;   // the worker's standard input
  int out = -1;  // the worker's standard output
  std::string buffer;
  std::optional<size_t> task;
  Clock::time_point deadline;  // when the page in hand has had its time
  std::string fatal;
};

void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A worker that is gone shows up as the end of its output.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string DeathReason(int status) {
  if (WIFSIGNALED(status)) {
    return "worker process killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  if (WIFEXITED(status)) {
    return "worker process exited with code " + std::to_string(WEXITSTATUS(status));
  }
  return "worker process ended";
}

std::optional<Worker> Spawn(const std::string& setupLine, std::string& error) {
  int toChild[2], fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    ::close(toChild[0]);
    ::close(toChild[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  std::string arg0 = exe, arg1 = kWorkerCommand;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  const int rc = ec ? ENOENT : ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (rc != 0) {
    error = std::string("cannot start a worker process: ") + std::strerror(rc);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    return std::nullopt;
  }
  Worker w;
  w.pid = pid;
  w.in = toChild[1];
  w.out = fromChild[0];
  WriteLine(w.in, setupLine);
  return w;
}

int Reap(Worker& w) {
  if (w.in >= 0) ::close(w.in);
  if (w.out >= 0) ::close(w.out);
  w.in = w.out = -1;
  int status = 0;
  while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Milliseconds until the first worker's page has had its time; -1: no limit.
int PollTimeout(const std::vector<Worker>& pool, int pageTimeout) {
  if (pageTimeout <= 0) return -1;
  std::optional<Clock::time_point> first;
  for (const Worker& w : pool) {
    if (w.task && (!first || w.deadline < *first)) first = w.deadline;
  }
  if (!first) return -1;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*first - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(wait, 0, 60 * 1000));
}

// One call of WorkerPool::Run: the workers, the pages handed out and the
// pages finished.
class PoolRun {
 public:
  PoolRun(const std::vector<PageTask>& tasks, const std::function<void(size_t, PageResult)>& done,
          const std::string& setupLine, int pageTimeout)
      : tasks_(tasks), done_(done), setupLine_(setupLine), pageTimeout_(pageTimeout) {}

  void Run(int workers) {
    const size_t count = std::min(tasks_.size(), static_cast<size_t>(std::max(1, workers)));
    for (size_t i = 0; i < count; ++i) StartWorker();
    while (finished_ < tasks_.size() && InterruptSignal() == 0) {
      if (pool_.empty()) {
        StartWorker();
        continue;
      }
      if (!WaitAndServe()) break;
    }
    StopAll();
  }

 private:
  void Finish(size_t index, PageResult result) {
    result.file = tasks_[index].display;
    result.page = tasks_[index].page;
    ++finished_;
    done_(index, std::move(result));
  }

  // Every new or idle worker gets a page at once, so that each worker that
  // dies takes exactly one page with it and the batch always ends.
  void Feed(Worker& w) {
    if (next_ >= tasks_.size() || InterruptSignal() != 0) return;
    w.task = next_;
    w.deadline = Clock::now() + std::chrono::seconds(pageTimeout_);
    WriteLine(w.in, JobLine(next_, tasks_[next_]));
    ++next_;
  }

  void StartWorker() {
    std::string error;
    std::optional<Worker> w = Spawn(setupLine_, error);
    if (!w) {
      // Without a process there is nowhere to run the page.
      if (next_ < tasks_.size()) {
        const size_t index = next_++;
        Finish(index, ErrorResult(tasks_[index].display, ErrorKind::kInternal, error));
      }
      return;
    }
    Feed(*w);
    pool_.push_back(std::move(*w));
  }

  // Waits for answers or a deadline and serves them; false when waiting failed.
  bool WaitAndServe() {
    std::vector<pollfd> fds;
    for (const Worker& w : pool_) fds.push_back({w.out, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), PollTimeout(pool_, pageTimeout_)) < 0) {
      return errno == EINTR;
    }
    const Clock::time_point now = Clock::now();
    for (size_t i = pool_.size(); i-- > 0;) {
      Worker& w = pool_[i];
      if (fds[i].revents != 0) {
        ReadReplies(w);
      } else if (pageTimeout_ > 0 && w.task && now >= w.deadline) {
        // Hung, or too slow: the page fails, the batch goes on.
        w.fatal =
            "worker process stopped after " + std::to_string(pageTimeout_) + " s (--page-timeout)";
      } else {
        continue;
      }
      if (w.out < 0 || !w.fatal.empty()) Retire(i);
    }
    return true;
  }

  // Reads what the worker wrote and finishes the pages it answered. A worker
  // that ended or answered wrongly is marked for retiring: its output closed,
  // or w.fatal set.
  void ReadReplies(Worker& w) {
    char chunk[4096];
    const ssize_t n = ::read(w.out, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
      ::close(w.out);
      w.out = -1;
      return;
    }
    w.buffer.append(chunk, static_cast<size_t>(n));
    size_t newline;
    while (w.fatal.empty() && (newline = w.buffer.find('\n')) != std::string::npos) {
      const std::string line = w.buffer.substr(0, newline);
      w.buffer.erase(0, newline + 1);
      try {
        Reply reply = ParseReplyLine(line);
        if (!reply.fatal.empty()) {
          w.fatal = reply.fatal;
        } else if (w.task && reply.id == w.task) {
          const size_t index = *w.task;
          w.task.reset();
          Finish(index, std::move(reply.result));
          Feed(w);
        } else {
          w.fatal = "worker process answered for a page it was not given";
        }
      } catch (const std::exception& e) {
        w.fatal = std::string("unreadable answer from worker process: ") + e.what();
      }
    }
  }

  // The one way a worker leaves the pool: killed when it is still running
  // (a fault or a timeout), reaped, its page failed with the reason unless
  // the batch is being interrupted, and replaced while pages remain.
  void Retire(size_t i) {
    Worker& w = pool_[i];
    if (!w.fatal.empty()) ::kill(w.pid, SIGKILL);
    const int status = Reap(w);
    // Ctrl-C reaches the workers too; their pages are simply not finished.
    const bool interrupted = InterruptSignal() != 0;
    if (w.task && !interrupted) {
      const std::string why = w.fatal.empty() ? DeathReason(status) : w.fatal;
      Finish(*w.task, ErrorResult(tasks_[*w.task].display, ErrorKind::kInternal,
                                  why + " while processing this page"));
    }
    pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(i));
    if (next_ < tasks_.size() && !interrupted) StartWorker();
  }

  // Idle workers end when their input closes; busy ones are asked to stop
  // (removing any file half written) when the batch is interrupted.
  void StopAll() {
    for (Worker& w : pool_) {
      if (w.task && InterruptSignal() != 0) ::kill(w.pid, SIGTERM);
      Reap(w);
    }
    pool_.clear();
  }

  const std::vector<PageTask>& tasks_;
  const std::function<void(size_t, PageResult)>& done_;
  const std::string& setupLine_;
  int pageTimeout_;
  std::vector<Worker> pool_;
  size_t next_ = 0;
  size_t finished_ = 0;
};

}  // namespace

WorkerPool::WorkerPool(int workers, std::string modulePath, const PageSettings& settings,
                       int pageTimeout)
    : workers_(workers),
      modulePath_(std::move(modulePath)),
      settings_(settings),
      pageTimeout_(pageTimeout) {}

void WorkerPool::Run(const std::vector<PageTask>& tasks,
                     const std::function<void(size_t, PageResult)>& done) {
  // The workers share the cores: each page takes its share for its own
  // threads, so that the workers do not crowd each other out.
  const auto running = static_cast<unsigned>(
      std::clamp<size_t>(tasks.size(), 1, static_cast<size_t>(std::max(1, workers_))));
  const unsigned pageThreads = std::max(1U, PageAnalysis::ProcessCores() / running);
  const std::string setupLine = SetupLine(modulePath_, settings_, pageThreads);
  PoolRun(tasks, done, setupLine, pageTimeout_).Run(workers_);
}

}  // namespace Tool
