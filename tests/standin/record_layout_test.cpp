// The filter record's pointers, the about record and the tables as a module
// reads them, checked at the literal byte offsets of the host's interface.
// The document's fields are read by the module itself at its own literal
// offsets in every end-to-end run.
#include <gtest/gtest.h>

#include "tests/standin/scripted_module.h"

namespace {

using Scripted::Read;
using Standin::Document;
using Standin::Proc;
using Standin::Table;

class RecordLayout : public ScriptedHostTest {
 protected:
  // Reads the host's filter record afresh on each call.
  const uint8_t* Record() { return host_.Record().Data(); }
};

TEST_F(RecordLayout, EveryPointerAndTableIsInPlace) {
  host_.BeginRun();
  // Byte offsets in the filter record of pointers that must all be filled once a run begins.
  for (size_t offset : {4, 12, 216, 224, 232, 256, 280, 392, 432, 464, 472}) {
    EXPECT_NE(Read<void*>(Record(), offset), nullptr) << "offset " << offset;
  }
  // Each table's offset and its procedure count; each table begins with a 16-bit version and a
  // 16-bit count.
  const std::pair<size_t, int16_t> tables[] = {{224, 5}, {232, 4}, {256, 8}, {392, 2}};
  for (auto [offset, count] : tables) {
    void* table = Read<void*>(Record(), offset);
    EXPECT_EQ(Read<int16_t>(table, 0), 1) << "version of the table at " << offset;
    EXPECT_EQ(Read<int16_t>(table, 2), count) << "table at " << offset;
    // Positions are 1-based, matching Scripted::Proc.
    for (int position = 1; position <= count; ++position) {
      EXPECT_NE(Scripted::Proc<void (*)()>(table, position), nullptr)
          << "table at " << offset << " position " << position;
    }
  }
  // The descriptor block holds null at offset 8 and the write table at offset 16, whose count is
  // 4.
  void* block = Read<void*>(Record(), 432);
  EXPECT_EQ(Read<void*>(block, 8), nullptr);
  EXPECT_EQ(Read<int16_t>(Read<void*>(block, 16), 2), 4);
  // The basic suite is two pointers: acquire at 0 and release at 8.
  void* basic = Read<void*>(Record(), 464);
  EXPECT_NE(Read<void*>(basic, 0), nullptr);
  EXPECT_NE(Read<void*>(basic, 8), nullptr);
  EXPECT_EQ(Read<void*>(Read<void*>(Record(), 216), 0), nullptr);  // no main window
}

TEST_F(RecordLayout, AboutRecordCarriesTheSameThreePointers) {
  host_.BeginRun();
  const uint8_t* seen = nullptr;
  // Selector 0 is the about call; the script keeps the record it was handed.
  Scripted::SetScript([&](int16_t selector, uint8_t* record, int16_t*) {
    if (selector == 0) seen = record;
  });
  EXPECT_EQ(host_.Call(0), 0);
  ASSERT_EQ(seen, host_.AboutRecord().Data());
  // The about record's pointers at 0, 8 and 16 equal the filter record's at 216, 464 and 472.
  EXPECT_EQ(Read<void*>(seen, 0), Read<void*>(Record(), 216));
  EXPECT_EQ(Read<void*>(seen, 8), Read<void*>(Record(), 464));
  EXPECT_EQ(Read<void*>(seen, 16), Read<void*>(Record(), 472));
}

TEST_F(RecordLayout, FaultPlanShapesTheTables) {
  // Removing the lock procedure nulls position 5 of the handle table, and removing the state
  // procedure nulls the pointer at offset 280.
  host_.Faults().Remove(Proc::kHandleLock);
  host_.Faults().Remove(Proc::kAdvanceState);
  // The data-record table at 232 then reports a count of 3, and the absent property and descriptor
  // tables leave null pointers at 392 and 432.
  host_.Faults().SetTable(Table::kDataRecord, {.absent = false, .count = 3});
  host_.Faults().SetTable(Table::kProperty, {.absent = true, .count = std::nullopt});
  host_.Faults().SetTable(Table::kDescriptorParameters, {.absent = true, .count = std::nullopt});
  host_.BeginRun();
  void* handles = Read<void*>(Record(), 256);
  EXPECT_EQ(Scripted::Proc<void (*)()>(handles, 5), nullptr);
  EXPECT_NE(Scripted::Proc<void (*)()>(handles, 6), nullptr);
  EXPECT_EQ(Read<void*>(Record(), 280), nullptr);
  EXPECT_EQ(Read<int16_t>(Read<void*>(Record(), 232), 2), 3);
  EXPECT_EQ(Read<void*>(Record(), 392), nullptr);
  EXPECT_EQ(Read<void*>(Record(), 432), nullptr);
}

// Writes the data slot and never the result word, so each of the two is noted once.
void SilentEntry(int16_t, void*, intptr_t* data, int16_t*) {
  *data = 1;
}

// Wraps a bare function instead of the scripted module, so nothing sets the result word to 0.
TEST(EntryWatch, UnwrittenResultAndWrittenDataSlotAreNoted) {
  auto module = Standin::Module::Wrap(&SilentEntry, "silent");
  Standin::Host host(*module, Document(30, 30, 1));
  host.BeginRun();
  host.Call(1);
  ASSERT_EQ(host.Problems().All().size(), 2u) << host.Problems().Text();
  EXPECT_NE(host.Problems().All()[0].find("result word unwritten"), std::string::npos);
  EXPECT_NE(host.Problems().All()[1].find("data slot"), std::string::npos);
}

}  // namespace
