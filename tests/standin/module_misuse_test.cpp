// What a module does with the host's handles, records, descriptor tokens and
// properties, as rows: a script run inside start (or another selector) and
// every problem the host must note by the end of the run, in order, each
// named by a piece of its text. A clean row expects none.
#include <gtest/gtest.h>

#include <cstring>

#include "standin/fourcc.h"
#include "tests/standin/host_fixture.h"

namespace {

using Scripted::HostSide;
using Standin::FourCC;
using Standin::Proc;

constexpr uint32_t kType = FourCC("fRNG");
constexpr uint32_t kSignature = FourCC("9ZKT");

struct MisuseRow {
  const char* what;
  std::function<void(Standin::Host&)> setUp;
  std::function<void(HostSide&)> script;
  std::vector<std::string> problems;
  std::vector<std::vector<uint8_t>> records = {};  // the 'fRNG' records at the end
  int16_t selector = 3;
};

using ModuleMisuse = ScriptedHostTest;

TEST_F(ModuleMisuse, EachMisuseIsNotedAndCleanUseIsNot) {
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
         EXPECT_NE(side.SetHandleSize(handle, 100), 0);
         EXPECT_EQ(side.HandleSize(handle), 8);
         side.Unlock(handle);
         side.DisposeHandle(handle);
       },
       {}},
      {"a leak, noted once",
       none,
       [](HostSide& side) { side.NewHandle(18); },
       {"leaked handle #1 of 18 bytes"}},
      {"a second disposal",
       none,
       [](HostSide& side) {
         void* handle = side.NewHandle(4);
         side.DisposeHandle(handle);
         side.DisposeHandle(handle);
       },
       {"dispose handle of a disposed handle"}},
      {"foreign and dead handles, answered neutrally",
       none,
       [](HostSide& side) {
         int local = 0;
         EXPECT_EQ(side.Lock(&local), nullptr);
         EXPECT_EQ(side.HandleSize(&local), 0);
         void* handle = side.NewHandle(4);
         side.DisposeHandle(handle);
         EXPECT_EQ(side.Lock(handle), nullptr);
         EXPECT_NE(side.AddRecord(kType, handle), 0);
       },
       {"lock handle of a handle the host never gave out", "handle size of a handle the host",
        "lock handle of a disposed handle", "add record of a disposed handle"}},
      {"a stored record's handle disposed",
       [](Standin::Host& h) {
         h.Doc().Store().Add(kType, {1, 2, 3});
       },
       [](HostSide& side) {
         void* handle = side.GetRecord(kType, 1);
         ASSERT_NE(handle, nullptr);
         EXPECT_EQ(side.GetRecord(kType, 1), handle);  // the same handle each time
         EXPECT_EQ(side.Lock(handle)[2], 3);
         side.Unlock(handle);
         side.DisposeHandle(handle);  // not the module's to dispose
       },
       {"of a handle the host keeps"},
       {{1, 2, 3}}},
      {"an added record is a copy the caller still owns",
       none,
       [](HostSide& side) {
         void* handle = side.NewHandle(3);
         uint8_t* bytes = side.Lock(handle);
         bytes[0] = 1;
         bytes[1] = 2;
         bytes[2] = 3;
         EXPECT_EQ(side.AddRecord(kType, handle), 0);
         bytes[0] = 99;  // after the add: the stored copy must not see it
         side.Unlock(handle);
         side.DisposeHandle(handle);
       },
       {},
       {{1, 2, 3}}},
      {"record lists are one-based per type and deletion shifts",
       none,
       [](HostSide& side) {
         side.Publish(kType, {1});
         side.Publish(kType, {2});
         side.Publish(kType, {3});
         side.Publish(FourCC("othr"), {7});
         EXPECT_EQ(side.CountRecords(kType), 3);
         EXPECT_EQ(side.CountRecords(FourCC("none")), 0);
         EXPECT_EQ(side.GetRecord(kType, 0), nullptr);
         EXPECT_EQ(side.GetRecord(kType, 4), nullptr);
         EXPECT_EQ(side.Lock(side.GetRecord(kType, 1))[0], 1);
         side.DeleteRecord(kType, 2);
         EXPECT_EQ(side.CountRecords(kType), 2);
         EXPECT_EQ(side.Lock(side.GetRecord(kType, 2))[0], 3);
       },
       {},
       {{1}, {3}}},
      {"deleting what is not there",
       none,
       [](HostSide& side) { side.DeleteRecord(kType, 1); },
       {"does not exist"}},
      {"a deleted record's handle",
       [](Standin::Host& h) { h.Doc().Store().Add(kType, {5}); },
       [](HostSide& side) {
         void* handle = side.GetRecord(kType, 1);
         side.DeleteRecord(kType, 1);
         EXPECT_EQ(side.Lock(handle), nullptr);
       },
       {"lock handle of a disposed handle"}},
      {"descriptor tokens misused",
       none,
       [](HostSide& side) {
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
      // A failing put stores nothing and a failing close spends the token.
      {"failing descriptor puts and close",
       [](Standin::Host& h) {
         h.Faults().FailAt(Proc::kDescriptorPutFloat, 1, 1, -20);
         h.Faults().FailAt(Proc::kDescriptorClose, 1, 1, -34);
       },
       [](HostSide& side) {
         void* token = side.OpenWrite();
         EXPECT_EQ(side.PutFloat(token, FourCC("angl"), 1.0), -20);
         void* handle = nullptr;
         EXPECT_EQ(side.CloseWrite(token, &handle), -34);
         EXPECT_EQ(handle, nullptr);
       },
       {},
       {},
       5},
      // Scratch volumes come as wide text in handles the module owns.
      {"a scratch volume path never released",
       [](Standin::Host& h) {
         h.Properties().SetScratchVolumes({"/tmp/a", "D:/\xC3\xA9"});
       },
       [](HostSide& side) {
         intptr_t count = 0;
         void* handle = nullptr;
         ASSERT_EQ(side.GetProperty(kSignature, FourCC("nusv"), 0, &count, &handle), 0);
         EXPECT_EQ(count, 2);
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
  for (const MisuseRow& row : rows) {
    SCOPED_TRACE(row.what);
    Standin::Host host(*module_, Standin::Document(64, 48, 3));
    row.setUp(host);
    host.BeginRun();
    During(host, row.selector, row.script);
    host.CheckRunEnd();
    host.CheckRunEnd();  // a problem is noted once
    const std::vector<std::string>& problems = host.Problems().All();
    ASSERT_EQ(problems.size(), row.problems.size()) << host.Problems().Text();
    for (size_t i = 0; i < problems.size(); ++i) {
      EXPECT_NE(problems[i].find(row.problems[i]), std::string::npos) << problems[i];
    }
    EXPECT_EQ(host.Records(kType), row.records);
  }
}

}  // namespace
