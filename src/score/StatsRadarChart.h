#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Sprite.h"
#include "score/Statistics.h"

namespace vornik::score {

// Radius of the radar chart in the chart element's local units: a statistic at its
// normalised value 1.0 reaches this far from the centre.
inline constexpr float ChartRadius = 220.0f;

// The radar mesh for five normalised values (statistics one..five): vertex 0 at the
// centre, vertex k at the tip of axis k, the axes running clockwise from straight up in
// steps of 72 degrees; texture coordinates (0,0) at the centre and (1,1) at the tips;
// five triangles fanning from the centre. Single-precision throughout.
ui::Mesh BuildRadarMesh(const std::array<float, 5>& normalized);

// Draws a Statistics as a filled five-pointed radar shape through the element's mesh
// renderer and redraws inside every change notification of the statistics.
//
// The chart does not own its statistics; it keeps a weak reference, so the statistics may
// go first (the chart then keeps its last mesh and draws nothing new). Every SetStats adds
// one more change handler; the chart removes all of them when it is destroyed, from the
// statistics that still live.
class StatsRadarChart : public ui::Component {
 public:
  StatsRadarChart() = default;
  // A chart drawn with the material and the texture its layout gives it.
  StatsRadarChart(ui::Material material, ui::Sprite texture)
      : radarMaterial(std::move(material)), radarTexture(std::move(texture)) {}
  ~StatsRadarChart() override;

  // Without a layout-given renderer the chart draws through its own element's one.
  void Awake() override;

  void SetStats(std::shared_ptr<Statistics> statistics);
  void ChartStatistics_OnStatsChanged(const Statistics& sender, const EventArgs& e);

  // Layout-given.
  ui::MeshRenderer* radarMeshRenderer = nullptr;
  ui::Material radarMaterial;
  ui::Sprite radarTexture;

 private:
  struct Registration {
    std::weak_ptr<Statistics> statistics;
    Statistics::HandlerId id;
  };

  void UpdateStatsVisual();

  std::weak_ptr<Statistics> stats;
  std::vector<Registration> registrations_;
};

}  // namespace vornik::score
