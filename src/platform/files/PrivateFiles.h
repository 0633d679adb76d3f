#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/Expected.h"

namespace vornik::files {

// Files and folders that hold the user's data, readable by the user alone. Everything
// created here gets its mode exactly (files 0600, folders 0700), whatever the process's
// umask, because the mode is set on the open descriptor or folder after creating it.
// What exists already keeps its mode: the user may have chosen it.
//
// A failure is told in a line for the debug log, with its errno as the code.

// Creates `folder` and every missing folder above it, each with mode 0700.
Expected<void> CreatePrivateFolders(const std::filesystem::path& folder);

enum class OpenFor { Append, Replace };

// Opens `path` for writing (appending, or truncated), creating it with mode 0600 when it
// is missing. The folder must exist. Answers the descriptor (close-on-exec).
Expected<int> OpenPrivateFile(const std::filesystem::path& path, OpenFor mode);

// The same as a stdio stream.
Expected<std::FILE*> OpenPrivateStream(const std::filesystem::path& path, OpenFor mode);

// Replaces `path` with `content` so that a reader sees the old or the new content, never
// a part: a temporary 0600 file beside it is written, flushed to disk, renamed over
// `path`, and the folder is flushed. The folder must exist. On failure `path` is as it
// was and the temporary file is gone.
Expected<void> WritePrivateFileAtomically(const std::filesystem::path& path, std::string_view content);

// True when the file or folder grants any access to its group or to others.
bool OthersMayAccess(const std::filesystem::path& path);

}  // namespace vornik::files
