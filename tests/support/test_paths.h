#pragma once

#include <QString>

namespace velnor::test {

// The build names a test program's helper programs and fixtures by their path
// relative to the folder the test program runs from, so that no compiled test
// object depends on where the clone lies and the compiler cache can hand one
// clone's objects to another. This turns such a path back into a full one.
QString besideProgram(const char* relativePath);

} // namespace velnor::test
