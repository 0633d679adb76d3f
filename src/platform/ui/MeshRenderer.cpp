/*
 * Stores mesh and material; each SetMesh advances the version, even for equal data.
 */
#include "platform/ui/MeshRenderer.h"

namespace vornik::ui {

void MeshRenderer::SetMesh(Mesh mesh) {
  mesh_ = std::move(mesh);
  ++meshVersion_;
  Touch();
}

void MeshRenderer::SetMaterial(Material material) { Change(material_, material); }

}  // namespace vornik::ui
