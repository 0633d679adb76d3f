#pragma once

#include <stdexcept>

namespace vornik::app {

// A setting the app cannot start with: a database it cannot open, a log file it cannot
// write, no display for the window. The message is the one line the user reads; main()
// prints it and exits with code 2, before anything has been shown.
class StartFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vornik::app
