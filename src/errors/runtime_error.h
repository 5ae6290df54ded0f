// The run-time error that the toolkit and the program raise: an error number and the place
// in the program's code that made the failing call. Nothing in the program catches it but
// the refusals (errors/refusals.h), which the windows show in a box, and the default error
// report at the top of the program.
#pragma once

#include <exception>
#include <source_location>
#include <string>

namespace errors {

class RuntimeError : public std::exception {
  public:
    explicit RuntimeError(int number, std::source_location where = std::source_location::current())
        : number_(number), where_(where), what_("run-time error " + std::to_string(number)) {}

    /// The error number (the message table, errors/messages.h, is keyed by it).
    int number() const { return number_; }
    /// Where the error arose: the program's own line that made the failing call.
    const std::source_location& where() const { return where_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    int number_;
    std::source_location where_;
    std::string what_;
};

}  // namespace errors
