// Running the review server until the user stops it.
#include "app/review/review_command.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/fringe/exit_codes.h"
#include "app/review/access_token.h"
#include "app/review/review_server.h"

namespace Tool {

namespace {

constexpr int kStopRetryMs = 20;  // how often a stop is asked again while the server starts

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

int RunReview(const Options& o) {
  // Blocked before any thread starts, so that every thread inherits the mask
  // and only the waiting thread below takes the stop signals.
  const sigset_t stops = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  std::unique_ptr<ReviewServer> server;
  try {
    server = std::make_unique<ReviewServer>(o.fromResults, NewAccessToken());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fringe: %s\n", e.what());
    return kExitBadInput;
  }
  for (const std::string& w : server->Warnings()) {
    std::fprintf(stderr, "fringe: warning: %s\n", w.c_str());
  }
  const int port = server->Bind(o.port);
  if (port <= 0) {
    std::fprintf(stderr, "fringe: cannot listen on 127.0.0.1 port %d\n", o.port);
    return kExitInternal;
  }
  std::printf("%s\n", server->Address(port).c_str());
  std::fflush(stdout);
  if (!o.quiet) {
    std::fprintf(stderr,
                 "fringe: reviewing %zu pages of %s; open the address above, Ctrl-C stops\n",
                 server->PageCount(), o.fromResults.c_str());
  }

  std::atomic<bool> stopping{false};
  std::atomic<bool> ended{false};
  std::thread warm([&] { server->WarmThumbnails(stopping); });
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stops, &signal);
    stopping = true;
    // A signal that comes before the server listens would find nothing to
    // stop yet: asked again until serving has ended.
    while (!ended) {
      server->Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(kStopRetryMs));
    }
  });
  const bool served = server->Serve();
  ended = true;
  if (!stopping) {
    // Serving ended by itself: wake the waiting thread with the signal it waits for.
    stopping = true;
    pthread_kill(waiter.native_handle(), SIGTERM);
  }
  waiter.join();
  warm.join();
  if (!o.quiet) std::fprintf(stderr, "fringe: review stopped\n");
  return served ? kExitOk : kExitInternal;
}

}  // namespace Tool
