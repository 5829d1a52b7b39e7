// The filter's job through ENTRYPOINT1: its memory claim, the 'fRNG' record it
// keeps with the document, the result descriptor, progress, and the corners in
// document coordinates.
#include <algorithm>
#include <cstring>

#include "standin/fourcc.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/bits.h"

namespace {

using E2E::FailureRecord;
using E2E::ModuleTest;
using E2E::RecordValues;
using Standin::FourCC;
using Standin::Proc;

using Filter = ModuleTest;

// Eighteen bytes is the size of nine int16 values, so RecordValues reads an old record as a whole
// one, and the mark shows which old record survived.
std::vector<uint8_t> OldRecord(uint8_t mark) {
  return std::vector<uint8_t>(18, mark);
}

using TestSupport::Bits;

// The claim in pixels, rows and columns, whatever share the host offered;
// prepare answers 0 and leaves no buffer space asked for.
TEST_F(Filter, ClaimsTwoBytesPerPlaneAndPixelPlusFivePerRowAndColumnAndSaturates) {
  const struct {
    int32_t width, height, channels, budget, claim;
  } rows[] = {{300, 240, 3, 0, 434700},        {300, 240, 3, 1, 434700},
              {300, 240, 3, 3 << 20, 434700},  {200, 100, 3, 3 << 20, 121500},
              {20000, 20000, 1, 0, 800200000}, {30000, 30000, 3, 0, 2147483647}};
  for (const auto& row : rows) {
    Standin::Document document(row.width, row.height, row.channels);
    document.maxSpace = row.budget;
    auto host = MakeHost(std::move(document));
    Standin::RunReport report = host->Run({.start = false, .continues = 0});
    EXPECT_EQ(report.results[Standin::kPrepare], 0);
    EXPECT_EQ(report.maxSpaceAfterPrepare, row.claim) << row.width << " x " << row.height;
    EXPECT_EQ(report.bufferSpaceAfterPrepare, 0);
    ExpectClean(*host);
  }
}

TEST_F(Filter, CompleteRunPublishesOneRecordAndTheTenKeysInOrder) {
  auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(800, 600, -6.0)));
  // Three old 'fRNG' records and one of another type are stored first, so the run must replace all
  // three with one and leave the other type alone.
  for (uint8_t mark : {1, 2, 3}) host->Doc().Store().Add(E2E::kRecordType, OldRecord(mark));
  host->Doc().Store().Add(FourCC("othr"), OldRecord(9));
  Standin::RunReport report = host->Run();
  EXPECT_EQ(report.results, (std::array<int16_t, 6>{}));
  auto records = RecordValues(*host);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0][8], 255);
  EXPECT_EQ(host->Records(FourCC("othr")).size(), 1u);  // other types untouched

  ASSERT_TRUE(host->LastDescriptor());
  const Standin::Descriptor& descriptor = *host->LastDescriptor();
  // The angle comes first, then the confidence, then v and h for each corner in the record's own
  // order, so the eight corner keys match record values 0 to 7 one for one.
  const std::vector<uint32_t> keys = {
      FourCC("angl"), FourCC("conf"), FourCC("pt1v"), FourCC("pt1h"), FourCC("pt2v"),
      FourCC("pt2h"), FourCC("pt3v"), FourCC("pt3h"), FourCC("pt4v"), FourCC("pt4h")};
  EXPECT_EQ(descriptor.Keys(), keys);
  EXPECT_EQ(descriptor.Integer(keys[1]), records[0][8]);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(descriptor.Integer(keys[2 + i]), records[0][i]) << i;
  EXPECT_NEAR(*descriptor.Float(keys[0]), -6.0, 0.5);
  EXPECT_EQ(host->DescriptorBlock().Get<int16_t>(4), 0);
  ExpectClean(*host);

  // A second run over the same document still leaves exactly one.
  host->Run();
  // The new record replaces the one the first run left, so the values read back unchanged.
  EXPECT_EQ(RecordValues(*host), records);
  ExpectClean(*host);
}

