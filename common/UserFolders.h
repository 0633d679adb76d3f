#pragma once

#include <filesystem>

#include "common/Expected.h"

namespace vornik {

// The folders of this program under the user's XDG base folders. Each is the XDG
// variable's value followed by "vornik" when the variable holds an absolute path, and
// otherwise the usual default under $HOME:
//
//   kind   | variable         | default under $HOME
//   -------|------------------|---------------------
//   Config | XDG_CONFIG_HOME  | .config
//   Data   | XDG_DATA_HOME    | .local/share
//   State  | XDG_STATE_HOME   | .local/state
//
// A relative value counts as unset, as the XDG rules say. When neither the variable nor
// HOME is absolute, it fails saying so. Nothing is created here. The app and the service
// find their folders here alike.
enum class UserFolder { Config, Data, State };

Expected<std::filesystem::path> UserFolderPath(UserFolder kind);

// The user's folder for downloads, where files the user asks for are saved: XDG_DOWNLOAD_DIR
// when absolute, else its line in $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/...,
// "$HOME/..." as the desktop writes it), else ~/Downloads when it exists, else HOME; fails
// when none is absolute. Nothing is created here.
Expected<std::filesystem::path> DownloadFolderPath();

}  // namespace vornik
