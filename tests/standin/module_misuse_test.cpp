// What a module does with the host's handles, records, descriptor tokens,
// suites and properties, and what the host's faults answer it, as rows: a
// script run inside start (or another selector) and every problem the host
// must note by the end of the run, in order, each named by a piece of its
// text (a clean row expects none), the records left, and what else the host
// counted.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "standin/faults.h"
#include "standin/fourcc.h"
#include "tests/standin/scripted_module.h"

namespace {

using Scripted::HostSide;
using Standin::FourCC;
using Standin::kBufferSuiteName;
using Standin::Proc;

// Every row's records are of this type, and the loop compares the host's records of this type with
// the row's expected records.
constexpr uint32_t kType = FourCC("fRNG");
// Properties are looked up by signature as well as key; the properties row shows a different
// signature is refused even for a key that is set.
constexpr uint32_t kSignature = FourCC("9ZKT");

// Mirrors the host's buffer suite as four procedure pointers in this order, so reordering the
// fields would call the wrong procedure.
struct BufferSuite {
  void* (*make)(uint32_t*, uint32_t);
  void (*dispose)(void**);
  uint32_t (*size)(void*);
  uint32_t (*space)();
};

// Copies the first sizeof(BufferSuite) bytes of the suite into typed pointers instead of casting
// the raw suite pointer.
BufferSuite Unpack(const void* suite) {
  BufferSuite procs{};
  std::memcpy(&procs, suite, sizeof procs);
  return procs;
}

// Global so that the probe can be a captureless lambda, which converts to a plain function
// pointer; a capturing one would not.
int g_probeCalls = 0;

// One scripted misuse: what the host is set up with, what the module does, and what must follow
// from it.
struct MisuseRow {
  const char* what;
  std::function<void(Standin::Host&)> setUp;
  std::function<void(HostSide&)> script;
  // Each entry must be found within the host's problem at the same position, and the counts must
  // match.
  std::vector<std::string> problems;
  std::vector<std::vector<uint8_t>> records = {};  // the 'fRNG' records at the end
  // The selector the script runs inside; rows override it with 5, 2 or 1.
  int16_t selector = 3;
  std::function<void(Standin::Host&)> after = [](Standin::Host&) {};
};

using ModuleMisuse = ScriptedHostTest;

TEST_F(ModuleMisuse, EachMisuseIsNotedAndCleanUseIsNot) {
  // The setUp for rows that need nothing prepared before the run.
  const auto none = [](Standin::Host&) {};
  const std::vector<MisuseRow> rows = {
      {"clean handle use",
       none,
       [](HostSide& side) {
         void* handle = side.NewHandle(18);
         ASSERT_NE(handle, nullptr);
         EXPECT_EQ(side.HandleSize(handle), 18);
         uint8_t* bytes = side.Lock(handle);
         ASSERT_NE(bytes, nullptr);
         // Index 17 is the last byte of 18; it must survive the later growth to 40 bytes.
         bytes[17] = 9;
         side.Unlock(handle);
         EXPECT_EQ(side.SetHandleSize(handle, 40), 0);
         EXPECT_EQ(side.HandleSize(handle), 40);
         EXPECT_EQ(side.Lock(handle)[17], 9);
         side.Unlock(handle);
         side.DisposeHandle(handle);
         side.ReleaseHandle(side.NewHandle(0));  // the second dispose procedure ends a life too
         // A locked handle cannot be resized.
         handle = side.NewHandle(8);
         side.Lock(handle);
         // The resize is refused with a nonzero answer and the size stays 8.
         EXPECT_NE(side.SetHandleSize(handle, 100), 0);
         EXPECT_EQ(side.HandleSize(handle), 8);
         side.Unlock(handle);
         side.DisposeHandle(handle);
       },
       {}},
      {"a leak, noted once",
       none,
       [](HostSide& side) { side.NewHandle(18); },
       {"leaked handle #1 of 18 bytes"},
       {},
       3,
       [](Standin::Host& h) {
         // The loop has already checked the run end, so checking again must not note the leak a
         // second time.
         h.CheckRunEnd();
         EXPECT_EQ(h.Problems().All().size(), 1u) << h.Problems().Text();
       }},
      {"a second disposal",
       none,
       [](HostSide& side) {
         void* handle = side.NewHandle(4);
         side.DisposeHandle(handle);
         // Only the second disposal is a problem, and it is noted by its kind and the handle's
         // state.
         side.DisposeHandle(handle);
       },
       {"dispose handle of a disposed handle"}},
      {"foreign and dead handles, answered neutrally",
       none,
       [](HostSide& side) {
         // The address of a local was never handed out; the host answers null and 0 instead of
         // touching it, but notes each call.
         int local = 0;
         EXPECT_EQ(side.Lock(&local), nullptr);
         EXPECT_EQ(side.HandleSize(&local), 0);
         void* handle = side.NewHandle(4);
         side.DisposeHandle(handle);
         EXPECT_EQ(side.Lock(handle), nullptr);
         // Four problems are expected, in the order of these calls.
         EXPECT_NE(side.AddRecord(kType, handle), 0);
       },
       {"lock handle of a handle the host never gave out", "handle size of a handle the host",
        "lock handle of a disposed handle", "add record of a disposed handle"}},
      {"a stored record's handle disposed",
       [](Standin::Host& h) {
         // Stored before the run, so the module finds it at index 1.
         h.Doc().Store().Add(kType, {1, 2, 3});
       },
       [](HostSide& side) {
         void* handle = side.GetRecord(kType, 1);
         ASSERT_NE(handle, nullptr);
         EXPECT_EQ(side.GetRecord(kType, 1), handle);  // the same handle each time
         EXPECT_EQ(side.Lock(handle)[2], 3);
         side.Unlock(handle);
         // The disposal is noted, yet the record stays {1, 2, 3}, as the row's records expect.
         side.DisposeHandle(handle);  // not the module's to dispose
       },
       {"of a handle the host keeps"},
       {{1, 2, 3}}},
      {"deleting what is not there",
       none,
       [](HostSide& side) { side.DeleteRecord(kType, 1); },
       {"does not exist"}},
      {"a deleted record's handle",
       [](Standin::Host& h) { h.Doc().Store().Add(kType, {5}); },
       [](HostSide& side) {
         // Deleting the record ends the life of the handle already given out, so the later lock
         // answers null.
         void* handle = side.GetRecord(kType, 1);
         side.DeleteRecord(kType, 1);
         EXPECT_EQ(side.Lock(handle), nullptr);
       },
       {"lock handle of a disposed handle"}},
      {"descriptor tokens misused",
       none,
       [](HostSide& side) {
         // The close hands the module a descriptor handle to dispose; afterwards the token is
         // spent, so the put and the second close are refused, and the unclosed second token is
         // noted at the run end.
         void* token = side.OpenWrite();
         void* handle = nullptr;
         EXPECT_EQ(side.CloseWrite(token, &handle), 0);
         side.DisposeHandle(handle);
         EXPECT_NE(side.PutInteger(token, FourCC("conf"), 1), 0);
         EXPECT_NE(side.CloseWrite(token, &handle), 0);
         side.OpenWrite();  // never closed
       },
       {"put integer on a descriptor token that is not open",
        "close of a descriptor token that is not open", "opened and never closed"},
       {},
       5},
      // A failing close spends the token. (A failing put is a fault-table row.)
      {"a failing descriptor close",
       [](Standin::Host& h) { h.Faults().FailAt(Proc::kDescriptorClose, 1, 1, -34); },
       [](HostSide& side) {
         // The scripted fault makes this close answer -34; the row expects no problems and no
         // descriptor handle.
         void* token = side.OpenWrite();
         void* handle = nullptr;
         EXPECT_EQ(side.CloseWrite(token, &handle), -34);
         EXPECT_EQ(handle, nullptr);
       },
       {},
       {},
       5},
      // The host's buffer suite hands out blocks within its space and counts them.
      {"a buffer suite block never disposed",
       [](Standin::Host& h) { h.suiteBufferSpace = 1000; },
       [](HostSide& side) {
         const void* suite = nullptr;
         ASSERT_EQ(side.AcquireSuite(kBufferSuiteName, 1, &suite), 0);
         BufferSuite procs = Unpack(suite);
         // With 1000 bytes of space, asking for 600 with a minimum of 100 gets the full 600 and
         // leaves 400.
         uint32_t size = 600;
         void* first = procs.make(&size, 100);
         ASSERT_NE(first, nullptr);
         EXPECT_EQ(size, 600u);
         EXPECT_EQ(procs.size(first), 600u);
         EXPECT_EQ(procs.space(), 400u);
         size = 600;
         // 400 bytes are left, and the second block comes back at its minimum of 300 rather than
         // the 600 asked for.
         void* second = procs.make(&size, 300);  // only the minimum fits
         ASSERT_NE(second, nullptr);
         EXPECT_EQ(size, 300u);
         size = 600;
         // Only 100 bytes remain, below the minimum of 200, so the request is refused and counted
         // as refused.
         EXPECT_EQ(procs.make(&size, 200), nullptr);
         // Dispose nulls the caller's pointer; the second block is never disposed, which is the
         // one problem noted.
         procs.dispose(&first);
         EXPECT_EQ(first, nullptr);
       },
       {"1 buffer suite block(s) never disposed"},
       {},
       2,
       [](Standin::Host& h) {
         // Two blocks were made, one was disposed and one request was refused.
         EXPECT_EQ(h.SuiteBuffers().made, 2);
         EXPECT_EQ(h.SuiteBuffers().disposed, 1);
         EXPECT_EQ(h.SuiteBuffers().refused, 1);
       }},
      // A suite the host does not have is refused; one offered is handed out
      // after the refusal the host scripted.
      {"a suite released that was never acquired",
       [](Standin::Host& h) {
         // The probe goes through a void* because a function pointer does not convert implicitly
         // to an object pointer.
         void (*probe)() = [] { ++g_probeCalls; };
         void* address = nullptr;
         std::memcpy(&address, &probe, sizeof address);
         // The offered suite is two pointers, with the probe second, so the script reads it at
         // offset 8.
         h.Suites().Offer("HS KeyString Suite", 1, {nullptr, address});
         h.Suites().RefuseAt("HS KeyString Suite", 1, 1);
       },
       [](HostSide& side) {
         // The suite pointer starts non-null so the check below shows that a refusal writes null.
         const void* suite = &side;
         EXPECT_NE(side.AcquireSuite("No Such Suite", 1, &suite), 0);
         EXPECT_EQ(suite, nullptr);
         EXPECT_NE(side.AcquireSuite("HS KeyString Suite", 1, &suite), 0);  // refused once
         ASSERT_EQ(side.AcquireSuite("HS KeyString Suite", 1, &suite), 0);
         void (*second)() = nullptr;
         std::memcpy(&second, static_cast<const uint8_t*>(suite) + 8, sizeof second);
         second();
         EXPECT_EQ(side.ReleaseSuite("HS KeyString Suite", 1), 0);
         // Releasing a suite that was never acquired is refused; this is the single problem the
         // row expects.
         EXPECT_NE(side.ReleaseSuite("No Such Suite", 1), 0);
       },
       {"\"No Such Suite\" 1, which was never acquired"},
       {},
       2,
       [](Standin::Host& h) {
         EXPECT_EQ(g_probeCalls, 1);
         const Standin::SuiteUse use = h.Suites().Use("HS KeyString Suite", 1);
         // The KeyString suite was acquired once after one refusal and released once.
         EXPECT_EQ(std::tuple(use.acquired, use.refused, use.released), std::tuple(1, 1, 1));
         EXPECT_EQ(h.Suites().Requests().size(), 3u);
       }},
      {"a removed buffer suite procedure is a null entry",
       [](Standin::Host& h) { h.Faults().Remove(Proc::kSuiteBufferDispose); },
       [](HostSide& side) {
         const void* suite = nullptr;
         ASSERT_EQ(side.AcquireSuite(kBufferSuiteName, 1, &suite), 0);
         EXPECT_NE(Unpack(suite).make, nullptr);
         // Removing the dispose procedure leaves a null entry in its slot while the other entries
         // stay filled.
         EXPECT_EQ(Unpack(suite).dispose, nullptr);
       },
       {},
       {},
       2},
      {"simple properties, unknown keys and a write",
       [](Standin::Host& h) {
         // A simple value of 3 with no complex handle.
         h.Properties().Set(kSignature, FourCC("UIBR"), 0, {3, std::nullopt});
       },
       [](HostSide& side) {
         intptr_t value = -1;
         void* handle = nullptr;
         EXPECT_EQ(side.GetProperty(kSignature, FourCC("UIBR"), 0, &value, &handle), 0);
         EXPECT_EQ(value, 3);
         EXPECT_EQ(handle, nullptr);
         // A known but unset key succeeds with 0, overwriting the previous 3; an unknown key or a
         // foreign signature is refused.
         EXPECT_EQ(side.GetProperty(kSignature, FourCC("LGTB"), 0, &value, &handle), 0);
         EXPECT_EQ(value, 0);
         EXPECT_NE(side.GetProperty(kSignature, FourCC("what"), 0, &value, &handle), 0);
         EXPECT_NE(side.GetProperty(FourCC("else"), FourCC("UIBR"), 0, &value, &handle), 0);
         // The write is recorded and can be read back within the same run.
         EXPECT_EQ(side.SetProperty(kSignature, FourCC("wtch"), 0, 1), 0);
         EXPECT_EQ(side.GetProperty(kSignature, FourCC("wtch"), 0, &value, &handle), 0);
         EXPECT_EQ(value, 1);
       },
       {},
       {},
       1,
       [](Standin::Host& h) {
         // Only the module's write is counted, not the value the setUp stored.
         ASSERT_EQ(h.Properties().Writes().size(), 1u);
         EXPECT_EQ(h.Properties().Writes()[0].key, FourCC("wtch"));
       }},
      // Scratch volumes come as wide text in handles the module owns.
      {"a scratch volume path never released",
       [](Standin::Host& h) {
         // The second path is UTF-8 text and comes back to the module as wide text, as the
         // script's comparison expects.
         h.Properties().SetScratchVolumes({"/tmp/a", "D:/\xC3\xA9"});
       },
       [](HostSide& side) {
         intptr_t count = 0;
         void* handle = nullptr;
         ASSERT_EQ(side.GetProperty(kSignature, FourCC("nusv"), 0, &count, &handle), 0);
         EXPECT_EQ(count, 2);
         // Index 1 is the second path: 4 wide characters and a terminator, which gives the size 5
         // * sizeof(wchar_t).
         ASSERT_EQ(side.GetProperty(kSignature, FourCC("svlp"), 1, &count, &handle), 0);
         ASSERT_NE(handle, nullptr);
         ASSERT_EQ(side.HandleSize(handle), static_cast<int32_t>(5 * sizeof(wchar_t)));
         std::wstring text(4, L'\0');
         std::memcpy(text.data(), side.Lock(handle), 4 * sizeof(wchar_t));
         EXPECT_EQ(text, L"D:/\u00E9");
         side.Unlock(handle);
         side.DisposeHandle(handle);
         side.GetProperty(kSignature, FourCC("svlp"), 0, &count, &handle);  // never released
       },
       {"leaked handle #2 of " + std::to_string(7 * sizeof(wchar_t)) + " bytes, property 'svlp' 0"},
       {},
       2},
  };
  // Each row gets a fresh host and document, so problems, records and counts never carry over
  // between rows.
  for (const MisuseRow& row : rows) {
    SCOPED_TRACE(row.what);
    Standin::Host host(*module_, Standin::Document(64, 48, 3));
    // The setUp runs before BeginRun so that faults, properties and space shape the tables the run
    // hands out.
    row.setUp(host);
    host.BeginRun();
    During(host, row.selector, row.script);
    // Leaks, unclosed tokens and undisposed blocks are noted only here, at the run end.
    host.CheckRunEnd();
    const std::vector<std::string>& problems = host.Problems().All();
    // Asserting the count first keeps the indexing below in range; the messages are then matched
    // in order.
    ASSERT_EQ(problems.size(), row.problems.size()) << host.Problems().Text();
    for (size_t i = 0; i < problems.size(); ++i) {
      EXPECT_NE(problems[i].find(row.problems[i]), std::string::npos) << problems[i];
    }
    EXPECT_EQ(host.Records(kType), row.records);
    // Runs last, after the run end has been checked.
    row.after(host);
  }
}

}  // namespace
