// The bytes the module's resources must hold, built here field by field from
// the published tables, independently of how the build generates them.
#pragma once

#include "tests/resources/byte_writer.h"

namespace ResourceTest {

// The plug-in property list: header, then its eleven properties in order,
// each with its vendor '9ZKT'.
Bytes ExpectedPropertyList();

// The scripting terminology of the 'fRNG' event.
Bytes ExpectedTerminology();

}  // namespace ResourceTest
