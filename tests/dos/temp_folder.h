// Host files for the DOS layer's tests: the shared temporary folder and file helpers under
// the names these tests use.
#pragma once

#include "support/host_files.h"

namespace dos::testing {

using test_support::makeReadOnly;
using test_support::readFile;
using test_support::setLocalTime;
using test_support::TempFolder;
using test_support::writeFile;

}  // namespace dos::testing
