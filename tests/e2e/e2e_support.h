// Support for the end-to-end tests: each test gets a private copy of the built
// module (no module-wide state from another test), its alerts captured, and
// documents made from synthetic pages.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "standin/host.h"
#include "synth/page_generator.h"
#include "tests/support/pages.h"
#include "tests/support/test_environment.h"

namespace E2E {

constexpr uint32_t kRecordType = 0x66524E47;  // 'fRNG'

// A document holding the generated page's pixels.
Standin::Document PageDocument(const Synth::PageRecipe& recipe);
// Page recipes come from the shared support.
using AnalysisTest::BlankPage;
using AnalysisTest::PhotoPage;

// The record values (9) of each 'fRNG' record the document holds.
std::vector<std::array<int16_t, 9>> RecordValues(const Standin::Host& host);
// The whole-document failure record of a document of rows x columns.
std::array<int16_t, 9> FailureRecord(int16_t rows, int16_t columns);

class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest();
  void TearDown() override;

  // A host for `document` over this test's module.
  std::unique_ptr<Standin::Host> MakeHost(Standin::Document document);
  // The lines the module appended to the alert log, consumed: the test's end
  // checks that nothing else arrived.
  std::vector<std::string> TakeAlerts();
  // Expects the host to have seen nothing wrong.
  static void ExpectClean(const Standin::Host& host);

  // The capture comes first: it is set up before the module is loaded and
  // outlives it.
  FringeTest::AlertCapture alerts_;
  size_t taken_ = 0;  // alert lines already taken
  std::unique_ptr<Standin::Module> module_;
};

}  // namespace E2E
