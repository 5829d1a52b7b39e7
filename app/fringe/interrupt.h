// Ctrl-C and termination requests. A file being written when the signal comes
// is removed, so an interrupted run leaves no temporary files; a batch
// coordinator stops handing out pages, reports what it finished and how to
// resume, and exits 130 (SIGINT) or 143 (SIGTERM); a second signal ends it
// at once.
#pragma once

namespace Tool {

// Catches SIGINT and SIGTERM. deferred: the signal is only noted, for the
// caller to see through InterruptSignal(); otherwise the process ends of the
// signal once its temporary file is removed.
void CatchInterrupts(bool deferred);

// The signal that asked the process to stop, 0 when none came.
int InterruptSignal();

// The file being written below dirFd, to be removed when a signal ends the
// process before it is renamed into place. Names that do not fit are not
// remembered (the next run removes them).
void SetPendingTemp(int dirFd, const char* name);
void ClearPendingTemp();

// The exit code of a run ended by signal: 128 + its number.
inline int ExitCodeForSignal(int signal) {
  return 128 + signal;
}

}  // namespace Tool
