// A stand-in host around the scripted module: each test scripts what the
// "module" does inside a selector and looks at what the host saw.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "standin/host.h"
#include "tests/standin/scripted_module.h"

class ScriptedHostTest : public ::testing::Test {
 protected:
  explicit ScriptedHostTest(Standin::Document document = Standin::Document(64, 48, 3))
      : module_(Scripted::MakeModule()), host_(*module_, std::move(document)) {}
  ~ScriptedHostTest() override { Scripted::SetScript(nullptr); }

  // Runs `body` as the module's work for one selector of the current run of
  // `host` (this test's host unless named) and answers the result word.
  static int16_t During(Standin::Host& host, int16_t selector,
                        const std::function<void(Scripted::HostSide&)>& body) {
    bool ran = false;
    Scripted::SetScript([&](int16_t, uint8_t* record, int16_t*) {
      ran = true;
      Scripted::HostSide side(record);
      body(side);
    });
    const int16_t result = host.Call(selector);
    // Checks inside the script count only if the host reached the module.
    EXPECT_TRUE(ran) << "the host never called the module for selector " << selector;
    return result;
  }
  int16_t During(int16_t selector, const std::function<void(Scripted::HostSide&)>& body) {
    return During(host_, selector, body);
  }

  // Problems the host noted, one per line, for failure messages.
  std::string Problems() { return host_.Problems().Text(); }

  std::unique_ptr<Standin::Module> module_;
  Standin::Host host_;
};
