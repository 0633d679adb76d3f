#include "screens/EditControls.h"

#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "screens/DashboardTemplate.h"
#include "screens/parts/EditControlsParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/ShownWith.h"
#include "screens/Theme.h"

namespace vornik::screens {

namespace {

using ui::Element;
namespace names = edit_parts;
using ui::Vec2;

// The header band over the top of the page: the tiles scroll beneath it, and it holds the
// edit button, the age line and the save symbol.
constexpr float HeaderHeight = 170;
constexpr Vec2 EditButtonSize{320, theme::MinTarget + 6};
constexpr float ControlBarY = 200;  // above the page's indicator band
constexpr Vec2 ControlSize{310, theme::MinTarget + 6};
constexpr Vec2 ConfirmCardSize{900, 620};

using build::Pinned;

void BuildHeaderRow(Element& page) {
  Element& row = page.CreateChild(names::HeaderRow);
  row.SetAnchors({0, 1}, {1, 1});
  row.SetPivot({0.5f, 1});
  row.SetSizeDelta({0, HeaderHeight});
  // Opaque and taking the presses that land on it, so nothing scrolled beneath shows
  // through or is pressed through it.
  row.AddImage().SetColor(theme::Background);
  Element& edit = Pinned(row, names::EditButton, {0, 1}, {40, -(HeaderHeight - EditButtonSize.y) / 2}, EditButtonSize);
  build::BoldButton(edit, "Bearbeiten", theme::AccentDark);
}

// Asked by the delete button; the page goes only after "Löschen".
void BuildDeleteConfirm(Element& page) {
  Element& overlay = page.CreateChild(names::DeleteConfirm);
  // Over the whole page: it dims and takes the presses meant for the page below, and the
  // indicator row steps aside while it asks (BoxManager::PanelsChanged).
  overlay.Stretch();
  overlay.AddImage().SetColor(theme::Shade);

  Element& card = Pinned(overlay, names::Card, {0.5f, 0.5f}, {0, 0}, ConfirmCardSize);
  ui::Image& cardImage = card.AddImage();
  cardImage.SetColor(theme::Surface);
  cardImage.SetKind(ui::Image::Kind::Sliced);

  Element& question = Pinned(card, names::Question, {0.5f, 1}, {0, -70}, {820, 100});
  build::Label(question, "Seite wirklich löschen?",
               {.size = theme::HeadingSize, .color = theme::TextPrimary, .bold = true});
  Element& serial = Pinned(card, names::DeleteConfirmSerial, {0.5f, 1}, {0, -190}, {820, 90});
  build::Label(serial, "", {.size = theme::BodySize, .color = theme::TextSecondary});
  Element& note = Pinned(card, names::Note, {0.5f, 1}, {0, -280}, {820, 110});
  build::Label(note, "Die Kacheln dieser Seite werden aus deinem Konto entfernt.",
               {.size = theme::SmallSize, .color = theme::TextSecondary});

  Element& confirm = Pinned(card, names::ConfirmDeleteButton, {0, 0}, {50, 50}, {380, 130});
  build::BoldButton(confirm, "Löschen", theme::Danger);
  Element& cancel = Pinned(card, names::CancelDeleteButton, {1, 0}, {-50, 50}, {380, 130});
  build::BoldButton(cancel, "Abbrechen", theme::TextSecondary);

  overlay.SetActive(false);
}

// Shown only in edit mode.
void BuildControlBar(Element& page) {
  Element& bar = page.CreateChild(names::EditControls);
  bar.SetAnchors({0, 0}, {1, 0});
  bar.SetPivot({0.5f, 0});
  bar.SetAnchoredPosition({0, ControlBarY});
  bar.SetSizeDelta({0, ControlSize.y + 24});
  // A band of its own over the dimmed tiles while the buttons show, so they keep a light
  // ground.
  Element& ground = bar.CreateChild(names::Ground);
  ground.Stretch();
  ground.AddImage().SetColor(theme::Background);
  ground.SetActive(false);
  Element& remove = Pinned(bar, names::DeleteButton, {0, 0.5f}, {40, 0}, ControlSize);
  build::BoldButton(remove, "Seite löschen", theme::Danger);
  Element& add = Pinned(bar, names::AddButton, {0.5f, 0.5f}, {0, 0}, ControlSize);
  build::BoldButton(add, "Kachel +", theme::AccentDark);
  Element& done = Pinned(bar, names::DoneButton, {1, 0.5f}, {-40, 0}, ControlSize);
  build::BoldButton(done, "Fertig", theme::Success);
  // Above the bar's row, at its left: takes back the session's last change.
  Element& undo = Pinned(bar, names::UndoButton, {0, 1}, {40, ControlSize.y + 12}, ControlSize);
  build::BoldButton(undo, "Rückgängig", theme::AccentDark);
  for (Element* control : {&remove, &add, &done, &undo}) control->SetActive(false);
  bar.AddComponent<ShownWith>(ground, done);
}

}  // namespace

void BuildEditControls(Element& page) {
  BuildHeaderRow(page);
  BuildControlBar(page);
  BuildDeleteConfirm(page);
}

}  // namespace vornik::screens
