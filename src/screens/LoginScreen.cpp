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
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/LegalTexts.h"
#include "screens/parts/LoginScreenParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {
namespace {

using ui::Element;
namespace names = login_parts;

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

// Returns the input so that the caller can set what differs, as the password field does with its
// content type.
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

  Element& label = build::Region(row, toggleName + names::LabelSuffix, {0, 0}, {1, 1}, {.left = ToggleSide + 30});
  build::Label(label, text, {.horizontal = ui::Text::HAlign::Left});
  return toggle;
}

// Height the wrapped text needs at the width: a rough count of lines from the
// characters of each line (DejaVu Sans averages about half an em per character).
float TextHeight(std::string_view text, float width, float fontSize) {
  // At width 920 and font size 40 this gives 920 / 20.8, about 44 characters. The lower bound of 1
  // keeps a very narrow width from making the divisor below zero.
  const float charsPerLine = std::max(1.0f, width / (fontSize * 0.52f));
  float lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("<br>", start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // An empty line still takes up one line, hence the lower bound; 100 bytes at 44.2 per line
    // make 3. size() counts bytes, so bold tags and multi-byte umlauts push the estimate up, not
    // down.
    lines += std::max(1.0f, std::ceil(static_cast<float>(line.size()) / charsPerLine));
    if (end == std::string_view::npos) break;
    // Steps over the tag's four characters. After a tag at the very end, start equals size(), and
    // one last empty line is counted before the loop breaks.
    start = end + 4;
  }
  // Line spacing is 1.3 font sizes, with one font size to spare: 4 lines at size 40 give 4 * 52 +
  // 40 = 248.
  return lines * fontSize * 1.3f + fontSize;
}

// One of a panel's answers along its bottom edge, rounded.
ui::Button& AnswerButton(Element& element, const std::string& caption, ui::Color fill, ui::Color captionColor) {
  // Replaces only the vertical offsets and keeps the caller's side margins. The element must be
  // anchored to the panel's bottom edge; the button then spans 60 to 190 units above it.
  element.SetOffsetMin({element.OffsetMin().x, PanelButtonBottom});
  element.SetOffsetMax({element.OffsetMax().x, PanelButtonBottom + PanelButtonHeight});
  ui::Button& button = build::TextButton(element, caption, fill, {.color = captionColor});
  element.GetImage()->SetKind(ui::Image::Kind::Sliced);
  return button;
}

// A panel that slides up from below the screen: a title, the scrolling text and the
// two answers. It waits out of view (−H − 350); the controller slides it.
void BuildPanel(Element& form, const std::string& name, const std::string& title, const char* text) {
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

  build::Label(build::TopCentred(panel, names::Title, 50, {FormWidth, 110}), title,
               {.size = theme::HeadingSize, .bold = true});

  Element& viewport = build::Region(panel, names::PanelText, {0, 0}, {1, 1},
                                    {.left = 50, .bottom = 60 + PanelButtonHeight + 40, .right = 50, .top = 190});
  ui::ScrollView& scroll = viewport.AddScrollView();
  scroll.SetVertical(true);
  Element& content = viewport.CreateChild(names::PanelTextContent);
  content.SetAnchors({0, 1}, {1, 1});
  content.SetPivot({0.5f, 1});
  content.SetAnchoredPosition({0, 0});
  const float width = 1080 - 60 - 100;
  content.SetSizeDelta({0, TextHeight(text, width, theme::SmallSize)});
  build::Label(content, text,
               {.size = theme::SmallSize,
                .color = theme::TextSecondary,
                .horizontal = ui::Text::HAlign::Left,
                .vertical = ui::Text::VAlign::Top});
  scroll.SetContent(&content);

  Element& decline = build::Region(panel, names::Decline, {0, 0}, {0.5f, 0}, {.left = 50, .right = 20});
  AnswerButton(decline, "Ablehnen", theme::Surface, theme::TextPrimary);
  build::Outlined(decline);
  Element& accept = build::Region(panel, names::Accept, {0.5f, 0}, {1, 0}, {.left = 20, .right = 50});
  AnswerButton(accept, "Akzeptieren", theme::AccentDark, theme::OnFill);
}

