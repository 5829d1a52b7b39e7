// The platform seam and the trace: alert log lines, the trace file's safety,
// the physical-memory override, and the operating-system throw routines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "module/core/debug_trace.h"
#include "module/core/main_thread.h"
#include "module/core/os_throw.h"
#include "module/core/process.h"
#include "module/core/system_error.h"
#include "module/platform/alert_log.h"
#include "module/platform/platform.h"
#include "tests/support/test_environment.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace Platform = Vireo::Platform;

// Tests of the platform layer and the debug trace. Alerts are logged one tab-separated line each,
// with control characters escaped. The physical-memory figure can be overridden by an environment
// variable and, above that, by a call. The trace file is appended to or started afresh on request,
// and on POSIX it refuses symbolic links and pipes. The OSThrow routines raise CSystemError with
// the given number only on failure. Traced throws and DebugTrace write to the file named by
// TraceFilePath, and traces from other threads wait until CProcess::HandlePendingEvents runs on
// the thread set by SetMainThreadId. ReadFile reads a whole file as bytes for these comparisons.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AlertLogTest, EveryAlertStaysOnOneLine) {
  // Newlines, carriage returns and tabs become backslash escapes and a backslash is doubled, so a
  // field can never break the tab-separated line.
  EXPECT_EQ(Platform::EscapeAlertField("a\nb\r\tc\\d"), "a\\nb\\r\\tc\\\\d");
  // While it lives, AlertCapture collects the lines that the alert calls log.
  FringeTest::AlertCapture alerts;
  Platform::ShowErrorAlert(nullptr, "Error", "Task.\n\nReason.");
  Platform::BeepExclamation();
  // An alert line is ALERT, the title and the escaped message, joined by tabs; a beep is the word
  // alone.
  const std::vector<std::string> expected = {"ALERT\tError\tTask.\\n\\nReason.", "BEEP"};
  EXPECT_EQ(alerts.Lines(), expected);
}

TEST(PhysicalMemoryTest, OverridesTakeThePlaceOfTheMachine) {
  EXPECT_GT(Platform::TotalPhysicalMemory(), 0u);
  // A decimal byte count in this variable replaces the machine's figure.
  FringeTest::SetEnvironment("FRINGE_PHYSICAL_MEMORY", "17179869184");
  EXPECT_EQ(Platform::TotalPhysicalMemory(), 17179869184u);
  // An override set by this call wins over the environment value.
  Platform::SetPhysicalMemoryOverride(1024);
  EXPECT_EQ(Platform::TotalPhysicalMemory(), 1024u);
  Platform::SetPhysicalMemoryOverride(0);
  FringeTest::SetEnvironment("FRINGE_PHYSICAL_MEMORY", "lots");
  EXPECT_NE(Platform::TotalPhysicalMemory(), 0u) << "a malformed figure is ignored";
  // The variable is cleared so that later tests see the machine's own figure.
  FringeTest::ClearEnvironment("FRINGE_PHYSICAL_MEMORY");
}

TEST(TraceFileTest, LinesAppendAndTheFirstStartsAfresh) {
  FringeTest::ScratchFolder folder;
  const std::string path = (folder.Path() / "trace.txt").string();
  // Appending with the false flag creates the file when it is absent.
  ASSERT_TRUE(Platform::AppendTraceLine(path, "old\n", false));
  // The true flag starts the file afresh, so "old" is dropped.
  ASSERT_TRUE(Platform::AppendTraceLine(path, "one\n", true));
  ASSERT_TRUE(Platform::AppendTraceLine(path, "two\n", false));
  EXPECT_EQ(ReadFile(path), "one\ntwo\n");
}

#if !defined(_WIN32)
TEST(TraceFileTest, APlantedLinkIsNeverFollowed) {
  FringeTest::ScratchFolder folder;
  const std::filesystem::path target = folder.Path() / "victim.txt";
  const std::filesystem::path trace = folder.Path() / "trace.txt";
  { std::ofstream(target) << "precious\n"; }
  // The trace path is now a symbolic link to another file.
  std::filesystem::create_symlink(target, trace);

  // Appending refuses the link and answers false, so nothing is written through to the target.
  EXPECT_FALSE(Platform::AppendTraceLine(trace.string(), "appended\n", false));
  EXPECT_EQ(ReadFile(target), "precious\n");
  // Starting afresh removes the link itself, never its target.
  EXPECT_TRUE(Platform::AppendTraceLine(trace.string(), "fresh\n", true));
  EXPECT_EQ(ReadFile(target), "precious\n");
  EXPECT_FALSE(std::filesystem::is_symlink(trace));
  EXPECT_EQ(ReadFile(trace), "fresh\n");
  struct stat info {};
  ASSERT_EQ(stat(trace.c_str(), &info), 0);
  // The recreated file can be read and written by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(TraceFileTest, APlantedPipeNeitherBlocksNorReceives) {
  FringeTest::ScratchFolder folder;
  const std::filesystem::path pipe = folder.Path() / "trace.txt";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A FIFO with no reader would block a plain open for writing; the call must answer false at
  // once, or the test hangs.
  EXPECT_FALSE(Platform::AppendTraceLine(pipe.string(), "line\n", false));
}
#endif

