#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "common/Expected.h"

namespace vornik::files {

// The whole content of a small file, read with a size limit so that a file grown by
// accident (or on purpose) cannot take the program's memory. Nothing when there is no
// such file; fails when it cannot be read or is larger than `maxBytes` (code EFBIG).
Expected<std::optional<std::string>> ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace vornik::files
