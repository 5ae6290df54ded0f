// The run-time error that the toolkit and the program raise: an error number and the place
// in the program's code that made the failing call. Nothing in the program catches it but
// the default error report at the top of the program.
#pragma once

#include <exception>
#include <source_location>
#include <string>

namespace forms {

class RuntimeError : public std::exception {
  public:
    explicit RuntimeError(int number, std::source_location where = std::source_location::current())
        : number_(number), where_(where), what_("run-time error " + std::to_string(number)) {}

    /// The error number (the default report's message table is keyed by it).
    int number() const { return number_; }
    /// Where the error arose: the program's own line that made the failing call.
    const std::source_location& where() const { return where_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    int number_;
    std::source_location where_;
    std::string what_;
};

}  // namespace forms
