// The module's memory set-up as the host sees it: the buffer suite asked for
// once per run and never left holding buffers, the scratch volumes read once
// with every handle given back, a huge volume count met safely. Broken volume
// handles and a host without the buffer suite are rows of the fault table.
#include <string>
#include <vector>

#include "standin/fourcc.h"
#include "tests/e2e/e2e_support.h"

namespace {

using E2E::ModuleTest;
using Standin::FourCC;
using Standin::Proc;

constexpr uint32_t kSignature = FourCC("9ZKT");

class HostMemory : public ModuleTest {
 protected:
  void ExpectGoodRun() {
    Standin::RunReport report = host_->Run();
    for (int selector :
         {Standin::kParameters, Standin::kPrepare, Standin::kStart, Standin::kFinish}) {
      EXPECT_EQ(report.results[static_cast<size_t>(selector)], 0) << "selector " << selector;
    }
    EXPECT_EQ(host_->Records(E2E::kRecordType).size(), 1U);
    EXPECT_TRUE(TakeAlerts().empty());
    ExpectClean(*host_);
  }

  // Property reads of a run: 'UIBR' and 'LGTB' at creation, 'zScW' at start,
  // and what the memory set-up reads.
  int32_t MemoryPropertyReads() const { return host_->Calls(Proc::kPropertyGet) - 3; }

  std::unique_ptr<Standin::Host> host_;
};

// Rows of scratch volumes, each over two runs: the volumes are read in the
// first, the buffer suite is taken in each, and no buffer is left.
TEST_F(HostMemory, ReadsTheVolumesOnceAndTakesTheBufferSuiteOncePerRun) {
  const struct {
    std::vector<std::string> volumes;
    intptr_t count;  // the volume count the host claims; -1: the true one
    int32_t reads;   // the count, then each path, at most 64
  } rows[] = {{{}, -1, 1},
              {{"C:\\Temp", "D:\\Scratch space"}, -1, 3},
              {{"C:\\Temp"}, intptr_t{1} << 40, 1 + 64}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.volumes.size());
    host_ = MakeHost(E2E::PageDocument(E2E::PhotoPage(300, 240, 5.0)));
    host_->Properties().SetScratchVolumes(row.volumes);
    if (row.count >= 0) host_->Properties().Set(kSignature, FourCC("nusv"), 0, {row.count, {}});
    ExpectGoodRun();
    EXPECT_EQ(MemoryPropertyReads(), row.reads);
    ExpectGoodRun();
    const Standin::SuiteUse use =
        host_->Suites().Use(Standin::kBufferSuiteName, Standin::kBufferSuiteVersion);
    EXPECT_EQ(use.acquired, 2);
    EXPECT_EQ(use.released, 0);  // held outside the suite cache, never released
    EXPECT_EQ(host_->SuiteBuffers().Outstanding(), 0);
  }
}

}  // namespace
