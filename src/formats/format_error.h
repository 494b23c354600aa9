// The one error type of the file formats: a damaged or unexpected file, with a message that
// names the file or field, so the component that reads it can log the line and carry on.
#pragma once

#include <stdexcept>
#include <string>

namespace cadence::formats {

// Thrown by every reader and writer in formats/ for bad input; never for programming errors.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace cadence::formats
