/*
 * Plays the intro as a chain of tweens in which the completion of each step starts the next:
 * Start, ShowName, Hold, End. Start checks both parts and goes straight to End if one is missing,
 * so later steps use them without checking again.
 */
#include "account/IntroAnimation.h"

#include "account/OnIntroComplete.h"
#include "platform/log/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Runtime.h"

namespace vornik::account {
namespace {

ui::Element* Part(const ui::Element& root, const char* name) {
  ui::Element* element = root.FindDescendant(name);
  // A part without a fade group counts as missing, because the steps dereference the group
  // unchecked.
  if (element == nullptr || element->GetFadeGroup() == nullptr) {
    Log::Write(std::string("Intro: part ") + name + " is missing");
    return nullptr;
  }
  return element;
}

}  // namespace

void IntroAnimation::Start() {
  ui::Element* logo = Part(GetElement(), "logo");
  ui::Element* name = Part(GetElement(), "appName");
  if (logo == nullptr || name == nullptr) {
    End();  // without its pictures the intro has nothing to show; the app goes on
    return;
  }
  name->GetFadeGroup()->SetAlpha(0);
  logo->GetFadeGroup()->SetAlpha(0);
  logo->SetScale({0.6f, 0.6f});
  ui::FadeTo(*logo->GetFadeGroup(), 1, LogoSeconds);
  ui::ScaleTo(*logo, {1, 1}, LogoSeconds).OnComplete([this] { ShowName(); });
}

void IntroAnimation::ShowName() {
  ui::Element* name = GetElement().FindDescendant("appName");
  ui::Vec2 place = name->AnchoredPosition();
  // The place set by the layout is read before the shift, so the move ends exactly there.
  name->SetAnchoredY(place.y - NameRise);
  ui::FadeTo(*name->GetFadeGroup(), 1, NameSeconds);
  ui::MoveY(*name, place.y, NameSeconds).OnComplete([this] { Hold(); });
}

void IntroAnimation::Hold() {
  ui::Element* logo = GetElement().FindDescendant("logo");
  ui::ScaleTo(*logo, {1.04f, 1.04f}, HoldSeconds).OnComplete([this] { End(); });
}

void IntroAnimation::End() {
  if (auto* hook = GetElement().GetComponent<OnIntroComplete>()) {
    hook->OnStateExit();
  } else {
    Log::Write("Intro: no OnIntroComplete hook on the start-up page");
  }
}

}  // namespace vornik::account
