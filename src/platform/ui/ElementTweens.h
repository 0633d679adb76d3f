#pragma once

#include "platform/tween/TweenEngine.h"
#include "platform/ui/Geometry.h"

namespace vornik::ui {

class Element;
class FadeGroup;
class Image;
class Slider;

using TweenHandle = tween::TweenEngine::Handle;

// Interpolation of the runtime's value types, component by component, for the engine.
Vec2 Interpolate(Vec2 from, Vec2 to, float t);
Color Interpolate(Color from, Color to, float t);

// The typed moves and fades of the UI, each one tween of the element's runtime. The
// tween's key is the thing passed in (the element for the transform, else the facet), so
// Tweens().Kill(&thing) stops it; its owner is always the element, so destroying the
// element, or KillTweens(element), stops it too.
//
//   helper    | animates                                | to
//   ----------|-----------------------------------------|-----------------------------------
//   MoveX     | anchored x                              | x
//   MoveY     | anchored y                              | y
//   SizeTo    | size delta                              | size
//   ScaleTo   | scale                                   | scale
//   RotateBy  | z rotation, by each step's part of the  | degrees more than where it was
//             | turn (turns running at once add up)     | (with no other turn meanwhile)
//   FadeTo    | a fade group's alpha                    | alpha
//   TintTo    | an image's colour                       | colour
//   FillTo    | an image's fill amount                  | amount
//   ValueTo   | a slider's value                        | value
TweenHandle MoveX(Element& element, float x, float duration);
TweenHandle MoveY(Element& element, float y, float duration);
TweenHandle SizeTo(Element& element, Vec2 size, float duration);
TweenHandle ScaleTo(Element& element, Vec2 scale, float duration);
TweenHandle RotateBy(Element& element, float degrees, float duration);
TweenHandle FadeTo(FadeGroup& group, float alpha, float duration);
TweenHandle TintTo(Image& image, Color color, float duration);
TweenHandle FillTo(Image& image, float amount, float duration);
TweenHandle ValueTo(Slider& slider, float value, float duration);

// Stops the tweens of the element and of its facets, without completing them.
void KillTweens(Element& element);

}  // namespace vornik::ui
