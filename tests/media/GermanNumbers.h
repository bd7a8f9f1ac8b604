#pragma once
// A global stream locale that groups thousands and writes a decimal comma, as a German user's does,
// for the tests of texts that must stay plain digits under any locale. Restores the previous one.

#include <locale>
#include <string>

namespace tavrel::test {

class ScopedGermanNumbers {
 public:
  ScopedGermanNumbers() : previous_(std::locale::global(std::locale(std::locale::classic(), new Punctuation))) {}
  ~ScopedGermanNumbers() { std::locale::global(previous_); }
  ScopedGermanNumbers(const ScopedGermanNumbers&) = delete;
  ScopedGermanNumbers& operator=(const ScopedGermanNumbers&) = delete;

 private:
  struct Punctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  std::locale previous_;
};

}  // namespace tavrel::test
