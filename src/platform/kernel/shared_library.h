// A system library opened the first time a feature needs it rather than at start: the
// program starts faster and holds less memory while sound or font matching is unused.
// A library once opened stays loaded for the life of the process (no dlclose), so
// pointers taken from it never dangle and leak checkers can still name its code.
#pragma once

#include <string>

namespace platform {

class SharedLibrary {
 public:
  // soname: the versioned name the runtime linker knows, e.g. "libsndfile.so.1".
  explicit SharedLibrary(const char* soname);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }

  // Looks up a function; false (and error() says which) when the library is not loaded
  // or lacks it. A loader resolves all its functions and treats one missing as unusable.
  template <typename Function>
  bool resolve(const char* name, Function*& out) {
    out = reinterpret_cast<Function*>(address(name));
    return out != nullptr;
  }

  // What went wrong, in the runtime linker's words; empty while all went well.
  const std::string& error() const { return error_; }

 private:
  void* address(const char* name);

  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace platform
