// Signal handlers that only do what is safe inside a handler: unlink a file
// and note the signal.
#include "app/fringe/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace Tool {

namespace {

constexpr size_t kMaxTempName = 512;

volatile std::sig_atomic_t caughtSignal = 0;
volatile std::sig_atomic_t deferSignal = 0;
std::atomic<int> pendingDir{-1};
char pendingName[kMaxTempName];

void OnSignal(int signal) {
  const int dir = pendingDir.load();
  if (dir >= 0) ::unlinkat(dir, pendingName, 0);
  // A second signal while the batch winds down (a worker that will not stop)
  // ends the process at once.
  if (deferSignal == 0 || caughtSignal != 0) {
    // Ends the process of the signal, so that its parent sees why.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  caughtSignal = signal;
}

}  // namespace

void CatchInterrupts(bool deferred) {
  deferSignal = deferred ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a coordinator waiting on its workers wakes to the signal.
  action.sa_flags = 0;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() {
  return caughtSignal;
}

void SetPendingTemp(int dirFd, const char* name) {
  pendingDir.store(-1);
  if (std::strlen(name) >= kMaxTempName) return;
  std::strcpy(pendingName, name);
  pendingDir.store(dirFd);
}

void ClearPendingTemp() {
  pendingDir.store(-1);
}

}  // namespace Tool
