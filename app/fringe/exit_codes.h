// How fringe's page outcomes rank among the exit codes.
#pragma once

#include "app/exit_codes.h"

namespace Tool {

using App::ExitCode;
using enum App::ExitCode;

// A batch exits with its most serious page outcome.
inline int Severity(int code) {
  switch (code) {
    case kExitOk:
      return 0;
    case kExitNoPhoto:
      return 1;
    case kExitBadInput:
      return 2;
    case kExitCannotWrite:
      return 3;
    case kExitInternal:
      return 4;
    default:
      return 5;
  }
}

inline int WorseExit(int a, int b) {
  return Severity(b) > Severity(a) ? b : a;
}

}  // namespace Tool
