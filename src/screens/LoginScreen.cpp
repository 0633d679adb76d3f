#include "screens/LoginScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "account/IntroAnimation.h"
#include "account/LoginManager.h"
#include "account/OnIntroComplete.h"
#include "account/SignInRules.h"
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
#include "screens/Theme.h"

namespace vornik::screens {
namespace {

using ui::Element;

constexpr float FormWidth = 900;
constexpr float FieldHeight = 130;
constexpr float ToggleSide = 80;
constexpr float RowHeight = 100;
// A panel that slides in stands H ÷ 20 below the top and leaves as much room below.
constexpr float PanelShare = 0.9f;
constexpr float PanelButtonHeight = 130;

Element& TopCentred(Element& parent, const std::string& name, float y, ui::Vec2 size) {
  Element& element = parent.CreateChild(name);
  element.SetAnchors({0.5f, 1}, {0.5f, 1});
  element.SetPivot({0.5f, 1});
  element.SetAnchoredPosition({0, -y});
  element.SetSizeDelta(size);
  return element;
}

ui::Text& AddLabel(Element& element, const std::string& text, float size, ui::Color color,
                   ui::Text::HAlign align = ui::Text::HAlign::Center) {
  ui::Text& label = element.AddText();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetColor(color);
  label.SetAlignment(align, ui::Text::VAlign::Middle);
  return label;
}

ui::Button& AddTextButton(Element& element, const std::string& text, ui::Color fill, ui::Color textColor) {
  ui::Image& background = element.AddImage();
  background.SetColor(fill);
  background.SetKind(ui::Image::Kind::Sliced);
  Element& label = element.CreateChild("Label");
  label.Stretch();
  AddLabel(label, text, theme::BodySize, textColor);
  return element.AddButton();
}

ui::TextInput& AddField(Element& form, const std::string& name, float y, const std::string& placeholder) {
  Element& field = TopCentred(form, name, y, {FormWidth, FieldHeight});
  ui::Image& background = field.AddImage();
  background.SetColor(theme::TileGrey);
  background.SetKind(ui::Image::Kind::Sliced);
  ui::TextInput& input = field.AddTextInput();
  input.SetPlaceholder(placeholder);
  input.SetFontSize(theme::BodySize);
  input.SetTextColor(theme::TextPrimary);
  return input;
}

// A row with a check box on the left and its label beside it; the box shows the state.
ui::Toggle& AddToggleRow(Element& form, const std::string& rowName, const std::string& toggleName, float y,
                         const std::string& text) {
  Element& row = TopCentred(form, rowName, y, {FormWidth, RowHeight});
  Element& box = row.CreateChild(toggleName);
  box.SetAnchors({0, 0.5f}, {0, 0.5f});
  box.SetPivot({0, 0.5f});
  box.SetSizeDelta({ToggleSide, ToggleSide});
  ui::Image& boxImage = box.AddImage();
  boxImage.SetColor(theme::Disabled);
  ui::Toggle& toggle = box.AddToggle();
  toggle.OnValueChanged.Add([&boxImage](bool isOn) { boxImage.SetColor(isOn ? theme::Accent : theme::Disabled); });

  Element& label = row.CreateChild(toggleName + "Label");
  label.SetAnchors({0, 0}, {1, 1});
  label.SetOffsetMin({ToggleSide + 30, 0});
  label.SetOffsetMax({0, 0});
  AddLabel(label, text, theme::BodySize, theme::TextPrimary, ui::Text::HAlign::Left);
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

// A panel that slides up from below the screen: a title, the scrolling text and the
// two answers. It waits out of view (−H − 350); the controller slides it.
void BuildPanel(Element& form, account::LoginManager& manager, const std::string& name, const std::string& title,
                const char* text, void (account::LoginManager::*answer)(bool)) {
  const float height = static_cast<float>(form.GetRuntime().ScreenHeight());
  Element& panel = form.CreateChild(name);
  panel.SetAnchors({0, 1}, {1, 1});
  panel.SetPivot({0.5f, 1});
  panel.SetSizeDelta({-60, height * PanelShare});
  panel.SetAnchoredPosition({0, -height - 350});
  ui::Image& background = panel.AddImage();
  background.SetColor(theme::Surface);
  background.SetKind(ui::Image::Kind::Sliced);

  Element& heading = TopCentred(panel, "title", 50, {FormWidth, 110});
  AddLabel(heading, "<b>" + title + "</b>", theme::HeadingSize, theme::TextPrimary);

  Element& viewport = panel.CreateChild("text");
  viewport.Stretch(50, 60 + PanelButtonHeight + 40, 50, 190);
  ui::ScrollView& scroll = viewport.AddScrollView();
  scroll.SetVertical(true);
  Element& content = viewport.CreateChild("content");
  content.SetAnchors({0, 1}, {1, 1});
  content.SetPivot({0.5f, 1});
  content.SetAnchoredPosition({0, 0});
  const float width = 1080 - 60 - 100;
  content.SetSizeDelta({0, TextHeight(text, width, theme::SmallSize)});
  ui::Text& body = content.AddText();
  body.SetText(text);
  body.SetFontSize(theme::SmallSize);
  body.SetColor(theme::TextSecondary);
  body.SetAlignment(ui::Text::HAlign::Left, ui::Text::VAlign::Top);
  scroll.SetContent(&content);

  account::LoginManager* owner = &manager;
  Element& decline = panel.CreateChild("decline");
  decline.SetAnchors({0, 0}, {0.5f, 0});
  decline.SetPivot({0.5f, 0});
  decline.SetOffsetMin({50, 60});
  decline.SetOffsetMax({-20, 60 + PanelButtonHeight});
  AddTextButton(decline, "Ablehnen", theme::TileGrey, theme::TextPrimary).AddAction([owner, answer] {
    (owner->*answer)(false);
  });
  Element& accept = panel.CreateChild("accept");
  accept.SetAnchors({0.5f, 0}, {1, 0});
  accept.SetPivot({0.5f, 0});
  accept.SetOffsetMin({20, 60});
  accept.SetOffsetMax({-50, 60 + PanelButtonHeight});
  AddTextButton(accept, "Akzeptieren", theme::Accent, theme::Surface).AddAction([owner, answer] {
    (owner->*answer)(true);
  });
}

void BuildForm(Element& root, account::LoginManager& manager) {
  Element& form = root.CreateChild("login");
  form.Stretch();
  form.AddImage().SetColor(theme::Background);

  AddLabel(TopCentred(form, "title", 230, {FormWidth, 120}), "<b>Willkommen bei Vornik</b>", theme::TitleSize,
           theme::TextPrimary);
  AddLabel(TopCentred(form, "subtitle", 360, {FormWidth, 90}), "Melde dich an oder lege ein neues Konto an.",
           theme::BodySize, theme::TextSecondary);

  AddField(form, "mail_Input", 500, "E-Mail-Adresse");
  AddField(form, "password_Input", 660, "Passwort").SetContentType(ui::TextInput::ContentType::Password);

  account::LoginManager* owner = &manager;
  AddToggleRow(form, "showPasswordRow", "showPassword", 810, "Passwort anzeigen")
      .OnValueChanged.Add([owner](bool visible) { owner->ChangePasswordVisibility(visible); });
  AddToggleRow(form, "agbRow", "agbTog", 950, "Ich akzeptiere die <b>Nutzungsbedingungen</b>.");
  AddToggleRow(form, "dsgvoRow", "dsgvoTog", 1070, "Ich akzeptiere die <b>Datenschutzhinweise</b>.");
  AddToggleRow(form, "remRow", "remTog", 1190, "Angemeldet bleiben");

  Element& button = TopCentred(form, "loginButton", 1350, {FormWidth, 140});
  ui::Image& buttonImage = button.AddImage();
  buttonImage.SetColor(account::LoginManager::DisabledBackground);
  buttonImage.SetKind(ui::Image::Kind::Sliced);
  Element& label = button.CreateChild("login_text");
  label.Stretch();
  AddLabel(label, account::LoginLabel, theme::HeadingSize, account::LoginManager::DisabledLabel);
  ui::Button& loginButton = button.AddButton();
  loginButton.SetInteractable(false);
  loginButton.AddAction([owner] { owner->LoginWithAccount(); });

  AddLabel(TopCentred(form, "feedback", 1530, {FormWidth, 120}), "", theme::BodySize, theme::TextPrimary);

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
  ui::Image& picture = logo.AddImage();
  picture.SetSprite(root.GetRuntime().LoadSprite("Sprites/logo"));
  picture.SetPreserveAspect(true);

  Element& name = page.CreateChild("appName");
  name.SetAnchoredPosition({0, -90});
  name.SetSizeDelta({FormWidth, 120});
  name.AddFadeGroup().SetBlocksInput(false);
  AddLabel(name, "<b>Vornik Dashboard</b>", theme::TitleSize, theme::TextPrimary);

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