TEST(OSThrowTest, EachRoutineThrowsTheRightNumberOnlyWhenItShould) {
  // Gives the number of the CSystemError that the call throws, or 0xFFFFFFFF when it throws
  // nothing.
  auto numberOf = [](auto&& call) -> uint32_t {
    try {
      call();
    } catch (const Vireo::CSystemError& error) {
      return error.Number();
    }
    return 0xFFFFFFFF;
  };
  constexpr uint32_t kNone = 0xFFFFFFFF;
  // OSThrow throws only for a nonzero number, OSThrowFalse only when its condition is false, and
  // OSThrowZero only when its value is zero.
  EXPECT_EQ(numberOf([] { Vireo::OSThrow(0); }), kNone);
  EXPECT_EQ(numberOf([] { Vireo::OSThrow(5); }), 5u);
  EXPECT_EQ(numberOf([] { Vireo::OSThrowFalse(true, 6); }), kNone);
  EXPECT_EQ(numberOf([] { Vireo::OSThrowFalse(false, 6); }), 6u);
  EXPECT_EQ(numberOf([] { Vireo::OSThrowZero(1, 7); }), kNone);
  EXPECT_EQ(numberOf([] { Vireo::OSThrowZero(0, 7); }), 7u);
  // OSThrowNull takes no number and throws 14 for a null pointer.
  EXPECT_EQ(numberOf([] { Vireo::OSThrowNull(nullptr); }), 14u);
  int any = 0;
  EXPECT_EQ(numberOf([&] { Vireo::OSThrowNull(&any); }), kNone);
}

TEST(OSThrowTest, TracedRoutinesWriteTheirLineOnTheMainThread) {
  // Trace lines go straight to the file only on the main thread, so this thread is made the main
  // one.
  Vireo::SetMainThreadId(Platform::CurrentThreadId());
  const std::string trace = Platform::TraceFilePath(Vireo::kDebugTracePath);
  // The trace file outlives test processes: file names of this run's own.
  const std::string here = "here" + std::to_string(std::random_device{}()) + ".cpp";
  const std::string there = "there" + std::to_string(std::random_device{}()) + ".cpp";
  EXPECT_THROW(Vireo::OSThrow(5, here.c_str(), 41), Vireo::CSystemError);
  const std::string text = ReadFile(trace);
  // The expected line is "Exception thrown:", the quoted source and a period, then the file and
  // line separated by commas.
  EXPECT_NE(text.find("Exception thrown: \"CSystemError from OSThrow\".," + here + ",41\n"),
            std::string::npos)
      << text;
  EXPECT_THROW(Vireo::OSThrowNull(nullptr, there.c_str(), 7), Vireo::CSystemError);
  EXPECT_NE(
      ReadFile(trace).find("Exception thrown: \"CSystemError from OSThrowNull\".," + there + ",7"),
      std::string::npos);
}

TEST(OSThrowTest, ATraceWithTheThrowFlagRaisesADebugError) {
  Vireo::SetMainThreadId(Platform::CurrentThreadId());
  // A true last argument makes DebugTrace raise CDebugError.
  EXPECT_THROW(Vireo::DebugTrace("Broken", "x.cpp", 3, true), Vireo::CDebugError);
}

TEST(OSThrowTest, TracesFromOtherThreadsTravelToTheMainThread) {
  Vireo::SetMainThreadId(Platform::CurrentThreadId());
  const std::string trace = Platform::TraceFilePath(Vireo::kDebugTracePath);
  // CProcess provides HandlePendingEvents, which writes the traces that other threads queued.
  Vireo::CProcess process;
  // The trace file outlives test processes: a message of this run's own tells them apart.
  const std::string message = "From worker " + std::to_string(std::random_device{}());
  std::thread([&message] { Vireo::DebugTrace(message.c_str(), "worker.cpp", 99, false); }).join();
  // The worker has finished, yet its line is absent, because it was queued rather than written.
  EXPECT_EQ(ReadFile(trace).find(message + ",worker.cpp,99"), std::string::npos);
  process.HandlePendingEvents();
  // Handling pending events on the main thread wrote the line.
  EXPECT_NE(ReadFile(trace).find(message + ",worker.cpp,99"), std::string::npos);
}

}  // namespace
