// Whole runs through ENTRYPOINT1 against the analysis chain run in memory on
// the same frame: the record and the descriptor must hold exactly what the
// chain leaves, the angle to the last bit.
#include <cstring>

#include "module/analysis/driver.h"
#include "standin/fourcc.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/bits.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_frame.h"

namespace {

using Standin::FourCC;

// The chain over the whole page, laid out as the host delivers it: the record
// it leaves, as the module would publish it.
std::array<int16_t, 9> RunChain(const Synth::Page& page, Project::AnalysisResult& result) {
  AnalysisTest::TestFrame frame(page);
  AnalysisTest::RecordingHost host;
  Project::RunAnalysis(frame.View(), host, result);
  if (host.Records().size() != 1) return {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  const AnalysisTest::RecordWrite& write = host.Records()[0];
  if (write.empty)
    return E2E::FailureRecord(static_cast<int16_t>(page.height), static_cast<int16_t>(page.width));
  std::array<int16_t, 9> record{};
  for (size_t i = 0; i < 4; ++i) {
    record[2 * i] = write.corners.corner[i].v;
    record[2 * i + 1] = write.corners.corner[i].h;
  }
  record[8] = write.confidence;
  return record;
}

using TestSupport::Bits;

using AnalysisChain = E2E::ModuleTest;

TEST_F(AnalysisChain, ModuleAnswersExactlyWhatTheChainComputes) {
  std::vector<Synth::PageRecipe> pages = {
      E2E::PhotoPage(900, 700, 11.0, 3), E2E::PhotoPage(700, 900, -23.5, 4),
      E2E::BlankPage(600, 400, 5),       E2E::PhotoPage(1200, 800, 0.0, 6),
      E2E::PhotoPage(500, 500, 35.0, 7),
  };
  pages[1].color = false;
  pages[3].alpha = true;
  pages[4].lidShadow = true;
  Synth::PageRecipe edge = E2E::PhotoPage(800, 600, 2.0, 8);
  edge.photo->centerX = 180;  // the photo runs off the left side
  pages.push_back(edge);

  // Both sides keep their result from page to page, as a loaded module does.
  Project::AnalysisResult chain;
  auto host = MakeHost(Standin::Document(1, 1, 1));
  for (size_t i = 0; i < pages.size(); ++i) {
    Synth::Page page = Synth::GeneratePage(pages[i]);
    const std::array<int16_t, 9> record = RunChain(page, chain);

    host->Doc() = E2E::PageDocument(pages[i]);
    Standin::RunReport report = host->Run();
    ASSERT_EQ(report.results, (std::array<int16_t, 6>{})) << "page " << i;
    EXPECT_EQ(E2E::RecordValues(*host), (std::vector<std::array<int16_t, 9>>{record}))
        << "page " << i;
    ASSERT_TRUE(host->LastDescriptor()) << "page " << i;
    const Standin::Descriptor& descriptor = *host->LastDescriptor();
    EXPECT_EQ(Bits(*descriptor.Float(FourCC("angl"))), Bits(chain.angle)) << "page " << i;
    EXPECT_EQ(descriptor.Integer(FourCC("conf")), chain.confidence) << "page " << i;
    const uint32_t keys[] = {FourCC("pt1v"), FourCC("pt1h"), FourCC("pt2v"), FourCC("pt2h"),
                             FourCC("pt3v"), FourCC("pt3h"), FourCC("pt4v"), FourCC("pt4h")};
    for (size_t k = 0; k < 8; ++k) {
      const Project::Point& corner = chain.corners.corner[k / 2];
      EXPECT_EQ(descriptor.Integer(keys[k]), k % 2 == 0 ? corner.v : corner.h)
          << "page " << i << " corner value " << k;
    }
    ExpectClean(*host);
  }
}

}  // namespace
