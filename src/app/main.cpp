#include <exception>
#include <iostream>
#include <memory>

#include "app/App.h"
#include "app/HistoryExport.h"
#include "app/Settings.h"

// Exit codes: 0 success, 1 a failure while running, 2 a start that cannot go on (bad
// settings, a folder or file the app cannot use). Every way out is one line on standard
// error; no exception leaves main.
int main(int argc, char** argv) {
  vornik::app::SettingsOutcome outcome = vornik::app::ParseSettings(argc, argv);
  if (!outcome.settings) {
    (outcome.exitCode == 0 ? std::cout : std::cerr) << outcome.message << "\n";
    return outcome.exitCode;
  }
  if (!outcome.settings->exportHistory.empty()) {
    try {
      return vornik::app::ExportHistory(*outcome.settings);
    } catch (const std::exception& failure) {
      std::cerr << "vornik: the history could not be exported: " << failure.what() << "\n";
      return 1;
    }
  }
  std::unique_ptr<vornik::app::App> app;
  try {
    app = std::make_unique<vornik::app::App>(*outcome.settings);
  } catch (const vornik::app::StartFailure& failure) {
    std::cerr << "vornik: " << failure.what() << "\n";
    return 2;
  } catch (const std::exception& failure) {
    std::cerr << "vornik: cannot start: " << failure.what() << "\n";
    return 2;
  }
  try {
    return app->Run();
  } catch (const std::exception& failure) {
    std::cerr << "vornik: stopped: " << failure.what() << "\n";
    return 1;
  }
}
