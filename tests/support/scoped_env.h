// An environment variable set for one scope, and what it was before back at its end, on either
// system's C library (the variables the program reads with getenv).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qm::test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    Set(value.c_str());
  }
  ~ScopedEnv() {
    if (saved_) {
      Set(saved_->c_str());
    } else {
      Unset();
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_.c_str(), value);
#else
    ::setenv(name_.c_str(), value, 1);
#endif
  }
  void Unset() {
#ifdef _WIN32
    _putenv_s(name_.c_str(), "");  // an empty value removes the variable
#else
    ::unsetenv(name_.c_str());
#endif
  }

  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace qm::test
