// The exception family's texts, the reporter's message layout and the
// framework services' life.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "module/core/error.h"
#include "module/core/rastrix_error.h"
#include "module/core/reporter.h"
#include "module/core/resolve_text.h"
#include "module/core/service.h"
#include "module/core/system_error.h"
#include "tests/support/test_environment.h"

namespace {

using Vireo::CText;

// Tests of the exception classes' task and reason texts and flags, of CText's byte handling, of
// the reporter's alert layout, and of how framework services are released. Texts may carry a
// "$$$/…=" key prefix. Resolved runs ResolveText on a copy and returns the UTF-8 result, which in
// the cases shown is the text after the '='. ReasonOf and TaskOf fetch an exception's texts
// through Resolved. The reporter test captures alerts as log lines. The service test checks that a
// service created inside another service's destructor during ReleaseServices is released in the
// same pass.
std::string Resolved(CText text) {
  Vireo::ResolveText(text);
  return text.Utf8();
}

std::string ReasonOf(const Vireo::CException& exception) {
  CText reason;
  exception.GetReason(reason);
  return Resolved(reason);
}

std::string TaskOf(const Vireo::CException& exception) {
  CText task;
  exception.GetTask(task);
  return Resolved(task);
}

// Each exception's task and reason as an alert shows them, and its flags.
TEST(ExceptionTextTest, EachExceptionDescribesItself) {
  using Vireo::CError;
  using Vireo::CRastrixError;
  // The general task that host and system errors show.
  const char* const kCannot = "The operation could not be completed.";
  const char* const kUnknownHost = "An unknown host error has occurred.";
  const char* const kCanceled = "The operation has been canceled.";
  const char* const kNotCompleted = "The operation was not completed.";
  // Built with a task and then given a new reason; the copy in the last row must keep both.
  CError changed = CError::WithTask("One.");
  changed.SetReason("Two.");
  // Each row gives an exception, its expected task and reason, and its flags, which default to not
  // silent and shown as an alert.
  const struct {
    std::shared_ptr<const Vireo::CException> exception;
    std::string task, reason;
    bool silent = false, alert = true;
  } rows[] = {
      {std::make_shared<CRastrixError>(-108), kCannot, "There is not enough memory."},
      {std::make_shared<CRastrixError>(-128), kCannot, "The operation was canceled."},
      {std::make_shared<CRastrixError>(-50), kCannot, "There is an error in the parameter list."},
      {std::make_shared<CRastrixError>(-19), kCannot, "The data could not be read."},
      {std::make_shared<CRastrixError>(-1), kCannot, kUnknownHost},
      {std::make_shared<CRastrixError>(0), kCannot, kUnknownHost},
      {std::make_shared<Vireo::CAbort>(true, false), kNotCompleted, kCanceled, true, false},
      {std::make_shared<Vireo::CSystemError>(0), kCannot,
       "An unknown operating system error has occurred."},
      {std::make_shared<Vireo::CDebugError>("", "", 0), "An unknown debugging error was generated.",
       "File not specified."},
      {std::make_shared<Vireo::CDebugError>("Bad state", "a.cpp", 12), "Bad state",
       "File a.cpp, Line 12."},
      {std::make_shared<CError>(CError::WithReason("$$$/T/R=Why.")), "", "Why."},
      // Errors take over texts and flags.
      {std::make_shared<CError>(Vireo::CAbort(true, false)), kNotCompleted, kCanceled, true, false},
      {std::make_shared<CError>("$$$/T/T=Saving.", CRastrixError(-34)), "Saving.",
       "The disk is full."},
      {std::make_shared<CError>(std::runtime_error("internal detail")), "", ""},
      {std::make_shared<CError>(true, false), "", "", true, false},
      {std::make_shared<CError>(changed), "One.", "Two."},
  };
  for (const auto& row : rows) {
    // Names the row in any failure message.
    SCOPED_TRACE(row.task + " / " + row.reason);
    EXPECT_EQ(TaskOf(*row.exception), row.task);
    EXPECT_EQ(ReasonOf(*row.exception), row.reason);
    EXPECT_EQ(row.exception->IsSilent(), row.silent);
    EXPECT_EQ(row.exception->ShowsAlert(), row.alert);
  }
  // Number 2 takes its reason from the system, so only its presence is checked.
  EXPECT_FALSE(ReasonOf(Vireo::CSystemError(2)).empty());  // the system's own text
  // The message table returns the text unresolved, with its key prefix included.
  EXPECT_STREQ(Vireo::RastrixErrorMessage(-111),
               "$$$/Vireo/RastrixError/memWZErr=An attempt was made to operate on a free memory "
               "block.");
}

TEST(TextTest, LiteralsKeepOnlySevenBitBytes) {
  // A literal keeps only seven-bit bytes, so each of the two bytes of the accented letter becomes
  // a question mark.
  EXPECT_EQ(CText("caf\xc3\xa9").Utf8(), "caf??");
  EXPECT_EQ(CText::FromUtf8("caf\xc3\xa9").Utf8(), "caf\xc3\xa9");
  // FromUtf8 keeps all five bytes and counts them as four characters.
  EXPECT_EQ(CText::FromUtf8("caf\xc3\xa9").CharacterLength(), 4u);
}

class ReporterTest : public ::testing::Test {
 protected:
  void TearDown() override { Vireo::ReleaseServices(); }
  void Report(const Vireo::CException& exception) {
    // Get creates the reporter service on first use; TearDown releases it.
    Vireo::CServiceT<Vireo::CReporter>::Get().Report(exception);
  }
  FringeTest::AlertCapture alerts_;
};

TEST_F(ReporterTest, TheMessageIsTheTaskThenTheReasonOnOneLine) {
  // An error with only a reason shows that reason as the whole message.
  Report(Vireo::CError::WithReason("$$$/T/Gone=The page is gone."));
  // The task and the reason are joined by two escaped newlines.
  Report(Vireo::CRastrixError(-1));
  // With no texts, the general task is shown alone.
  Report(Vireo::CError(false, true));  // no texts at all
  // ReportDefault gives the same general message.
  Vireo::CServiceT<Vireo::CReporter>::Get().ReportDefault();
  const std::string general = "ALERT\tError\tThe operation could not be completed.";
  EXPECT_EQ(alerts_.Lines(),
            (std::vector<std::string>{"ALERT\tError\tThe page is gone.",
                                      general + "\\n\\nAn unknown host error has occurred.",
                                      general, general}));
}

// A service whose destruction asks for another service.
struct Chained {
  // Counts destructions; the destructor also asks for Dependent, which creates it while services
  // are being released.
  static int destroyed;
  ~Chained();
};
int Chained::destroyed = 0;
struct Dependent {
  static int destroyed;
  ~Dependent() { ++destroyed; }
};
int Dependent::destroyed = 0;
Chained::~Chained() {
  ++destroyed;
  Vireo::CServiceT<Dependent>::Get();
}

TEST(ServiceTest, ServicesCreatedWhileReleasingAreReleasedInTheSamePass) {
  Vireo::CServiceT<Chained>::Get();
  Vireo::ReleaseServices();
  EXPECT_EQ(Chained::destroyed, 1);
  EXPECT_EQ(Dependent::destroyed, 1);
  // Dependent was released too, so it no longer exists and no service is left.
  EXPECT_FALSE(Vireo::CServiceT<Dependent>::Exists());
  EXPECT_TRUE(Vireo::NoLiveServices());
}

}  // namespace
