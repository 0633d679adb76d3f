#include "platform/ui/ElementTweens.h"

#include <memory>

#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"

namespace vornik::ui {
namespace {

tween::TweenEngine& EngineOf(const Element& element) { return element.GetRuntime().Tweens(); }

}  // namespace

// Goes through the scalar version, so vectors and colours follow the same rule as plain numbers.
Vec2 Interpolate(Vec2 from, Vec2 to, float t) {
  return {tween::Interpolate(from.x, to.x, t), tween::Interpolate(from.y, to.y, t)};
}

// Between two colours of one palette role the role stays (a fade of a themed colour
// follows the theme); between others the mix is a plain colour until the end value.
Color Interpolate(Color from, Color to, float t) {
  return {tween::Interpolate(from.r, to.r, t), tween::Interpolate(from.g, to.g, t), tween::Interpolate(from.b, to.b, t),
          tween::Interpolate(from.a, to.a, t), from.role == to.role ? to.role : std::uint8_t{0}};
}

// SetAnchoredX takes the current y at each step, so changes made to y meanwhile are kept.
TweenHandle MoveX(Element& element, float x, float duration) {
  return EngineOf(element).To(
      {&element, &element}, [&element] { return element.AnchoredPosition().x; },
      [&element](float v) { element.SetAnchoredX(v); }, x, duration);
}

TweenHandle MoveY(Element& element, float y, float duration) {
  return EngineOf(element).To(
      {&element, &element}, [&element] { return element.AnchoredPosition().y; },
      [&element](float v) { element.SetAnchoredY(v); }, y, duration);
}

TweenHandle SizeTo(Element& element, Vec2 size, float duration) {
  return EngineOf(element).To(
      {&element, &element}, [&element] { return element.SizeDelta(); }, [&element](Vec2 v) { element.SetSizeDelta(v); },
      size, duration);
}

TweenHandle ScaleTo(Element& element, Vec2 scale, float duration) {
  return EngineOf(element).To(
      {&element, &element}, [&element] { return element.Scale(); }, [&element](Vec2 v) { element.SetScale(v); }, scale,
      duration);
}

// The tween runs over the turn made so far (0 to degrees) and adds each step's part of
// it to the rotation as it stands, so that turns running at once add up and one that
// ends or is stopped leaves the others' turns where they are.
TweenHandle RotateBy(Element& element, float degrees, float duration) {
  auto turned = std::make_shared<float>(0.0f);
  return EngineOf(element).To(
      {&element, &element}, [turned] { return *turned; },
      [&element, turned](float v) {
        element.SetRotationZ(element.RotationZ() + (v - *turned));
        *turned = v;
      },
      degrees, duration);
}

TweenHandle FadeTo(FadeGroup& group, float alpha, float duration) {
  return EngineOf(group.GetElement())
      .To(
          {&group, &group.GetElement()}, [&group] { return group.Alpha(); }, [&group](float v) { group.SetAlpha(v); },
          alpha, duration);
}

TweenHandle TintTo(Image& image, Color color, float duration) {
  return EngineOf(image.GetElement())
      .To(
          {&image, &image.GetElement()}, [&image] { return image.GetColor(); },
          [&image](Color v) { image.SetColor(v); }, color, duration);
}

TweenHandle FillTo(Image& image, float amount, float duration) {
  return EngineOf(image.GetElement())
      .To(
          {&image, &image.GetElement()}, [&image] { return image.FillAmount(); },
          [&image](float v) { image.SetFillAmount(v); }, amount, duration);
}

TweenHandle ValueTo(Slider& slider, float value, float duration) {
  return EngineOf(slider.GetElement())
      .To(
          {&slider, &slider.GetElement()}, [&slider] { return slider.Value(); },
          [&slider](float v) { slider.SetValue(v); }, value, duration);
}

// Goes by owner, as facet tweens have the facet as key and a kill by the element's key would miss
// them. Child elements own their tweens, which run on.
void KillTweens(Element& element) { EngineOf(element).KillOwned(&element); }

}  // namespace vornik::ui
