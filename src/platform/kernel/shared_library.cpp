#include "platform/kernel/shared_library.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::SharedLibrary(const char* soname) {
  // RTLD_LOCAL: its symbols serve only the lookups made here. RTLD_NOW: a library that
  // cannot be bound fails here, once, instead of at some later call.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : std::string(soname) + ": cannot be opened";
  }
}

void* SharedLibrary::address(const char* name) {
  if (handle_ == nullptr) return nullptr;
  dlerror();
  void* found = dlsym(handle_, name);
  if (found == nullptr && error_.empty()) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : std::string(name) + ": not found";
  }
  return found;
}

}  // namespace platform
