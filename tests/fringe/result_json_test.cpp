// JSON results: exact numbers. (The worker protocol carries every result of
// the table of command-line cases, one and two jobs alike, every field and
// the prepared run of a refined page among them, and its rows hold names
// that are not UTF-8.)
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "app/fringe/result_json.h"
#include "app/fringe/worker_protocol.h"
#include "tests/support/bits.h"

namespace Tool {
namespace {

PageResult Sample(double angle) {
  PageResult r;
  r.file = "scans/a b.png";
  r.status = PageStatus::kFound;
  r.width = 1200;
  r.height = 900;
  r.gray = true;
  r.alpha = true;
  r.format = "tiff";
  r.answer = {true, {{{275, 270}, {870, 191}, {923, 592}, {328, 671}}}, angle, 255, 0.5};
  r.outlinePath = "out/a b.outline.png";
  r.photoPath = "out/a b.photo.tif";
  r.times = {1.5, 2.25, 3.0};
  return r;
}

TEST(ResultJson, AnglesReadBackToTheSameDouble) {
  for (double angle :
       {7.542214912280702, 0.1 + 0.2, -44.5, 1e-300, 4.9e-324, -0.0, std::nextafter(45.0, 0.0)}) {
    const PageResult r = Sample(angle);
    const PageResult back = ResultFromJson(nlohmann::json::parse(JsonLine(r)));
    EXPECT_EQ(TestSupport::Bits(back.answer.angle), TestSupport::Bits(angle)) << JsonLine(r);
    EXPECT_EQ(back.answer, r.answer);
  }
}

// The lines' fields are pinned by the reference files of the table of cases,
// all but the timings, which those leave out.
TEST(ResultJson, TimingsErrorsAndLinesThatAreNoResults) {
  const nlohmann::json found = nlohmann::json::parse(JsonLine(Sample(2.0)));
  for (const char* k : {"decode", "detect", "write"}) EXPECT_TRUE(found["times_ms"][k].is_number());

  const PageResult bad = ErrorResult("x.png", ErrorKind::kBadInput, "empty file");
  const PageResult back = ResultFromJson(nlohmann::json::parse(JsonLine(bad)));
  EXPECT_EQ(back.status, PageStatus::kError);
  EXPECT_EQ(back.errorKind, ErrorKind::kBadInput);
  EXPECT_EQ(back.error, "empty file");

  EXPECT_THROW(ResultFromJson(nlohmann::json::parse(R"({"file":"x","status":"maybe"})")),
               std::exception);
  EXPECT_THROW(ResultFromJson(nlohmann::json::parse(R"([1,2])")), std::exception);
  nlohmann::json fiveCorners = found;
  fiveCorners["corners"].push_back({1, 2});
  EXPECT_THROW(ResultFromJson(fiveCorners), std::exception);
}

TEST(WorkerProtocol, MalformedHexIsRefusedAndAFatalLineReadsBack) {
  EXPECT_THROW(HexDecode("abc"), std::exception);
  EXPECT_THROW(HexDecode("zz"), std::exception);
  EXPECT_EQ(ParseReplyLine(FatalLine("no module")).fatal, "no module");
}

}  // namespace
}  // namespace Tool
