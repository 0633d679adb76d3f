#include "screens/MainScreen.h"

#include <string>

#include "pages/PageManager.h"
#include "pages/SaveCloudManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/DashboardTemplate.h"
#include "screens/IndicatorRowLayout.h"
#include "screens/parts/MainScreenParts.h"
#include "screens/parts/ScreenBuilderParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {

namespace {

using build::Label;
using build::TextButton;
using build::TopCentred;
namespace names = main_parts;

// One indicator's pressable area takes the whole pitch of the row (the indicators stand
// 65 units apart) and a full finger's height; the dot drawn inside it is smaller.
constexpr float IndicatorPitch = pages::PageManager::IndicatorWidth + 20;  // with the default togglePadding
constexpr ui::Vec2 IndicatorArea{IndicatorPitch, theme::MinTarget + 6};
// The current page's dot is a wider bar, so it stands out by its shape as well.
constexpr ui::Vec2 DotSize{26, 26};
constexpr ui::Vec2 CurrentDotSize{54, 26};
// Distance of the indicator row's centre from the bottom edge; the band of its own that
// each page keeps free for it is twice as high.
constexpr float IndicatorRowY = 90;
// Where the add-product panel's scrolling part begins: under its title and close button.
constexpr float BodyTop = 215;

constexpr const char* TermsOfUse =
    "Nutzungsbedingungen: Vornik zeigt die Daten deines Fahrzeugs nur in dieser App an. "
    "Die Anordnung deiner Kacheln wird in deinem Konto gespeichert und nicht an Dritte "
    "weitergegeben. Die angezeigten Werte dienen der Information und ersetzen keine "
    "Prüfung in der Werkstatt.";

// The add slide: in view when no page is, or when the user swipes past the last page.
void BuildAddSlide(ui::Element& root) {
  ui::Element& addSlide = root.CreateChild(names::AddSlide);
  addSlide.Stretch();
  addSlide.AddImage().SetColor(theme::Background);
  addSlide.AddDraggable();

  ui::Element& plus = addSlide.CreateChild(names::AddPageButton);
  plus.SetAnchoredPosition({0, 160});
  plus.SetSizeDelta({360, 360});
  ui::Image& plusImage = plus.AddImage();
  plusImage.SetSprite(root.GetRuntime().LoadSprite("Sprites/plus"));
  plusImage.SetColor(theme::AccentDark);
  plus.AddButton();
  plus.SetAccessibleName("Produkt hinzufügen");

  ui::Element& info = addSlide.CreateChild(names::PageMaxInfo);
  info.SetAnchoredPosition({0, -200});
  info.SetSizeDelta({900, 260});
  Label(info, pages::PageManager::InviteText);
}

// The strip's pages; later children are drawn above the add slide, so a page in view
// covers it.
void BuildPageStrip(ui::Element& root) { root.CreateChild(names::PageParent).Stretch(); }

void BuildIndicatorRow(ui::Element& root) {
  ui::Element& row = root.CreateChild(names::ToggleGroup);
  row.SetAnchors({0.5f, 0}, {0.5f, 0});
  row.SetAnchoredPosition({0, IndicatorRowY});
  row.SetSizeDelta({0, IndicatorArea.y});
  ui::ToggleGroup& group = row.AddToggleGroup();

  ui::Element& toggleParent = row.CreateChild(names::ToggleParent);
  toggleParent.SetSizeDelta({0, IndicatorArea.y});

  ui::Element& addIndicator = root.GetRuntime().Instantiate(PageIndicatorTemplate(), row, names::AddPageToggle);
  // The add slide's dot goes to a page, as the other dots do; the plus adds the product.
  addIndicator.SetAccessibleName("Seite: Produkt hinzufügen");
  ui::Toggle& addToggle = *addIndicator.GetToggle();
  addToggle.SetGroup(&group);
  row.AddComponent<IndicatorRowLayout>(toggleParent, addIndicator, IndicatorPitch);
}

void BuildCheckRing(ui::Element& panel) {
  ui::Runtime& runtime = panel.GetRuntime();
  ui::Element& ring = TopCentred(panel, names::CheckImage, 570, {180, 180});
  ui::Image& ringImage = ring.AddImage();
  ringImage.SetSprite(runtime.LoadSprite("Sprites/check_ring"));
  ringImage.SetKind(ui::Image::Kind::Filled);
  ringImage.SetFillMethod(ui::Image::FillMethod::Radial360);
  ringImage.SetFillAmount(0);
  ringImage.SetColor(theme::Disabled);
  ringImage.SetRaycastTarget(false);

  ui::Element& symbol = ring.CreateChild(names::CheckImageInner);
  symbol.SetSizeDelta({106, 106});
  symbol.SetScale({0, 0});
  ui::Image& symbolImage = symbol.AddImage();
  symbolImage.SetPreserveAspect(true);
  // Decoration only; at scale 0 it must not take presses meant for the panel.
  symbolImage.SetRaycastTarget(false);
}

// The terms: a check box whose pressable row holds its label, and the text of the terms
// below it, in a box tall enough for all its lines.
void BuildTerms(ui::Element& panel) {
  constexpr float rowHeight = theme::MinTarget + 4;
  constexpr float textTop = rowHeight + 10;
  ui::Element& terms = TopCentred(panel, names::Terms, 780, {900, 400});
  ui::Element& toggleElement = terms.CreateChild(names::AgbToggle);
  toggleElement.SetAnchors({0, 1}, {1, 1});
  toggleElement.SetPivot({0, 1});
  toggleElement.SetSizeDelta({0, rowHeight});
  build::CheckBox(toggleElement, 80);
  toggleElement.SetAccessibleName("Ich akzeptiere die Nutzungsbedingungen.");

  // Laid over the toggle's row and taking no presses itself, so a press on it toggles.
  ui::Element& label = terms.CreateChild(names::AgbLabel);
  label.SetAnchors({0, 1}, {1, 1});
  label.SetPivot({0, 1});
  label.SetOffsetMin({110, -rowHeight});
  label.SetOffsetMax({0, 0});
  Label(label, "Ich akzeptiere die <b>Nutzungsbedingungen</b>.", {.horizontal = ui::Text::HAlign::Left});

  ui::Element& text = terms.CreateChild(names::AgbText);
  text.SetAnchors({0, 0}, {1, 1});
  text.SetOffsetMin({0, 0});
  text.SetOffsetMax({0, -textTop});
  Label(text, TermsOfUse,
        {theme::SmallSize, theme::TextSecondary, false, ui::Text::HAlign::Left, ui::Text::VAlign::Top});
}

// Under the create button, while it cannot be pressed: what is still missing.
void BuildCreateHint(ui::Element& panel, ui::Button& createButton) {
  ui::Text& hint = Label(TopCentred(panel, names::CreateHint, 1360, {900, 100}), CreateBlockedText,
                         {.size = theme::SmallSize, .color = theme::TextSecondary});
  createButton.OnInteractableChanged.Add(
      [&hint](bool interactable) { hint.SetText(interactable ? "" : CreateBlockedText); });
}

// The add-product panel; it starts closed, below the screen and transparent.
void BuildPageCreatorPanel(ui::Element& root) {
  int height = root.GetRuntime().ScreenHeight();
  ui::Element& panel = root.CreateChild(names::PageCreatorPanel);
  panel.Stretch();
  panel.SetAccessibleRole(ui::Role::Dialog);
  panel.SetAccessibleName("Produkt hinzufügen");
  panel.SetAnchoredY(static_cast<float>(-height - 350));
  panel.AddImage().SetColor(theme::Surface);
  ui::FadeGroup& fade = panel.AddFadeGroup();
  fade.SetAlpha(0);
  build::ScrimAbove(panel);  // over the add slide above the open panel

  Label(TopCentred(panel, names::Title, 90, {900, 100}), "Produkt hinzufügen", {.size = theme::TitleSize});
  ui::Element& close = panel.CreateChild(names::CloseButton);
  close.SetAnchors({1, 1}, {1, 1});
  close.SetPivot({1, 1});
  close.SetAnchoredPosition({-40, -74});
  close.SetSizeDelta({theme::MinTarget + 6, theme::MinTarget + 6});
  build::CloseButton(close);

  ui::Element& entry = TopCentred(panel, names::SerialInput, 250, {800, 130});
  ui::Image& field = entry.AddImage();
  field.SetColor(theme::Surface);
  field.SetKind(ui::Image::Kind::Sliced);  // rounded, as every control
  field.SetOutline(theme::Outline, theme::OutlineWidth);
  ui::TextInput& serialInput = entry.AddTextInput();
  serialInput.SetPlaceholder("Seriennummer");
  serialInput.SetFontSize(theme::BodySize);
  serialInput.SetTextColor(theme::TextPrimary);
  serialInput.SetPlaceholderColor(theme::TextSecondary);

  TextButton(TopCentred(panel, names::CheckButton, 410, {500, theme::MinTarget + 6}), "Prüfen", theme::AccentDark);

  BuildCheckRing(panel);
  BuildTerms(panel);

  ui::Button& createButton =
      TextButton(TopCentred(panel, names::CreateButton, 1210, {700, 140}), "Produkt anlegen", theme::AccentDark);
  createButton.SetInteractable(false);
  BuildCreateHint(panel, createButton);

  Label(TopCentred(panel, names::CheckFeedback, 1470, {900, 200}), " ");
  // Below the title row it scrolls, ending above the indicator band (the open panel
  // stands H / 20 lower than the screen): on a short screen nothing lies under the band.
  build::ScrollingBody(panel, {names::Title, names::CloseButton, builder_parts::ScrimAbove}, BodyTop,
                       IndicatorBandHeight + static_cast<float>(height / 20));
}

}  // namespace

