#include "platform/ui/Parts.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/log/Log.h"

namespace vornik::ui {
namespace {

// Process-wide by nature, as an assertion handler is: set once by a test program.
std::atomic<MissingPartsHandler> handler{nullptr};

}  // namespace

MissingPartsHandler SetMissingPartsHandler(MissingPartsHandler next) { return handler.exchange(next); }

void PartFinder::Note(const Element* within, std::string_view name) {
  if (!missing_.empty()) missing_ += ", ";
  // Within a part that was not there either: "…/name".
  if (within != &root_) missing_ += (within != nullptr ? within->Name() : std::string("\u2026")) + "/";
  missing_ += name;
}

bool PartFinder::Complete() {
  if (missing_.empty()) return true;
  const std::string report = controller_ + " below '" + root_.Path() + "' is disabled: no part " + missing_;
  missing_.clear();
  Log::Error(report);
  if (MissingPartsHandler set = handler.load()) {
    set(report);
  } else {
#ifndef NDEBUG
    std::fprintf(stderr, "%s\n", report.c_str());
    std::abort();
#endif
  }
  return false;
}

}  // namespace vornik::ui
