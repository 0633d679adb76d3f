#pragma once

namespace vornik::dashboard {

// The owner's operations a tile's controls run (BoxManager::RunTileAction), one for each
// operation of the tile's wiring table in Box.cpp.
enum class TileAction {
  MapsView,           // ManageContentMapsView
  Sync,               // ShowSync
  EntertainmentView,  // ManageContentEntertainmentView
  FuelView,           // ManageContentFuelView
  CarView,            // ManageContentCarView
  ScoreView,          // ManageContentScoreView
  MapView,            // ManageContentMapView
  AppointmentView,    // ManageContentAppointmentView
  EFuelView,          // ManageContentEFuelView
};

}  // namespace vornik::dashboard
