#include "platform/ui/MeshRenderer.h"

namespace vornik::ui {

void MeshRenderer::SetMesh(Mesh mesh) {
  mesh_ = std::move(mesh);
  ++meshVersion_;
  Touch();
}

void MeshRenderer::SetMaterial(Material material) {
  if (!(material_ == material)) {
    material_ = std::move(material);
    Touch();
  }
}

}  // namespace vornik::ui
