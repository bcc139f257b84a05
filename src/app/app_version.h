// The program's version, as the build names it (the project version in
// CMakeLists.txt); one place for --version and the credit roll.
#pragma once

#ifndef VARNEL_VERSION
#define VARNEL_VERSION "(version unknown)"
#endif

namespace varnel {

constexpr const char* kVersion = VARNEL_VERSION;

} // namespace varnel
