#include <iostream>

#include "app/App.h"
#include "app/HistoryExport.h"
#include "app/Settings.h"

int main(int argc, char** argv) {
  vornik::app::SettingsOutcome outcome = vornik::app::ParseSettings(argc, argv);
  if (!outcome.settings) {
    (outcome.exitCode == 0 ? std::cout : std::cerr) << outcome.message << "\n";
    return outcome.exitCode;
  }
  if (!outcome.settings->exportHistory.empty()) return vornik::app::ExportHistory(*outcome.settings);
  try {
    vornik::app::App app(*outcome.settings);
    return app.Run();
  } catch (const vornik::app::StartFailure& failure) {
    std::cerr << "vornik: " << failure.what() << "\n";
    return 2;
  }
}
