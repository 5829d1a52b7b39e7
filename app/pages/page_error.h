// The one exception that carries a page's failure up to where it is reported,
// with the kind of failure that decides the exit code.
#pragma once

#include <stdexcept>
#include <string>

#include "app/exit_codes.h"

namespace Tool {

enum class ErrorKind { kBadInput, kOutput, kInternal };

inline int ExitCodeFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kBadInput:
      return App::kExitBadInput;
    case ErrorKind::kOutput:
      return App::kExitCannotWrite;
    case ErrorKind::kInternal:
      return App::kExitInternal;
  }
  return App::kExitInternal;
}

inline const char* ErrorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kBadInput:
      return "bad_input";
    case ErrorKind::kOutput:
      return "output";
    case ErrorKind::kInternal:
      return "internal";
  }
  return "internal";
}

class PageError : public std::runtime_error {
 public:
  PageError(ErrorKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  ErrorKind Kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

}  // namespace Tool
