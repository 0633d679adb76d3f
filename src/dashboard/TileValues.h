#pragma once

#include "dashboard/CarDataAge.h"
#include "vehicle/CarDataParser.h"

namespace vornik::dashboard {

// What a tile shows that is not its own: its owner's car values with their age, and the
// published total score. The owner hands the tile a fresh copy at every drawing
// (BoxManager::ValuesForTiles); the tile keeps none of it.
struct TileValues {
  vehicle::CarValues car;
  CarDataAge age;
  bool stale = false;  // whether the owner's tiles mark their car values as old
  int totalScore = 0;
};

}  // namespace vornik::dashboard
