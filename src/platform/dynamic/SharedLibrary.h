#pragma once

#include <dlfcn.h>

#include <string>

namespace vornik {

// A shared library opened with dlopen, and the functions bound from it. The handle is
// never closed: what was bound may be called until the process ends.
class SharedLibrary {
 public:
  explicit SharedLibrary(const char* sharedObject)
      : sharedObject_(sharedObject), handle_(dlopen(sharedObject, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
      const char* why = dlerror();
      problem_ = std::string("cannot load ") + sharedObject + ": " + (why != nullptr ? why : "unknown error");
    }
  }

  // Points `slot` at the function `name`; the first one missing becomes the problem.
  template <class Function>
  void Bind(const char* name, Function& slot) {
    slot = handle_ != nullptr ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
    if (slot == nullptr && problem_.empty()) problem_ = std::string(sharedObject_) + " has no " + name;
  }

  bool Opened() const { return handle_ != nullptr; }
  // Why the library or one of its functions is missing; empty when everything is bound.
  const std::string& Problem() const { return problem_; }

 private:
  const char* sharedObject_;
  void* handle_;
  std::string problem_;
};

}  // namespace vornik
