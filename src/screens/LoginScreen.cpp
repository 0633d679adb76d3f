#include "screens/LoginScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "account/IntroAnimation.h"
#include "account/LoginManager.h"
#include "account/OnIntroComplete.h"
#include "account/SignInRules.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/LegalTexts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {
namespace {

using ui::Element;

constexpr float FormWidth = 900;
constexpr float FieldHeight = 130;
constexpr float ToggleSide = 80;
// A check box row is a finger high, and so far from the next that they do not overlap.
constexpr float RowHeight = theme::MinTarget + 2;
constexpr float RowPitch = RowHeight + 2;
// A panel that slides in stands H ÷ 20 below the top and leaves as much room below.
constexpr float PanelShare = 0.9f;
constexpr float PanelButtonHeight = 130;
constexpr float PanelButtonBottom = 60;

ui::TextInput& AddField(Element& form, const std::string& name, float y, const std::string& placeholder) {
  Element& field = build::TopCentred(form, name, y, {FormWidth, FieldHeight});
  ui::Image& background = field.AddImage();
  background.SetColor(theme::Surface);
  background.SetKind(ui::Image::Kind::Sliced);
  background.SetOutline(theme::Outline, theme::OutlineWidth);
  ui::TextInput& input = field.AddTextInput();
  input.SetPlaceholder(placeholder);
  input.SetFontSize(theme::BodySize);
  input.SetTextColor(theme::TextPrimary);
  input.SetPlaceholderColor(theme::TextSecondary);
  return input;
}

// A row with a check box on the left and its label beside it; the toggle spans the row,
// so a press on the label toggles it too.
ui::Toggle& AddToggleRow(Element& form, const std::string& rowName, const std::string& toggleName, float y,
                         const std::string& text) {
  Element& row = build::TopCentred(form, rowName, y, {FormWidth, RowHeight});
  Element& box = row.CreateChild(toggleName);
  box.Stretch();
  ui::Toggle& toggle = build::CheckBox(box, ToggleSide);
  // Named by its label's words, as a reader says them.
  box.SetAccessibleName(ui::PlainText(text));

  Element& label = build::Region(row, toggleName + "Label", {0, 0}, {1, 1}, {.left = ToggleSide + 30});
  build::Label(label, text, {.horizontal = ui::Text::HAlign::Left});
  return toggle;
}

// Height the wrapped text needs at the width: a rough count of lines from the
// characters of each line (DejaVu Sans averages about half an em per character).
float TextHeight(std::string_view text, float width, float fontSize) {
  const float charsPerLine = std::max(1.0f, width / (fontSize * 0.52f));
  float lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("<br>", start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    lines += std::max(1.0f, std::ceil(static_cast<float>(line.size()) / charsPerLine));
    if (end == std::string_view::npos) break;
    start = end + 4;
  }
  return lines * fontSize * 1.3f + fontSize;
}

// One of a panel's answers along its bottom edge, rounded.
ui::Button& AnswerButton(Element& element, const std::string& caption, ui::Color fill, ui::Color captionColor) {
  element.SetOffsetMin({element.OffsetMin().x, PanelButtonBottom});
  element.SetOffsetMax({element.OffsetMax().x, PanelButtonBottom + PanelButtonHeight});
  ui::Button& button = build::TextButton(element, caption, fill, {.color = captionColor});
  element.GetImage()->SetKind(ui::Image::Kind::Sliced);
  return button;
}

// A panel that slides up from below the screen: a title, the scrolling text and the
// two answers. It waits out of view (−H − 350); the controller slides it.
void BuildPanel(Element& form, account::LoginManager& manager, const std::string& name, const std::string& title,
                const char* text, void (account::LoginManager::*answer)(bool)) {
  const float height = static_cast<float>(form.GetRuntime().ScreenHeight());
  Element& panel = form.CreateChild(name);
  panel.SetAccessibleRole(ui::Role::Dialog);
  panel.SetAccessibleName(title);
  panel.SetAnchors({0, 1}, {1, 1});
  panel.SetPivot({0.5f, 1});
  panel.SetSizeDelta({-60, height * PanelShare});
  panel.SetAnchoredPosition({0, -height - 350});
  ui::Image& background = panel.AddImage();
  background.SetColor(theme::Surface);
  background.SetKind(ui::Image::Kind::Sliced);

  build::Label(build::TopCentred(panel, "title", 50, {FormWidth, 110}), title,
               {.size = theme::HeadingSize, .bold = true});

  Element& viewport = build::Region(panel, "text", {0, 0}, {1, 1},
                                    {.left = 50, .bottom = 60 + PanelButtonHeight + 40, .right = 50, .top = 190});
  ui::ScrollView& scroll = viewport.AddScrollView();
  scroll.SetVertical(true);
  Element& content = viewport.CreateChild("content");
  content.SetAnchors({0, 1}, {1, 1});
  content.SetPivot({0.5f, 1});
  content.SetAnchoredPosition({0, 0});
  const float width = 1080 - 60 - 100;
  content.SetSizeDelta({0, TextHeight(text, width, theme::SmallSize)});
  build::Label(content, text,
               {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left,
                .vertical = ui::Text::VAlign::Top});
  scroll.SetContent(&content);

  account::LoginManager* owner = &manager;
  Element& decline = build::Region(panel, "decline", {0, 0}, {0.5f, 0}, {.left = 50, .right = 20});
  AnswerButton(decline, "Ablehnen", theme::Surface, theme::TextPrimary).AddAction([owner, answer] {
    (owner->*answer)(false);
  });
  build::Outlined(decline);
  Element& accept = build::Region(panel, "accept", {0.5f, 0}, {1, 0}, {.left = 20, .right = 50});
  AnswerButton(accept, "Akzeptieren", theme::AccentDark, theme::OnFill).AddAction([owner, answer] {
    (owner->*answer)(true);
  });
}

void BuildForm(Element& root, account::LoginManager& manager) {
  Element& form = root.CreateChild("login");
  form.Stretch();
  form.AddImage().SetColor(theme::Background);

  build::Label(build::TopCentred(form, "title", 230, {FormWidth, 120}), "Willkommen bei Vornik",
               {.size = theme::TitleSize, .bold = true});
  build::Label(build::TopCentred(form, "subtitle", 360, {FormWidth, 90}), "Melde dich an oder lege ein neues Konto an.",
               {.color = theme::TextSecondary});

  // Each field takes what the backend accepts, counted in bytes as it counts them.
  ui::TextInput& mail = AddField(form, "mail_Input", 500, "E-Mail-Adresse");
  mail.SetCharacterLimit(0);
  mail.SetByteLimit(static_cast<int>(account_limits::MaxEmailBytes));
  ui::TextInput& password = AddField(form, "password_Input", 660, "Passwort");
  password.SetContentType(ui::TextInput::ContentType::Password);
  password.SetCharacterLimit(0);
  password.SetByteLimit(static_cast<int>(account_limits::MaxPasswordBytes));

  account::LoginManager* owner = &manager;
  AddToggleRow(form, "showPasswordRow", "showPassword", 810, "Passwort anzeigen")
      .OnValueChanged.Add([owner](bool visible) { owner->ChangePasswordVisibility(visible); });
  AddToggleRow(form, "agbRow", "agbTog", 810 + RowPitch, "Ich akzeptiere die <b>Nutzungsbedingungen</b>.");
  AddToggleRow(form, "dsgvoRow", "dsgvoTog", 810 + 2 * RowPitch, "Ich akzeptiere die <b>Datenschutzhinweise</b>.");
  AddToggleRow(form, "remRow", "remTog", 810 + 3 * RowPitch, "Angemeldet bleiben");
  // Under the label, reaching into the gap above the button; empty unless this device
  // cannot keep a password.
  Element& note = build::Region(*form.Find("remRow"), "remNote", {0, 0}, {1, 0},
                                {.left = ToggleSide + 30, .bottom = -26, .top = -26});
  build::Label(note, "", {.size = theme::SmallSize, .color = theme::Danger, .horizontal = ui::Text::HAlign::Left});

  Element& button = build::TopCentred(form, "loginButton", 1350, {FormWidth, 140});
  ui::Image& buttonImage = button.AddImage();
  buttonImage.SetColor(account::LoginManager::DisabledBackground);
  buttonImage.SetKind(ui::Image::Kind::Sliced);
  Element& label = button.CreateChild("login_text");
  label.Stretch();
  build::Label(label, account::LoginLabel, {.size = theme::HeadingSize, .color = account::LoginManager::DisabledLabel});
  ui::Button& loginButton = button.AddButton();
  loginButton.SetInteractable(false);
  loginButton.AddAction([owner] { owner->LoginWithAccount(); });

  build::Label(build::TopCentred(form, "feedback", 1530, {FormWidth, 120}), "");
  // The form scrolls where the screen is shorter than it (from 800 units up every control
  // can be brought under a finger); while it fits, nothing moves. The panels, built next,
  // slide over it.
  build::ScrollingBody(form, {}, 0, 0);
  // Beneath the panels, over the form while one is open (the controller shows it).
  Element& scrim = form.CreateChild("panelScrim");
  scrim.Stretch();
  scrim.AddImage().SetColor(theme::Scrim);
  scrim.SetActive(false);

  BuildPanel(form, manager, "agbPanel", legal::TermsTitle, legal::Terms, &account::LoginManager::AGB);
  BuildPanel(form, manager, "dsgvoPanel", legal::PrivacyTitle, legal::Privacy, &account::LoginManager::DSGVO);
}

// Over the sign-in screen until the intro has ended; the controller fades it out.
void BuildStartUpPage(Element& root) {
  Element& page = root.CreateChild("startUpPage");
  page.Stretch();
  page.AddImage().SetColor(theme::Surface);
  page.AddFadeGroup();

  Element& logo = page.CreateChild("logo");
  logo.SetAnchoredPosition({0, 120});
  logo.SetSizeDelta({720, 240});
  logo.AddFadeGroup().SetBlocksInput(false);
  build::Picture(logo, "Sprites/logo");

  Element& name = page.CreateChild("appName");
  name.SetAnchoredPosition({0, -90});
  name.SetSizeDelta({FormWidth, 120});
  name.AddFadeGroup().SetBlocksInput(false);
  build::Label(name, "Vornik Dashboard", {.size = theme::TitleSize, .bold = true});

  page.AddComponent<account::OnIntroComplete>();
  page.AddComponent<account::IntroAnimation>();
}

}  // namespace

ui::Template LoginScreen() {
  return [](Element& root) {
    root.Stretch();
    auto& manager = root.AddComponent<account::LoginManager>();
    BuildForm(root, manager);
    BuildStartUpPage(root);
  };
}

}  // namespace vornik::screens