TEST_F(Filter, RecordSlotWhoseGetAnswersNullIsSkipped) {
  auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(400, 300, 3.0)));
  for (uint8_t mark : {1, 2, 3}) host->Doc().Store().Add(E2E::kRecordType, OldRecord(mark));
  host->Faults().FailAt(Proc::kRecordGet, 2);  // the walk runs 3, 2, 1: slot 2 answers null
  host->Run();
  auto records = host->Records(E2E::kRecordType);
  // Slots 3 and 1 are deleted and slot 2, whose get failed, is kept; it stays first and the new
  // record is added after it.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], OldRecord(2));
  EXPECT_EQ(RecordValues(*host)[1][8], 255);
  ExpectClean(*host);
}

TEST_F(Filter, EarlierDescriptorInTheBlockIsReleasedBeforeTheNewOneArrives) {
  auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(400, 300, 3.0)));
  // The run is driven selector by selector so that a descriptor handle can be placed in the block
  // after the run begins and before any selector sees it.
  host->BeginRun();
  Standin::Descriptor old;
  old.PutInteger(FourCC("conf"), 7);
  void* seeded = host->SeedDescriptorHandle(old);
  // Selectors 1 to 5 cover parameters through finish, each answering 0.
  for (int16_t selector : {1, 2, 3, 4, 5}) ASSERT_EQ(host->Call(selector), 0);
  host->CheckRunEnd();
  ExpectClean(*host);
  const Standin::HandleInfo* info = host->Handles().Find(seeded);
  EXPECT_FALSE(info->live);
  const auto& events = host->Events();
  auto disposal = std::find_if(events.begin(), events.end(), [&](const Standin::CallEvent& e) {
    return e.proc == Proc::kHandleDispose && e.handle == info->id;
  });
  auto close = std::find_if(events.begin(), events.end(), [](const Standin::CallEvent& e) {
    return e.proc == Proc::kDescriptorClose;
  });
  ASSERT_NE(disposal, events.end());
  ASSERT_NE(close, events.end());
  // The old handle is disposed of before the descriptor's close, so the block never holds two
  // descriptors at once.
  EXPECT_LT(disposal - events.begin(), close - events.begin());
  EXPECT_EQ(host->LastDescriptor()->Keys().size(), 10u);
}

TEST_F(Filter, ProgressCountsStepsAgainstAFixedTotal) {
  auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(1000, 800, 4.0)));
  host->Run();
  ASSERT_EQ(RecordValues(*host).size(), 1u);
  ASSERT_EQ(RecordValues(*host)[0][8], 255);  // the second half ran and succeeded
  const auto& progress = host->ProgressCalls();
  ASSERT_GT(progress.size(), 1000u);
  // The total comes from the first call, and every later call must repeat it while the step count
  // rises by one, so calls can never outrun the total.
  const int32_t total = progress[0].second;
  EXPECT_LE(static_cast<int32_t>(progress.size()), total);
  for (size_t i = 0; i < progress.size(); ++i) {
    ASSERT_EQ(progress[i], std::make_pair(static_cast<int32_t>(i + 1), total)) << i;
  }
  ExpectClean(*host);
}

TEST_F(Filter, FlatPageGivesTheWholePageAndKeepsThePreviousAngle) {
  auto host = MakeHost(E2E::PageDocument(E2E::BlankPage(500, 400)));
  host->Run();
  EXPECT_EQ(RecordValues(*host), (std::vector<std::array<int16_t, 9>>{FailureRecord(400, 500)}));
  ASSERT_TRUE(host->LastDescriptor());
  // Bits compares bit patterns, so a -0.0 here would fail even though it equals 0.0.
  EXPECT_EQ(Bits(*host->LastDescriptor()->Float(FourCC("angl"))), Bits(0.0));  // fresh module
  EXPECT_EQ(host->LastDescriptor()->Integer(FourCC("conf")), 0);

  host->Doc() = E2E::PageDocument(E2E::PhotoPage(500, 400, 9.0));
  host->Run();
  double angle = *host->LastDescriptor()->Float(FourCC("angl"));
  EXPECT_NEAR(angle, 9.0, 0.5);

  host->Doc() = E2E::PageDocument(E2E::BlankPage(500, 400, 2));
  host->Run();
  // The second blank page publishes the 9-degree angle of the run before it bit for bit, which
  // shows that a flat page leaves the module's last angle in place.
  EXPECT_EQ(Bits(*host->LastDescriptor()->Float(FourCC("angl"))), Bits(angle));
  EXPECT_EQ(host->LastDescriptor()->Integer(FourCC("conf")), 0);
  ExpectClean(*host);
}

