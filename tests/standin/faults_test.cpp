// Fault injection: call counting and failure schedules, as the module meets them.
#include <gtest/gtest.h>

#include "standin/faults.h"
#include "tests/standin/scripted_module.h"

namespace {

using Standin::FaultPlan;
using Standin::Proc;

// Calls Count the given number of times and records, for each call, whether it answered with a
// failure value.
std::vector<bool> Failures(FaultPlan& plan, Proc proc, int calls) {
  std::vector<bool> failed;
  for (int i = 0; i < calls; ++i) failed.push_back(plan.Count(proc).has_value());
  return failed;
}

// Calls made before FailAt do not count toward the schedule. Here the 2nd and 3rd calls after it
// fail, while Calls still totals all 7. A count of -1 fails every call from the start onward,
// until Restore ends the schedule.
TEST(FaultPlan, FailureScheduleCountsFromWhenItIsSet) {
  FaultPlan plan;
  plan.Count(Proc::kHandleNew);
  plan.Count(Proc::kHandleNew);
  plan.FailAt(Proc::kHandleNew, 2, 2, -7);
  EXPECT_EQ(Failures(plan, Proc::kHandleNew, 5),
            (std::vector<bool>{false, true, true, false, false}));
  EXPECT_EQ(plan.Calls(Proc::kHandleNew), 7);
  plan.FailAt(Proc::kHandleNew, 1, -1, -7);
  EXPECT_EQ(Failures(plan, Proc::kHandleNew, 3), (std::vector<bool>{true, true, true}));
  plan.Restore(Proc::kHandleNew);
  EXPECT_EQ(Failures(plan, Proc::kHandleNew, 2), (std::vector<bool>{false, false}));
}

// The schedule keeps its own position: after ResetCalls sets Calls to 0, the third call since
// FailAt still fails, and its answer is the value -1.
TEST(FaultPlan, ScheduleSurvivesAResetOfTheCounts) {
  FaultPlan plan;
  plan.FailAt(Proc::kRecordAdd, 3, 1, -1);
  EXPECT_FALSE(plan.Count(Proc::kRecordAdd));
  plan.ResetCalls();
  EXPECT_EQ(plan.Calls(Proc::kRecordAdd), 0);
  EXPECT_FALSE(plan.Count(Proc::kRecordAdd));
  EXPECT_EQ(plan.Count(Proc::kRecordAdd), -1);
}

using HostFaults = ScriptedHostTest;

// CancelAt(3) makes Abort answer 1 from its third call on. CancelAt(2, false) makes it answer 1 on
// the second call only. AbortCalls adds up both selectors: 5 + 4 = 9.
TEST_F(HostFaults, ScriptedCancelAnswersFromItsCallOn) {
  host_.BeginRun();
  std::vector<int> answers;
  host_.CancelAt(3);
  During(3, [&](Scripted::HostSide& side) {
    for (int i = 0; i < 5; ++i) answers.push_back(side.Abort());
  });
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 1, 1, 1}));
  answers.clear();
  host_.CancelAt(2, false);
  During(4, [&](Scripted::HostSide& side) {
    for (int i = 0; i < 4; ++i) answers.push_back(side.Abort());
  });
  EXPECT_EQ(answers, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(host_.AbortCalls(), 9);
}

// By default, selector 4 answering 1 stops the run before the finish selector. With stopOnFailure
// off, selector 5 is still called.
TEST_F(HostFaults, RunStopsAtAFailingSelectorLikeAHost) {
  Scripted::SetScript([](int16_t selector, uint8_t*, int16_t* result) {
    if (selector == 4) *result = 1;
  });
  Standin::RunReport report = host_.Run({.continues = 3});
  EXPECT_TRUE(report.called[3]);
  EXPECT_TRUE(report.called[4]);
  EXPECT_EQ(report.results[4], 1);
  EXPECT_FALSE(report.called[5]);
  report = host_.Run({.continues = 2, .stopOnFailure = false});
  EXPECT_TRUE(report.called[5]);
}

}  // namespace
