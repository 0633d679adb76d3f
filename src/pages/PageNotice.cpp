/*
 * Shows a page's conflict notice with its two choices, and the save state line in the page's
 * header. The static operations look the component up on the page and hand over to its private
 * methods; without it the setters do nothing and the queries answer false or empty. Open fills the
 * texts, binds the buttons and opens the dialog, and a tap goes through Bind, which closes the
 * notice before it runs the choice. The save state line has an element of its own, so closing the
 * notice leaves it as it is.
 */
#include "pages/PageNotice.h"

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "screens/parts/EditControlsParts.h"
#include "screens/parts/PageNoticeParts.h"

namespace vornik::pages {
namespace {

namespace names = screens::notice_parts;

PageNotice* Of(const ui::Element& page) { return page.GetComponent<PageNotice>(); }

void SetCaption(const PageNotice::Choice& choice, const char* text) {
  choice.caption->SetText(text);
  choice.element->SetAccessibleName(text);
}

PageNotice::Choice FindChoice(ui::PartFinder& find, const ui::Element* notice, const char* name) {
  PageNotice::Choice choice;
  choice.element = find.Find<ui::Element>(notice, name);
  choice.button = find.Find<ui::Button>(notice, name);
  // Both choices use the same label name, so the search starts at the choice's own element to keep
  // their captions apart.
  choice.caption = find.Find<ui::Text>(choice.element, names::Label);
  return choice;
}

}  // namespace

PageNotice::Parts PageNotice::FindParts(ui::PartFinder& find) {
  Parts p;
  p.notice = find.Find<ui::Element>(names::Notice);
  p.text = find.Find<ui::Text>(p.notice, names::NoticeText);
  p.first = FindChoice(find, p.notice, names::FirstButton);
  p.second = FindChoice(find, p.notice, names::SecondButton);
  p.close = find.Find<ui::Button>(p.notice, names::CloseButton);
  const ui::Element* header = find.Find<ui::Element>(screens::edit_parts::HeaderRow);
  p.saveState = find.Find<ui::Element>(header, names::SaveState);
  p.saveStateButton = find.Find<ui::Button>(header, names::SaveState);
  p.saveStateLabel = find.Find<ui::Text>(p.saveState, names::Label);
  return p;
}

std::string PageNotice::RetryStateText(int seconds) {
  return "Nicht gespeichert – neuer Versuch in " + std::to_string(seconds) + " s";
}

void PageNotice::Show(ui::Element& page, Kind kind, std::function<void()> first, std::function<void()> second) {
  if (PageNotice* notice = Of(page)) notice->Open(kind, std::move(first), std::move(second));
}

void PageNotice::Hide(ui::Element& page) {
  if (PageNotice* notice = Of(page)) notice->Close();
}

bool PageNotice::IsOpen(const ui::Element& page) {
  const PageNotice* notice = Of(page);
  return notice != nullptr && notice->parts_.notice->ActiveSelf();
}

void PageNotice::SetSaveState(ui::Element& page, const std::string& text, std::function<void()> onTap) {
  if (PageNotice* notice = Of(page)) notice->ShowSaveState(text, std::move(onTap));
}

std::string PageNotice::SaveStateOf(const ui::Element& page) {
  const PageNotice* notice = Of(page);
  return notice != nullptr ? notice->ShownSaveState() : std::string();
}

void PageNotice::Bind(ui::Button& button, std::function<void()> action) {
  button.RemoveAllActions();
  // Closing comes first so that an action which shows the notice again leaves it open. An empty
  // action, as Open gives the close button, only closes.
  button.AddAction([this, action = std::move(action)] {
    Close();
    if (action) action();
  });
}

void PageNotice::Open(Kind kind, std::function<void()> first, std::function<void()> second) {
  const bool changed = kind == Kind::ChangedElsewhere;
  const char* text = changed ? ChangedText : DeletedText;
  ui::Element& notice = *parts_.notice;
  parts_.text->SetText(text);
  notice.SetAccessibleName(text);
  SetCaption(parts_.first, changed ? KeepMineText : KeepText);
  SetCaption(parts_.second, changed ? TakeOtherText : RemoveText);
  Bind(*parts_.first.button, std::move(first));
  Bind(*parts_.second.button, std::move(second));
  Bind(*parts_.close, {});
  // Read before SetActive, which makes the answer true. A second Show while the notice is open
  // changes texts and actions but opens no second dialog, so one CloseDialog still matches one
  // OpenDialog.
  const bool wasOpen = notice.ActiveSelf();
  notice.SetActive(true);
  if (!wasOpen) GetRuntime().Input().OpenDialog(notice);
  GetRuntime().Announce(text);
}

void PageNotice::Close() {
  ui::Element& notice = *parts_.notice;
  // A choice's action may call Hide after Bind has already closed the notice; this return keeps
  // CloseDialog from running twice for one opening.
  if (!notice.ActiveSelf()) return;
  notice.SetActive(false);
  GetRuntime().Input().CloseDialog(notice);
}

// With unchanged text the new onTap is dropped, so calls with the same words must bring an
// equivalent action. A countdown going from 5 s to 4 s changes the text and so replaces the
// action.
void PageNotice::ShowSaveState(const std::string& text, std::function<void()> onTap) {
  // Asked every frame while a retry waits: the same words keep their action.
  if (parts_.saveState->ActiveSelf() == !text.empty() && ShownSaveState() == text) return;
  parts_.saveState->SetActive(!text.empty());
  parts_.saveState->SetAccessibleName(text);
  parts_.saveStateLabel->SetText(text);
  parts_.saveStateButton->RemoveAllActions();
  if (onTap) parts_.saveStateButton->AddAction(std::move(onTap));
}

std::string PageNotice::ShownSaveState() const {
  return parts_.saveState->ActiveSelf() ? parts_.saveStateLabel->GetText() : std::string();
}

}  // namespace vornik::pages
