#pragma once

#include <functional>
#include <string_view>

namespace vornik::cloud {

// Where the service writes its log lines: one plain line per call, without a line
// break. The program that hosts the service decides where they go (vornik-server to
// standard error, the app's embedded backend to the app's debug log). It is called from
// every thread the service runs on, so it must be safe to call from many at once. An
// empty one drops the lines.
using ServiceLog = std::function<void(std::string_view line)>;

// Writes each line, ended by a line break, to standard error; one line never mixes with
// another written at the same time.
ServiceLog StderrLog();

}  // namespace vornik::cloud
