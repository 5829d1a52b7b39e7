// The tool's tests name the shared scratch folder as it was named here first.
#pragma once

#include "tests/support/test_environment.h"

namespace FringeTest {

using TempFolder = ScratchFolder;

}  // namespace FringeTest
