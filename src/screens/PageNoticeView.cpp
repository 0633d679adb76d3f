/*
 * Builds two groups of elements, a bordered card with two choices and a single tappable line, and
 * leaves both switched off. Apart from the close sign, their texts start empty, so whoever
 * activates a group has to fill it first. The parts are reached through the names in notice_parts,
 * which makes those names and their nesting the contract with other code.
 */
#include "screens/PageNoticeView.h"

#include "platform/ui/Accessible.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/parts/PageNoticeParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {
namespace {

using build::Pinned;
using ui::Element;
namespace names = notice_parts;

constexpr float HeaderHeight = 170;  // the header row's, which the band hangs beneath
constexpr float NoticeHeight = 330;
constexpr ui::Vec2 ChoiceSize{440, theme::MinTarget + 6};
constexpr ui::Vec2 CloseSize{theme::MinTarget + 6, theme::MinTarget + 6};
// Beneath the age line, level with it on the right.
constexpr ui::Vec2 SaveStateCorner{-140, -112};
// Starting 112 below the row's top, a height of 50 ends at 162, inside the 170 of the header row
// and so clear of the notice band.
constexpr ui::Vec2 SaveStateSize{760, 50};

ui::Button& Choice(Element& card, const char* name, ui::Vec2 anchor, ui::Vec2 position, ui::Color fill) {
  Element& element = Pinned(card, name, anchor, position, ChoiceSize);
  return build::TextButton(element, "", fill, {.size = theme::SmallSize, .color = theme::OnFill, .bold = true});
}

}  // namespace

void BuildPageNotice(Element& page) {
  Element& notice = page.CreateChild(names::Notice);
  notice.SetAnchors({0, 1}, {1, 1});
  notice.SetPivot({0.5f, 1});
  notice.SetAnchoredPosition({0, -HeaderHeight});
  // The anchors span the page's width, so -60 is relative: with the centred pivot the card stops
  // 30 short of each side. Vertically they coincide, so the height is absolute and the card runs
  // from 170 to 500 below the page's top.
  notice.SetSizeDelta({-60, NoticeHeight});
  ui::Image& card = notice.AddImage();
  card.SetColor(theme::Surface);
  card.SetKind(ui::Image::Kind::Sliced);
  card.SetOutline(theme::Danger, theme::OutlineWidth);
  notice.SetAccessibleRole(ui::Role::Dialog);

  Element& text = Pinned(notice, names::NoticeText, {0, 1}, {40, -30}, {820, 130});
  build::Label(
      text, "",
      {.size = theme::BodySize, .color = theme::TextPrimary, .bold = true, .horizontal = ui::Text::HAlign::Left});
  Choice(notice, names::FirstButton, {0, 0}, {40, 36}, theme::AccentDark);
  Choice(notice, names::SecondButton, {1, 0}, {-40, 36}, theme::TextSecondary);
  Element& close = Pinned(notice, names::CloseButton, {1, 1}, {-24, -24}, CloseSize);
  build::CloseButton(close);
  notice.SetActive(false);
}

void BuildSaveState(Element& headerRow) {
  Element& state = Pinned(headerRow, names::SaveState, {1, 1}, SaveStateCorner, SaveStateSize);
  // A tap on the line acts (retry now, the notice again); it has no fill of its own.
  state.AddImage().SetColor(theme::Background);
  state.AddButton();
  Element& label = state.CreateChild(names::Label);
  label.Stretch();
  build::Label(label, "",
               {.size = theme::SmallSize, .color = theme::Danger, .bold = true, .horizontal = ui::Text::HAlign::Right});
  state.SetActive(false);
}

}  // namespace vornik::screens
