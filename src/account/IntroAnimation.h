#pragma once

#include "platform/ui/Component.h"

namespace vornik::ui {
class Element;
class FadeGroup;
class PartFinder;
}  // namespace vornik::ui

namespace vornik::account {

class OnIntroComplete;

// The intro on the start-up page, played once when it starts; its end is the end of the
// intro's state, reported to the OnIntroComplete hook on the same element. Parts, found
// by name when the screen attaches it: "startUpPage" with the hook, and below it "logo"
// and "appName", each with a fade group.
//
//   time (s)   | logo                        | appName
//   -----------|-----------------------------|---------------------------------
//   0.0 - 0.6  | fades in, grows 0.6 -> 1.0  | hidden
//   0.6 - 1.1  | stands                      | fades in, rises 60 units to its place
//   1.1 - 1.5  | grows 1.0 -> 1.04           | stands
//   1.5        | the state ends: OnIntroComplete::OnStateExit
class IntroAnimation : public ui::Component {
 public:
  static constexpr float LogoSeconds = 0.6f;
  static constexpr float NameSeconds = 0.5f;
  static constexpr float HoldSeconds = 0.4f;
  static constexpr float NameRise = 60;

  struct Parts {
    ui::Element* logo = nullptr;
    ui::FadeGroup* logoFade = nullptr;
    ui::Element* name = nullptr;
    ui::FadeGroup* nameFade = nullptr;
    OnIntroComplete* hook = nullptr;
  };
  static Parts FindParts(ui::PartFinder& find);

  explicit IntroAnimation(Parts parts) : parts_(parts) {}

  void Start() override;

 private:
  void ShowName();
  void Hold();
  void End();

  Parts parts_;
};

}  // namespace vornik::account