TEST_F(Filter, CornersComeBackInDocumentCoordinates) {
  Synth::PageRecipe recipe = E2E::PhotoPage(600, 450, -5.0);
  auto plain = MakeHost(E2E::PageDocument(recipe));
  plain->Run();
  ASSERT_EQ(RecordValues(*plain).size(), 1u);
  std::array<int16_t, 9> expected = RecordValues(*plain)[0];
  // Even indices are v and odd ones h, so v moves by the selection's top (50) and h by its left
  // (30).
  for (size_t i = 0; i < 8; i += 2) {
    expected[i] = static_cast<int16_t>(expected[i] + 50);
    expected[i + 1] = static_cast<int16_t>(expected[i + 1] + 30);
  }
  double angle = *plain->LastDescriptor()->Float(FourCC("angl"));

  // The same page inside a larger document, selected from top 50, left 30.
  Synth::Page page = Synth::GeneratePage(recipe);
  // The 600 × 450 page is pasted into a white 680 × 540 document; the first row lands at byte ((50
  // + 0) × 680 + 30) × 3 = 102090.
  Standin::Document document(600 + 80, 450 + 90, 3);
  std::vector<uint8_t> pixels(static_cast<size_t>(680 * 540 * 3), 255);
  for (int y = 0; y < 450; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(((50 + y) * 680 + 30) * 3)],
                &page.pixels[static_cast<size_t>(y * 600 * 3)], 600 * 3);
  }
  document.SetPixels(std::move(pixels), 680 * 3);
  // The selection is top 50, left 30, bottom 50 + 450 = 500, right 30 + 600 = 630, exactly the
  // pasted page.
  document.filterRect = {50, 30, 500, 630};
  document.filterCase = 2;
  auto offset = MakeHost(std::move(document));
  offset->Run();
  EXPECT_EQ(RecordValues(*offset), (std::vector<std::array<int16_t, 9>>{expected}));
  // An identical angle shows that the analysis received the same pixels as in the plain run; only
  // the corners shift.
  EXPECT_EQ(Bits(*offset->LastDescriptor()->Float(FourCC("angl"))), Bits(angle));
  EXPECT_EQ(offset->LastDescriptor()->Integer(FourCC("pt1v")), expected[0]);
  EXPECT_EQ(offset->LastDescriptor()->Integer(FourCC("pt4h")), expected[7]);
  ExpectClean(*plain);
  ExpectClean(*offset);
}

TEST_F(Filter, StartAsksForEveryPlaneAtOneToOne) {
  auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(400, 300, 3.0)));
  std::vector<int32_t> asked;
  // The hook reads back the plane range and rates that start wrote into the record when the
  // buffers were delivered.
  host->deliveryHook = [&asked](Standin::Delivery&, Standin::ByteBlock& record) {
    namespace F = Standin::Abi::Filter;
    asked = {record.Get<int16_t>(F::kInLoPlane), record.Get<int16_t>(F::kInHiPlane),
             record.Get<int16_t>(F::kOutHiPlane), record.Get<int32_t>(F::kInputRate),
             record.Get<int32_t>(F::kMaskRate)};
  };
  host->Run();
  // Planes 0 to 2 of an RGB document, in and out, at the rate 1.0 in 16.16.
  EXPECT_EQ(asked, (std::vector<int32_t>{0, 2, 2, 0x10000, 0x10000}));
  ExpectClean(*host);
}

}  // namespace
