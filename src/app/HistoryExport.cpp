/*
 * Writes the history of one serial from the database in the data folder to a file, for the command
 * line, and reports a failure on standard error.
 */
#include "app/HistoryExport.h"

#include <iostream>

#include "platform/clock/WallClock.h"
#include "platform/history/SqliteCarHistory.h"

namespace vornik::app {

int ExportHistory(const Settings& settings) {
  const std::string& serial = settings.exportHistory.at(0);
  const std::string& file = settings.exportHistory.at(1);
  const auto database = history::SqliteCarHistory::DefaultPath();
  if (!database) {
    std::cerr << "vornik: no car history to export: " << database.Error().message << "\n";
    return 2;
  }
  SystemWallClock clock;
  // The offset is asked for a given moment, so times before and after a clock change can differ.
  const auto exported = history::ExportHistoryFile(
      *database, serial, file, [&clock](std::int64_t unixMs) { return clock.UtcOffsetSeconds(unixMs); });
  if (!exported) {
    std::cerr << "vornik: " << exported.Error().message << "\n";
    return 2;
  }
  return 0;
}

}  // namespace vornik::app
