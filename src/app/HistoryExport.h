#pragma once

#include "app/Settings.h"

namespace vornik::app {

// `vornik --export-history SERIAL FILE`: the page's history from the history file in the
// data folder as CSV into FILE. Answers the exit code: 0 when written, 2 (with one line
// on standard error) for a serial without history or a file that cannot be written.
int ExportHistory(const Settings& settings);

}  // namespace vornik::app
