/*
 * Plays the start-up intro as a chain of tweens: Start fades and grows the logo, and the
 * completion of one step starts the next, through ShowName and Hold to End, which informs the
 * hook.
 */
#include "account/IntroAnimation.h"

#include "account/OnIntroComplete.h"
#include "platform/ui/Element.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "screens/parts/LoginScreenParts.h"

namespace vornik::account {

IntroAnimation::Parts IntroAnimation::FindParts(ui::PartFinder& find) {
  namespace names = screens::login_parts;
  Parts p;
  const ui::Element* page = find.Find<ui::Element>(names::StartUpPage);
  p.hook = find.Find<OnIntroComplete>(names::StartUpPage);
  p.logo = find.Find<ui::Element>(page, names::Logo);
  p.logoFade = find.Find<ui::FadeGroup>(page, names::Logo);
  p.name = find.Find<ui::Element>(page, names::AppName);
  p.nameFade = find.Find<ui::FadeGroup>(page, names::AppName);
  return p;
}

void IntroAnimation::Start() {
  // Hidden before any tween runs; the name stays so until ShowName.
  parts_.nameFade->SetAlpha(0);
  parts_.logoFade->SetAlpha(0);
  parts_.logo->SetScale({0.6f, 0.6f});
  ui::FadeTo(*parts_.logoFade, 1, LogoSeconds);
  ui::ScaleTo(*parts_.logo, {1, 1}, LogoSeconds).OnComplete([this] { ShowName(); });
}

void IntroAnimation::ShowName() {
  ui::Element& name = *parts_.name;
  ui::Vec2 place = name.AnchoredPosition();
  // The laid-out place is read before the shift, so the tween can return to it: a name at y 100
  // starts at 40 and rises to 100.
  name.SetAnchoredY(place.y - NameRise);
  ui::FadeTo(*parts_.nameFade, 1, NameSeconds);
  ui::MoveY(name, place.y, NameSeconds).OnComplete([this] { Hold(); });
}

void IntroAnimation::Hold() {
  ui::ScaleTo(*parts_.logo, {1.04f, 1.04f}, HoldSeconds).OnComplete([this] { End(); });
}

void IntroAnimation::End() { parts_.hook->OnStateExit(); }

}  // namespace vornik::account
