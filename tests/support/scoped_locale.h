#pragma once
#include <clocale>
#include <string>

namespace mat::test {

// Puts the C library in another locale for one test (as Qt does at start with the user's
// LANG) and back afterwards. active() says whether the machine has that locale.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, old_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::string old_;
  bool active_ = false;
};

// The comma-decimal locale scripts/setup generates for the tests.
inline constexpr const char* kCommaDecimalLocale = "de_DE.UTF-8";

}  // namespace mat::test
