// Document data records, the result record, and the descriptor write pass.
#include <gtest/gtest.h>

#include <cstring>

#include "module/core/rastrix_error.h"
#include "module/core/service.h"
#include "module/filter/fringe_record.h"
#include "module/filter/result_keys.h"
#include "module/host/descriptor_write.h"
#include "module/host/four_char_code.h"
#include "module/host/rastrix_filter.h"
#include "tests/module/support/fake_host.h"

namespace {

using FringeTest::FakeHost;
using FringeTest::Proc;
using Vireo::FourCharCode;

// Tests of the fringe data record that Project writes into the host document through the plug-in's
// data-record and handle wrappers, and of the descriptor pass that writes an analysis result's
// keys. A record is nine 16-bit little-endian values: the four corners' two coordinates in order,
// then the number passed after the quad. WriteFringeRecord removes the existing 'fRNG' records,
// then creates a host handle, fills it, adds it and disposes of it; the tests follow this through
// the fake host's record lists, event log and handle counts. DescriptorTest drives
// Vireo::WriteDescriptor with a static callback.
constexpr uint32_t kFringe = FourCharCode("fRNG");

class Plugin : public Vireo::CRastrixFilter {
 public:
  Plugin() : CRastrixFilter(0) {}
};

class RecordsTest : public ::testing::Test {
 protected:
  // Sets up 480 rows, 640 columns and three planes; attaching here gives every test an attached
  // plug-in.
  RecordsTest() {
    host_.SetDocument(480, 640, 3, 3);
    plugin_.AttachFilterRecord(&host_.record);
  }
  void TearDown() override {
    // Every test must leave the fake with no handle disposed twice.
    EXPECT_EQ(host_.doubleDisposals, 0);
    Vireo::ReleaseServices();
  }

  // Coordinates above 255 and a negative one exercise both bytes of a value and its sign.
  Project::CornerQuad Quad() {
    Project::CornerQuad quad;
    quad.corner[0] = {10, 20};
    quad.corner[1] = {11, 300};
    quad.corner[2] = {400, 301};
    quad.corner[3] = {-2, 19};
    return quad;
  }