ui::Template PageIndicatorTemplate() {
  return [](ui::Element& root) {
    root.SetSizeDelta(IndicatorArea);
    root.SetAccessibleRole(ui::Role::PageIndicator);
    ui::Element& dotElement = root.CreateChild(names::Dot);
    dotElement.SetSizeDelta(DotSize);
    ui::Image& dot = dotElement.AddImage();
    dot.SetColor(theme::TextSecondary);
    dot.SetKind(ui::Image::Kind::Sliced);  // rounded to a dot, or a bar when current
    dot.SetRaycastTarget(false);
    ui::Toggle& toggle = root.AddToggle();
    toggle.OnValueChanged.Add([&dot, &dotElement](bool isOn) {
      dot.SetColor(isOn ? theme::AccentDark : theme::TextSecondary);
      dotElement.SetSizeDelta(isOn ? CurrentDotSize : DotSize);
    });
  };
}

ui::Template MainScreen() { return MainScreen(DashboardTemplate()); }

ui::Template MainScreen(ui::Template pageTemplate) {
  return [pageTemplate](ui::Element& root) {
    root.Stretch();
    root.AddImage().SetColor(theme::Background);

    ui::Runtime& runtime = root.GetRuntime();
    pages::PageManager::Setup setup;
    setup.dashboardTemplate = pageTemplate;
    setup.indicatorTemplate = PageIndicatorTemplate();
    setup.spriteAccepted = runtime.LoadSprite("Sprites/check_ok");
    setup.spriteNotAvailible = runtime.LoadSprite("Sprites/check_taken");
    setup.acceptedColor = theme::Success;
    ui::Element& managerElement = root.CreateChild(names::PageManager);
    ui::Element& cloudElement = root.CreateChild(names::SaveCloudManager);

    BuildAddSlide(root);
    BuildPageStrip(root);
    BuildIndicatorRow(root);
    BuildPageCreatorPanel(root);
    ui::AttachController<pages::PageManager>(managerElement, root, "PageManager", std::move(setup));
    cloudElement.AddComponent<pages::SaveCloudManager>();
  };
}

}  // namespace vornik::screens
