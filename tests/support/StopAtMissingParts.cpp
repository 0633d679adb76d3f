// Test programs stop at a screen that lacks a part its controller needs, as a debug build
// does: the report on standard error, then abort, so the case that built the screen
// fails (or, in a death test, is seen to).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/Parts.h"

namespace {

void Stop(const std::string& report) {
  std::fprintf(stderr, "%s\n", report.c_str());
  std::abort();
}

const bool Installed = (vornik::ui::SetMissingPartsHandler(&Stop), true);

}  // namespace