  FakeHost host_;
  Plugin plugin_;
};

TEST_F(RecordsTest, TheRecordIsNineLittleEndianValues) {
  const Project::FringeRecord bytes = Project::MakeFringeRecord(Quad(), 255);
  // corner[1]'s 300 is stored as 44, 1 because 1*256+44 = 300, corner[3]'s -2 is stored as 254,
  // 255, and the trailing 255, 0 is the 255 passed in.
  const uint8_t expected[18] = {10, 0, 20, 0, 11, 0, 44, 1, 144, 1, 45, 1, 254, 255, 19, 0, 255, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
}

TEST_F(RecordsTest, ThreeOldRecordsAreReplacedByOneNewOne) {
  // Three old records of 18 bytes of 7, plus one record of another type that must survive.
  host_.Records(kFringe).assign(3, std::vector<uint8_t>(18, 7));
  host_.Records(FourCharCode("othr")).assign(1, std::vector<uint8_t>(4, 1));
  Project::WriteFringeRecord(plugin_, Quad(), 127);
  int16_t values[9] = {};
  // FringeRecordValues succeeds only when exactly one 18-byte record remains, so the three old
  // ones are gone.
  ASSERT_TRUE(host_.FringeRecordValues(values));
  EXPECT_EQ(values[0], 10);
  // values[6] is the first coordinate of corner[3], and values[8] is the number passed in.
  EXPECT_EQ(values[6], -2);
  EXPECT_EQ(values[8], 127);
  EXPECT_EQ(host_.Records(FourCharCode("othr")).size(), 1u);
  EXPECT_EQ(host_.LiveHandles(), 0u) << "the module disposes of its handle";
  // Deleted from the top down, so the indexes stay valid.
  const std::vector<std::string> deletions(host_.events.begin(), host_.events.begin() + 3);
  // Deleting index 1 first would shift the rest down and leave index 3 past the end of the list.
  EXPECT_EQ(deletions, (std::vector<std::string>{"delete 3", "delete 2", "delete 1"}));
}

TEST_F(RecordsTest, ASlotWhoseGetAnswersNullIsSkipped) {
  host_.Records(kFringe).assign(3, std::vector<uint8_t>(18, 7));
  // GetRecord now answers null for index 2.
  host_.NullSlots().insert(2);
  Project::WriteFringeRecord(plugin_, Quad(), 255);
  // Slot 2 stayed; it now sits first, before the new record.
  ASSERT_EQ(host_.Records(kFringe).size(), 2u);
  // The surviving record still holds the old bytes of 7, so the writer neither deleted nor rewrote
  // it.
  EXPECT_EQ(host_.Records(kFringe)[0], std::vector<uint8_t>(18, 7));
}

TEST_F(RecordsTest, ARecordTableOfThreeStoresNothingAndRaisesNothing) {
  host_.Records(kFringe).assign(1, std::vector<uint8_t>(18, 7));
  // A count of three hides the add procedure in slot 4, so the writer stops before deleting
  // anything or creating a handle.
  host_.recordProcs.SetCount(3);
  EXPECT_NO_THROW(Project::WriteFringeRecord(plugin_, Quad(), 255));
  EXPECT_EQ(host_.Records(kFringe).size(), 1u);
  EXPECT_EQ(host_.handlesCreated, 0);
}

TEST_F(RecordsTest, AFailedHandleRaisesMemoryFullAfterTheOldRecordsAreGone) {
  host_.Records(kFringe).assign(2, std::vector<uint8_t>(18, 7));
  // The first NewHandle call answers null.
  host_.FailAt(Proc::kNewHandle, 1);
  try {
    Project::WriteFringeRecord(plugin_, Quad(), 255);
    ADD_FAILURE() << "no handle must raise";
  } catch (const Vireo::CRastrixError& error) {
    // -108 is raised when no handle can be had.
    EXPECT_EQ(error.Code(), -108);
  }
  // Deletion comes before allocation, so both old records are gone despite the failure.
  EXPECT_TRUE(host_.Records(kFringe).empty());
}

TEST_F(RecordsTest, ARefusedAddStillDisposesOfTheNewHandle) {
  // The first AddRecord answers -34, which the writer raises unchanged.
  host_.FailAt(Proc::kAddRecord, 1, -34);
  try {
    Project::WriteFringeRecord(plugin_, Quad(), 255);
    ADD_FAILURE() << "a refused record must raise the host's code";
  } catch (const Vireo::CRastrixError& error) {
    EXPECT_EQ(error.Code(), -34);
  }
  EXPECT_EQ(host_.handlesCreated, 1);
  // The handle made for the record is disposed even though the add failed.
  EXPECT_EQ(host_.LiveHandles(), 0u);
}

TEST_F(RecordsTest, AHandleThatWillNotLockGivesNoRecordAndNoError) {
  host_.Records(kFringe).assign(1, std::vector<uint8_t>(18, 7));
  // The first LockHandle answers null, so there are no bytes to fill.
  host_.FailAt(Proc::kLockHandle, 1);
  EXPECT_NO_THROW(Project::WriteFringeRecord(plugin_, Quad(), 255));
  // The old record was already deleted, no new one was added, and the handle was still disposed.
  EXPECT_TRUE(host_.Records(kFringe).empty());
  EXPECT_EQ(host_.LiveHandles(), 0u);
}

TEST_F(RecordsTest, TheFailureRecordCoversTheWholeDocument) {
  plugin_.OnParameters(&host_.record, &host_.dataSlot);
  Project::WriteEmptyFringeRecord(plugin_);
  int16_t values[9] = {};
  ASSERT_TRUE(host_.FringeRecordValues(values));
  // A 480 by 640 document gives the corners (0,0), (0,639), (479,639) and (479,0), each as row
  // then column, with each limit being the size less one, followed by a last value of 0.
  const int16_t expected[9] = {0, 0, 0, 639, 479, 639, 479, 0, 0};
  EXPECT_EQ(std::memcmp(values, expected, sizeof values), 0);
}

TEST_F(RecordsTest, TheFailureRecordOfAnEmptyDocumentWrapsIn16Bits) {
  // Sets 0 rows and -32768 columns, this time without a parameters call.
  host_.record.documentSize = {0, -32768};
  Project::WriteEmptyFringeRecord(plugin_);
  int16_t values[9] = {};
  ASSERT_TRUE(host_.FringeRecordValues(values));
  // -32768 less one is -32769, which wraps in 16 bits to 32767, and 0 less one gives -1.
  EXPECT_EQ(values[3], 32767);
  EXPECT_EQ(values[4], -1);
}

class DescriptorTest : public RecordsTest {
 protected:
  // A negative fractional angle and a negative coordinate check that both kinds of key keep their
  // sign.
  Project::AnalysisResult result_ = [] {
    Project::AnalysisResult r;
    r.angle = -3.25;
    r.confidence = 127;
    r.corners.corner[0] = {1, 2};
    r.corners.corner[1] = {3, 4};
    r.corners.corner[2] = {5, 6};
    r.corners.corner[3] = {7, -8};
    return r;
  }();
  // PutKeys is passed as a plain function pointer, so it reaches the result only through this
  // static pointer.
  static const Project::AnalysisResult* current_;
  static bool PutKeys(Vireo::DescriptorParameters* parameters, void* token, int16_t& error) {
    return Project::PutResultKeysFrom(*current_, parameters, token, error);
  }
  bool Write(int16_t& error) {
    // Set before every write so that PutKeys reads this fixture's result.
    current_ = &result_;
    return Vireo::WriteDescriptor(host_.record.handleProcs, &host_.descriptorParameters, &PutKeys,
                                  error);
  }
};
const Project::AnalysisResult* DescriptorTest::current_ = nullptr;

TEST_F(DescriptorTest, TenKeysInOrderWithTheirKinds) {
  // Set to a nonzero value so the test sees WriteDescriptor reset it to 0.
  host_.descriptorParameters.recordInfo = 3;
  // Set to 99 so the test sees success overwrite it with 0.
  int16_t error = 99;
  EXPECT_TRUE(Write(error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(host_.descriptorParameters.recordInfo, 0);
  ASSERT_EQ(host_.descriptor.size(), 10u);
  // The angle comes first as the only float key; the confidence and each corner's two coordinates
  // follow as integers.
  EXPECT_EQ(host_.descriptor[0].key, FourCharCode("angl"));
  EXPECT_TRUE(host_.descriptor[0].isFloat);
  EXPECT_EQ(host_.descriptor[0].floatValue, -3.25);
  const char keys[][5] = {"conf", "pt1v", "pt1h", "pt2v", "pt2h", "pt3v", "pt3h", "pt4v", "pt4h"};
  const int32_t values[] = {127, 1, 2, 3, 4, 5, 6, 7, -8};
  for (size_t i = 0; i < 9; ++i) {
    const FringeTest::DescriptorKey& key = host_.descriptor[i + 1];
    EXPECT_EQ(key.key, FourCharCode(keys[i])) << keys[i];
    EXPECT_FALSE(key.isFloat) << keys[i];
    EXPECT_EQ(key.integerValue, values[i]) << keys[i];
  }
  // The handle made by CloseDescriptor is left live in the block for the host.
  EXPECT_TRUE(host_.IsLiveHandle(host_.descriptorParameters.descriptor));
}

TEST_F(DescriptorTest, TheOldDescriptorHandleGoesBeforeTheNewOneArrives) {
  // A handle made directly through the fake and placed in the block before the write.
  void* old = FakeHost::NewHandle(8);
  host_.descriptorParameters.descriptor = old;
  int16_t error = 0;
  EXPECT_TRUE(Write(error));
  EXPECT_FALSE(host_.IsLiveHandle(old));
  ASSERT_GE(host_.events.size(), 2u);
  // Its disposal is the event just before close, so the old handle goes first.
  EXPECT_EQ(host_.events[host_.events.size() - 2],
            "dispose " + std::to_string(reinterpret_cast<uintptr_t>(old)));
  EXPECT_EQ(host_.events.back(), "close");
  EXPECT_NE(host_.descriptorParameters.descriptor, old);
}

TEST_F(DescriptorTest, OnlyTheLastPutCounts) {
  // The first PutFloat answers -50, so the angle key is lost.
  host_.FailAt(Proc::kPutFloat, 1, -50);
  int16_t error = 0;
  // A failed put that is not the last one neither stops the pass nor sets the error, which leaves
  // nine keys.
  EXPECT_TRUE(Write(error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(host_.descriptor.size(), 9u);

  // Integer puts are counted across passes: the first pass made nine, so the 18th is the ninth of
  // this pass.
  host_.FailAt(Proc::kPutInteger, 18, -50);  // 'pt4h' of this second pass
  // A failed last put makes the write answer false, while error, 0 here, comes only from closing.
  EXPECT_FALSE(Write(error));
  EXPECT_EQ(error, 0) << "closing decides the error";
}

TEST_F(DescriptorTest, NoBlockOrNoWriteTableIsNotAnError) {
  int16_t error = 5;
  // A null parameters block answers false and clears error.
  EXPECT_FALSE(Vireo::WriteDescriptor(host_.record.handleProcs, nullptr, &PutKeys, error));
  EXPECT_EQ(error, 0);
  // Without a write table the pass likewise answers false with error 0.
  host_.descriptorParameters.writeProcs = nullptr;
  error = 5;
  EXPECT_FALSE(Write(error));
  EXPECT_EQ(error, 0);
}

TEST_F(DescriptorTest, NoTokenIsMemoryFullAndACloseFailureIsItsCode) {
  // The first OpenDescriptor answers null, so there is no token to write to.
  host_.FailAt(Proc::kOpenDescriptor, 1);
  int16_t error = 0;
  EXPECT_FALSE(Write(error));
  EXPECT_EQ(error, -108);
  // The first CloseDescriptor answers -36, which becomes the error.
  host_.FailAt(Proc::kCloseDescriptor, 1, -36);
  EXPECT_FALSE(Write(error));
  EXPECT_EQ(error, -36);
  // After the failed close there is no descriptor handle in the block.
  EXPECT_EQ(host_.descriptorParameters.descriptor, nullptr);
}

}  // namespace
