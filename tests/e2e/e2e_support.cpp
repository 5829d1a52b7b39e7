// Module copies, alerts and synthetic documents for the end-to-end tests.
#include "tests/e2e/e2e_support.h"

#include <cstring>

#include "tests/support/test_paths.h"

namespace E2E {

Standin::Document PageDocument(const Synth::PageRecipe& recipe) {
  Synth::Page page = Synth::GeneratePage(recipe);
  // The page's pixels move into the document with rows packed back to back, so a row's byte count
  // is width times the page's channel count; a 400-wide page with three channels gives 1200.
  Standin::Document document(page.width, page.height, recipe.color ? 3 : 1, recipe.alpha);
  std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(page.width) * page.channels;
  document.SetPixels(std::move(page.pixels), rowBytes);
  return document;
}

std::vector<std::array<int16_t, 9>> RecordValues(const Standin::Host& host) {
  std::vector<std::array<int16_t, 9>> values;
  for (const auto& bytes : host.Records(kRecordType)) {
    std::array<int16_t, 9> record{};
    // A record of any size other than 18 bytes still yields one entry, shaped {-1, 0, …}, so the
    // count of records stays right and a malformed one shows up in the comparison.
    if (bytes.size() == sizeof record) std::memcpy(record.data(), bytes.data(), sizeof record);
    values.push_back(bytes.size() == sizeof record ? record : std::array<int16_t, 9>{-1});
  }
  return values;
}

std::array<int16_t, 9> FailureRecord(int16_t rows, int16_t columns) {
  auto r = static_cast<int16_t>(rows - 1);
  auto c = static_cast<int16_t>(columns - 1);
  // Corner pairs run v then h from the top left clockwise, with confidence 0; 300 rows by 400
  // columns gives {0, 0, 0, 399, 299, 399, 299, 0, 0}.
  return {0, 0, 0, c, r, c, r, 0, 0};
}

ModuleTest::ModuleTest() : module_(Standin::Module::Load(ModuleFile(FRINGE_MODULE_PATH), true)) {}

void ModuleTest::TearDown() {
  std::vector<std::string> alerts = TakeAlerts();
  std::string text;
  for (const std::string& line : alerts) text += line + "\n";
  EXPECT_TRUE(alerts.empty()) << "alerts nobody expected:\n" << text;
}

std::unique_ptr<Standin::Host> ModuleTest::MakeHost(Standin::Document document) {
  return std::make_unique<Standin::Host>(*module_, std::move(document));
}

std::vector<std::string> ModuleTest::TakeAlerts() {
  std::vector<std::string> lines = alerts_.Lines();
  // Only lines after those already handed out are returned, and taken_ advances by their count, so
  // each call sees just the new arrivals.
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(taken_));
  taken_ += lines.size();
  for (std::string& line : lines) {
    // A trailing carriage return is cut so a line compares the same whatever line ending the log
    // used.
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

void ModuleTest::ExpectClean(const Standin::Host& host) {
  EXPECT_TRUE(host.Problems().Empty()) << host.Problems().Text();
}

}  // namespace E2E
