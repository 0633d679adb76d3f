#pragma once

#include <string>
#include <vector>

#include "platform/ui/Facet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Sprite.h"

namespace vornik::ui {

struct Mesh {
  std::vector<Vec3> vertices;  // in the element's local units, origin at its pivot
  std::vector<Vec2> uv;        // one per vertex
  std::vector<int> triangles;  // three vertex indices per triangle
};

struct Material {
  Sprite texture;
  Color color{};
  bool operator==(const Material&) const = default;
};

// Draws a triangle mesh inside its element.
class MeshRenderer : public Facet {
 public:
  using Facet::Facet;

  const Mesh& GetMesh() const { return mesh_; }
  void SetMesh(Mesh mesh);
  const Material& GetMaterial() const { return material_; }
  void SetMaterial(Material material);
  int MeshVersion() const { return meshVersion_; }

 private:
  Mesh mesh_;
  Material material_;
  int meshVersion_ = 0;
};

}  // namespace vornik::ui