void BuildForm(Element& root) {
  Element& form = root.CreateChild(names::Login);
  form.Stretch();
  form.AddImage().SetColor(theme::Background);

  build::Label(build::TopCentred(form, names::Title, 230, {FormWidth, 120}), "Willkommen bei Vornik",
               {.size = theme::TitleSize, .bold = true});
  build::Label(build::TopCentred(form, names::Subtitle, 360, {FormWidth, 90}),
               "Melde dich an oder lege ein neues Konto an.", {.color = theme::TextSecondary});

  // Each field takes what the backend accepts, counted in bytes as it counts them.
  ui::TextInput& mail = AddField(form, names::MailInput, 500, "E-Mail-Adresse");
  mail.SetCharacterLimit(0);
  mail.SetByteLimit(static_cast<int>(account_limits::MaxEmailBytes));
  ui::TextInput& password = AddField(form, names::PasswordInput, 660, "Passwort");
  password.SetContentType(ui::TextInput::ContentType::Password);
  password.SetCharacterLimit(0);
  password.SetByteLimit(static_cast<int>(account_limits::MaxPasswordBytes));

  AddToggleRow(form, names::ShowPasswordRow, names::ShowPassword, 810, "Passwort anzeigen");
  AddToggleRow(form, names::AgbRow, names::AgbTog, 810 + RowPitch, "Ich akzeptiere die <b>Nutzungsbedingungen</b>.");
  AddToggleRow(form, names::DsgvoRow, names::DsgvoTog, 810 + 2 * RowPitch,
               "Ich akzeptiere die <b>Datenschutzhinweise</b>.");
  AddToggleRow(form, names::RemRow, names::RemTog, 810 + 3 * RowPitch, "Angemeldet bleiben");
  // Under the label, reaching into the gap above the button; empty unless this device
  // cannot keep a password.
  Element& note = build::Region(*form.Find(names::RemRow), names::RemNote, {0, 0}, {1, 0},
                                {.left = ToggleSide + 30, .bottom = -26, .top = -26});
  build::Label(note, "", {.size = theme::SmallSize, .color = theme::Danger, .horizontal = ui::Text::HAlign::Left});

  Element& button = build::TopCentred(form, names::LoginButton, 1350, {FormWidth, 140});
  ui::Image& buttonImage = button.AddImage();
  buttonImage.SetColor(account::LoginManager::DisabledBackground);
  buttonImage.SetKind(ui::Image::Kind::Sliced);
  Element& label = button.CreateChild(names::LoginText);
  label.Stretch();
  build::Label(label, account::LoginLabel, {.size = theme::HeadingSize, .color = account::LoginManager::DisabledLabel});
  button.AddButton().SetInteractable(false);

  build::Label(build::TopCentred(form, names::Feedback, 1530, {FormWidth, 120}), "");
  // The form scrolls where the screen is shorter than it (from 800 units up every control
  // can be brought under a finger); while it fits, nothing moves. The panels, built next,
  // slide over it.
  build::ScrollingBody(form, {}, 0, 0);
  // Beneath the panels, over the form while one is open (the controller shows it).
  Element& scrim = form.CreateChild(names::PanelScrim);
  scrim.Stretch();
  scrim.AddImage().SetColor(theme::Scrim);
  scrim.SetActive(false);

  BuildPanel(form, names::AgbPanel, legal::TermsTitle, legal::Terms);
  BuildPanel(form, names::DsgvoPanel, legal::PrivacyTitle, legal::Privacy);
}

// Over the sign-in screen until the intro has ended; the controller fades it out.
void BuildStartUpPage(Element& root) {
  Element& page = root.CreateChild(names::StartUpPage);
  page.Stretch();
  page.AddImage().SetColor(theme::Surface);
  page.AddFadeGroup();

  Element& logo = page.CreateChild(names::Logo);
  logo.SetAnchoredPosition({0, 120});
  logo.SetSizeDelta({720, 240});
  logo.AddFadeGroup().SetBlocksInput(false);
  build::Picture(logo, "Sprites/logo");

  Element& name = page.CreateChild(names::AppName);
  name.SetAnchoredPosition({0, -90});
  name.SetSizeDelta({FormWidth, 120});
  name.AddFadeGroup().SetBlocksInput(false);
  build::Label(name, "Vornik Dashboard", {.size = theme::TitleSize, .bold = true});

  page.AddComponent<account::OnIntroComplete>();
}

}  // namespace

ui::Template LoginScreen() {
  return [](Element& root) {
    root.Stretch();
    BuildForm(root);
    BuildStartUpPage(root);
    ui::AttachController<account::LoginManager>(root, root, "LoginManager");
    ui::AttachController<account::IntroAnimation>(*root.Find(names::StartUpPage), root, "IntroAnimation");
  };
}

}  // namespace vornik::screens
