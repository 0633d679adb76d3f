#include "score/StatsRadarChart.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "platform/ui/Element.h"

namespace vornik::score {

namespace {

constexpr int AxisCount = 5;
constexpr float AxisStepDegrees = 72.0f;

// Turns a vector about the z axis by the given degrees (counter-clockwise for positive
// angles, as seen with x to the right and y up), in single precision.
ui::Vec3 RotateAboutZ(ui::Vec3 v, float degrees) {
  float radians = degrees * (std::numbers::pi_v<float> / 180.0f);
  float cs = std::cos(radians);
  float sn = std::sin(radians);
  return {cs * v.x - sn * v.y, sn * v.x + cs * v.y, v.z};
}

ui::Vec3 Scaled(ui::Vec3 v, float factor) { return {v.x * factor, v.y * factor, v.z * factor}; }

}  // namespace

ui::Mesh BuildRadarMesh(const std::array<float, 5>& normalized) {
  ui::Mesh mesh;
  std::vector<ui::Vec3> vertices(AxisCount + 1);
  std::vector<ui::Vec2> uv(AxisCount + 1);
  std::vector<int> triangles(AxisCount * 3);

  const ui::Vec3 up{0.0f, 1.0f, 0.0f};
  vertices[0] = {0.0f, 0.0f, 0.0f};
  uv[0] = {0.0f, 0.0f};
  for (int k = 1; k <= AxisCount; ++k) {
    // Negative angles turn clockwise: the axes run clockwise from straight up.
    ui::Vec3 axis = RotateAboutZ(up, -AxisStepDegrees * static_cast<float>(k - 1));
    vertices[k] = Scaled(Scaled(axis, ChartRadius), normalized[k - 1]);
    uv[k] = {1.0f, 1.0f};
  }
  // Centre, axis k, next axis clockwise; the last triangle closes between axis 5 and 1.
  for (int k = 1; k <= AxisCount; ++k) {
    int first = (k - 1) * 3;
    triangles[first] = 0;
    triangles[first + 1] = k;
    triangles[first + 2] = k % AxisCount + 1;
  }

  mesh.vertices = std::move(vertices);
  mesh.uv = std::move(uv);
  mesh.triangles = std::move(triangles);
  return mesh;
}

StatsRadarChart::~StatsRadarChart() {
  for (const Registration& registration : registrations_) {
    if (auto statistics = registration.statistics.lock()) {
      statistics->RemoveStatsChangedHandler(registration.id);
    }
  }
}

void StatsRadarChart::Awake() {
  if (radarMeshRenderer == nullptr) {
    radarMeshRenderer = GetElement().GetMeshRenderer();
  }
}

void StatsRadarChart::SetStats(std::shared_ptr<Statistics> statistics) {
  if (!statistics) {
    return;
  }
  stats = statistics;
  // An earlier registration stays: after two calls every change redraws twice.
  Statistics::HandlerId id = statistics->AddStatsChangedHandler(
      [this](const Statistics& sender, const EventArgs& e) { ChartStatistics_OnStatsChanged(sender, e); });
  registrations_.push_back({statistics, id});
  UpdateStatsVisual();
}

void StatsRadarChart::ChartStatistics_OnStatsChanged(const Statistics& /*sender*/, const EventArgs& /*e*/) {
  UpdateStatsVisual();
}

void StatsRadarChart::UpdateStatsVisual() {
  auto statistics = stats.lock();
  if (!statistics || radarMeshRenderer == nullptr) {
    return;
  }
  std::array<float, 5> normalized{};
  for (std::size_t i = 0; i < normalized.size(); ++i) {
    normalized[i] = statistics->GetStatNormalized(AllStatTypes[i]);
  }
  radarMeshRenderer->SetMesh(BuildRadarMesh(normalized));
  ui::Material material = radarMaterial;
  material.texture = radarTexture;
  radarMeshRenderer->SetMaterial(std::move(material));
}

}  // namespace vornik::score
