/*
 * Builds the two ends of signing out, which meet only through the runtime: the button looks the
 * dialog component up at each press, so neither builder needs the other to have run first. While
 * no dialog is found, a press does nothing. The confirmation is assembled, hidden, and then handed
 * with its two answer buttons to the dialog.
 */
#include "screens/SignOutControls.h"

#include "account/SignOutDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "screens/parts/SignOutParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {

namespace {

using ui::Element;
namespace names = sign_out_parts;

constexpr ui::Vec2 CardSize{900, 480};
// Two answers share the card's width: 50 + 380 + 40 between them + 380 + 50 = 900, so a change
// here or to the card also affects the offsets below.
constexpr ui::Vec2 AnswerSize{380, 130};

}  // namespace

void BuildSignOutButton(Element& parent, ui::Vec2 corner) {
  Element& control = build::Pinned(parent, names::SignOutButton, {0, 1}, corner, SignOutButtonSize);
  ui::Button& button = build::BoldButton(control, "Abmelden", theme::AccentDark);
  ui::Runtime& runtime = parent.GetRuntime();
  // The action keeps a reference to the runtime, which must outlive the button.
  button.AddAction([&runtime] {
    if (account::SignOutDialog* dialog = runtime.FindComponent<account::SignOutDialog>()) dialog->Open();
  });
}

void BuildSignOutConfirm(Element& mainScreen) {
  Element& overlay = mainScreen.CreateChild(names::SignOutConfirm);
  // Over the whole screen: it dims and takes every press meant for what lies below.
  overlay.Stretch();
  overlay.AddImage().SetColor(theme::Shade);
  overlay.SetAccessibleRole(ui::Role::Dialog);
  overlay.SetAccessibleName("Wirklich abmelden?");

  Element& card = build::Pinned(overlay, names::Card, {0.5f, 0.5f}, {0, 0}, CardSize);
  ui::Image& cardImage = card.AddImage();
  cardImage.SetColor(theme::Surface);
  cardImage.SetKind(ui::Image::Kind::Sliced);

  Element& question = build::Pinned(card, names::Question, {0.5f, 1}, {0, -80}, {820, 120});
  build::Label(question, "Wirklich abmelden?", {.size = theme::HeadingSize, .color = theme::TextPrimary, .bold = true});

  Element& signOut = build::Pinned(card, names::ConfirmSignOutButton, {0, 0}, {50, 60}, AnswerSize);
  ui::Button& signOutButton = build::BoldButton(signOut, "Abmelden", theme::Danger);
  Element& cancel = build::Pinned(card, names::CancelSignOutButton, {1, 0}, {-50, 60}, AnswerSize);
  ui::Button& cancelButton = build::BoldButton(cancel, "Abbrechen", theme::TextSecondary);

  overlay.SetActive(false);
  // On the main screen, not on the overlay: a component of an inactive element is not stepped.
  mainScreen.AddComponent<account::SignOutDialog>(overlay, signOutButton, cancelButton);
}

}  // namespace vornik::screens
