#pragma once

namespace vornik::dashboard {

// When every started dashboard asks the car on its own, from the app's settings.
struct CarDataSchedule {
  // Seconds of frame time between the requests; 0 sends none besides those of the
  // dashboard's own rules.
  float intervalSeconds = 0;
};

}  // namespace vornik::dashboard
