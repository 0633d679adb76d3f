#include "pages/PageNotice.h"

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"

namespace vornik::pages {
namespace {

void SetCaption(ui::Element* button, const char* text) {
  if (button == nullptr) return;
  if (ui::Element* label = button->Find("Label"); label != nullptr && label->GetText() != nullptr) {
    label->GetText()->SetText(text);
  }
  button->SetAccessibleName(text);
}

// Replaces the button's actions by one that closes the notice and then runs `action`.
void Bind(ui::Element* button, ui::Element& page, std::function<void()> action) {
  if (button == nullptr || button->GetButton() == nullptr) return;
  ui::Button& control = *button->GetButton();
  control.RemoveAllActions();
  ui::Element* owner = &page;
  control.AddAction([owner, action = std::move(action)] {
    PageNotice::Hide(*owner);
    if (action) action();
  });
}

}  // namespace

std::string PageNotice::RetryStateText(int seconds) {
  return "Nicht gespeichert – neuer Versuch in " + std::to_string(seconds) + " s";
}

void PageNotice::Show(ui::Element& page, Kind kind, std::function<void()> first, std::function<void()> second) {
  ui::Element* notice = page.Find("pageNotice");
  if (notice == nullptr) return;
  const bool changed = kind == Kind::ChangedElsewhere;
  const char* text = changed ? ChangedText : DeletedText;
  if (ui::Element* line = notice->Find("noticeText"); line != nullptr && line->GetText() != nullptr) {
    line->GetText()->SetText(text);
  }
  notice->SetAccessibleName(text);
  ui::Element* firstButton = notice->Find("noticeFirstButton");
  ui::Element* secondButton = notice->Find("noticeSecondButton");
  SetCaption(firstButton, changed ? KeepMineText : KeepText);
  SetCaption(secondButton, changed ? TakeOtherText : RemoveText);
  Bind(firstButton, page, std::move(first));
  Bind(secondButton, page, std::move(second));
  Bind(notice->Find("closeButton"), page, {});
  const bool wasOpen = notice->ActiveSelf();
  notice->SetActive(true);
  if (!wasOpen) page.GetRuntime().Input().OpenDialog(*notice);
  page.GetRuntime().Announce(text);
}

void PageNotice::Hide(ui::Element& page) {
  ui::Element* notice = page.Find("pageNotice");
  if (notice == nullptr || !notice->ActiveSelf()) return;
  notice->SetActive(false);
  page.GetRuntime().Input().CloseDialog(*notice);
}

bool PageNotice::IsOpen(const ui::Element& page) {
  const ui::Element* notice = page.Find("pageNotice");
  return notice != nullptr && notice->ActiveSelf();
}

void PageNotice::SetSaveState(ui::Element& page, const std::string& text, std::function<void()> onTap) {
  ui::Element* state = page.Find("headerRow/saveState");
  if (state == nullptr) return;
  // Asked every frame while a retry waits: the same words keep their action.
  if (state->ActiveSelf() == !text.empty() && SaveStateOf(page) == text) return;
  state->SetActive(!text.empty());
  state->SetAccessibleName(text);
  if (ui::Element* label = state->Find("Label"); label != nullptr && label->GetText() != nullptr) {
    label->GetText()->SetText(text);
  }
  if (ui::Button* button = state->GetButton()) {
    button->RemoveAllActions();
    if (onTap) button->AddAction(std::move(onTap));
  }
}

std::string PageNotice::SaveStateOf(const ui::Element& page) {
  const ui::Element* state = page.Find("headerRow/saveState");
  if (state == nullptr || !state->ActiveSelf()) return {};
  const ui::Element* label = state->Find("Label");
  return label != nullptr && label->GetText() != nullptr ? label->GetText()->GetText() : std::string();
}

}  // namespace vornik::pages
