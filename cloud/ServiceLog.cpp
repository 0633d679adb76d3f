#include "cloud/ServiceLog.h"

#include <cstdio>
#include <string>

namespace vornik::cloud {

ServiceLog StderrLog() {
  return [](std::string_view line) {
    // One fwrite per line: stdio locks the stream for each call, so lines written by
    // several threads at once never interleave.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
  };
}

}  // namespace vornik::cloud
