#pragma once

#include "platform/ui/Facet.h"

namespace vornik::ui {

// One alpha over the element and its subtree. At alpha 0 the subtree is invisible and
// takes no pointer input; blocksInput false lets input pass at any alpha.
class FadeGroup : public Facet {
 public:
  using Facet::Facet;

  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha);  // clamped to 0..1
  bool BlocksInput() const { return blocksInput_; }
  void SetBlocksInput(bool blocks) { blocksInput_ = blocks; }

 private:
  float alpha_ = 1;
  bool blocksInput_ = true;
};

}  // namespace vornik::ui
