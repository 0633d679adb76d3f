#include "screens/MainScreen.h"

#include <string>

#include "pages/PageManager.h"
#include "pages/SaveCloudManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/DashboardTemplate.h"
#include "screens/IndicatorRowLayout.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {

namespace {

using build::Label;
using build::TextButton;
using build::TopCentred;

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
void BuildAddSlide(ui::Element& root, pages::PageManager& manager) {
  ui::Element& addSlide = root.CreateChild("addSlide");
  addSlide.Stretch();
  addSlide.AddImage().SetColor(theme::Background);
  ui::Draggable& swipe = addSlide.AddDraggable();
  swipe.OnBeginDrag.Add([&manager](ui::Vec2) { manager.DragStart(); });
  swipe.OnEndDrag.Add([&manager](ui::Vec2) { manager.DragEnd(); });

  ui::Element& plus = addSlide.CreateChild("addPageButton");
  plus.SetAnchoredPosition({0, 160});
  plus.SetSizeDelta({360, 360});
  ui::Image& plusImage = plus.AddImage();
  plusImage.SetSprite(root.GetRuntime().LoadSprite("Sprites/plus"));
  plusImage.SetColor(theme::AccentDark);
  ui::Button& plusButton = plus.AddButton();
  plusButton.AddAction([&manager] { manager.ManagePageCreator(); });
  plus.SetAccessibleName("Produkt hinzufügen");

  ui::Element& info = addSlide.CreateChild("pageMaxInfo");
  info.SetAnchoredPosition({0, -200});
  info.SetSizeDelta({900, 260});
  Label(info, pages::PageManager::InviteText);
}

// The strip's pages; later children are drawn above the add slide, so a page in view
// covers it.
void BuildPageStrip(ui::Element& root) { root.CreateChild("pageParent").Stretch(); }

void BuildIndicatorRow(ui::Element& root) {
  ui::Element& row = root.CreateChild("toggleGroup");
  row.SetAnchors({0.5f, 0}, {0.5f, 0});
  row.SetAnchoredPosition({0, IndicatorRowY});
  row.SetSizeDelta({0, IndicatorArea.y});
  ui::ToggleGroup& group = row.AddToggleGroup();

  ui::Element& toggleParent = row.CreateChild("toggleParent");
  toggleParent.SetSizeDelta({0, IndicatorArea.y});

  ui::Element& addIndicator = root.GetRuntime().Instantiate(PageIndicatorTemplate(), row, "addPage_Toggle");
  // The add slide's dot goes to a page, as the other dots do; the plus adds the product.
  addIndicator.SetAccessibleName("Seite: Produkt hinzufügen");
  ui::Toggle& addToggle = *addIndicator.GetToggle();
  addToggle.SetGroup(&group);
  row.AddComponent<IndicatorRowLayout>(toggleParent, addIndicator, IndicatorPitch);
}

void BuildCheckRing(ui::Element& panel) {
  ui::Runtime& runtime = panel.GetRuntime();
  ui::Element& ring = TopCentred(panel, "checkImage", 570, {180, 180});
  ui::Image& ringImage = ring.AddImage();
  ringImage.SetSprite(runtime.LoadSprite("Sprites/check_ring"));
  ringImage.SetKind(ui::Image::Kind::Filled);
  ringImage.SetFillMethod(ui::Image::FillMethod::Radial360);
  ringImage.SetFillAmount(0);
  ringImage.SetColor(theme::Disabled);
  ringImage.SetRaycastTarget(false);

  ui::Element& symbol = ring.CreateChild("checkImageInner");
  symbol.SetSizeDelta({106, 106});
  symbol.SetScale({0, 0});
  ui::Image& symbolImage = symbol.AddImage();
  symbolImage.SetPreserveAspect(true);
  // Decoration only; at scale 0 it must not take presses meant for the panel.
  symbolImage.SetRaycastTarget(false);
}

// The terms: a check box whose pressable row holds its label, and the text of the terms
// below it, in a box tall enough for all its lines.
void BuildTerms(ui::Element& panel, pages::PageManager& manager) {
  constexpr float rowHeight = theme::MinTarget + 4;
  constexpr float textTop = rowHeight + 10;
  ui::Element& terms = TopCentred(panel, "terms", 780, {900, 400});
  ui::Element& toggleElement = terms.CreateChild("agbToggle");
  toggleElement.SetAnchors({0, 1}, {1, 1});
  toggleElement.SetPivot({0, 1});
  toggleElement.SetSizeDelta({0, rowHeight});
  ui::Toggle& agb = build::CheckBox(toggleElement, 80);
  toggleElement.SetAccessibleName("Ich akzeptiere die Nutzungsbedingungen.");
  agb.OnValueChanged.Add([&manager](bool) { manager.SimpleCheck(); });

  // Laid over the toggle's row and taking no presses itself, so a press on it toggles.
  ui::Element& label = terms.CreateChild("agbLabel");
  label.SetAnchors({0, 1}, {1, 1});
  label.SetPivot({0, 1});
  label.SetOffsetMin({110, -rowHeight});
  label.SetOffsetMax({0, 0});
  Label(label, "Ich akzeptiere die <b>Nutzungsbedingungen</b>.", {.horizontal = ui::Text::HAlign::Left});

  ui::Element& text = terms.CreateChild("agbText");
  text.SetAnchors({0, 0}, {1, 1});
  text.SetOffsetMin({0, 0});
  text.SetOffsetMax({0, -textTop});
  Label(text, TermsOfUse,
        {theme::SmallSize, theme::TextSecondary, false, ui::Text::HAlign::Left, ui::Text::VAlign::Top});
}

// Under the create button, while it cannot be pressed: what is still missing.
void BuildCreateHint(ui::Element& panel, ui::Button& createButton) {
  ui::Text& hint = Label(TopCentred(panel, "createHint", 1360, {900, 100}), CreateBlockedText,
                         {.size = theme::SmallSize, .color = theme::TextSecondary});
  createButton.OnInteractableChanged.Add(
      [&hint](bool interactable) { hint.SetText(interactable ? "" : CreateBlockedText); });
}

// The add-product panel; it starts closed, below the screen and transparent.
void BuildPageCreatorPanel(ui::Element& root, pages::PageManager& manager) {
  int height = root.GetRuntime().ScreenHeight();
  ui::Element& panel = root.CreateChild("pageCreatorPanel");
  panel.Stretch();
  panel.SetAccessibleRole(ui::Role::Dialog);
  panel.SetAccessibleName("Produkt hinzufügen");
  panel.SetAnchoredY(static_cast<float>(-height - 350));
  panel.AddImage().SetColor(theme::Surface);
  ui::FadeGroup& fade = panel.AddFadeGroup();
  fade.SetAlpha(0);
  build::ScrimAbove(panel);  // over the add slide above the open panel

  Label(TopCentred(panel, "title", 90, {900, 100}), "Produkt hinzufügen", {.size = theme::TitleSize});
  ui::Element& close = panel.CreateChild("closeButton");
  close.SetAnchors({1, 1}, {1, 1});
  close.SetPivot({1, 1});
  close.SetAnchoredPosition({-40, -74});
  close.SetSizeDelta({theme::MinTarget + 6, theme::MinTarget + 6});
  build::CloseButton(close).AddAction([&manager] { manager.ManagePageCreator(); });

  ui::Element& entry = TopCentred(panel, "serialInput", 250, {800, 130});
  ui::Image& field = entry.AddImage();
  field.SetColor(theme::Surface);
  field.SetKind(ui::Image::Kind::Sliced);  // rounded, as every control
  field.SetOutline(theme::Outline, theme::OutlineWidth);
  ui::TextInput& serialInput = entry.AddTextInput();
  serialInput.SetPlaceholder("Seriennummer");
  serialInput.SetFontSize(theme::BodySize);
  serialInput.SetTextColor(theme::TextPrimary);
  serialInput.SetPlaceholderColor(theme::TextSecondary);

  ui::Button& checkButton =
      TextButton(TopCentred(panel, "checkButton", 410, {500, theme::MinTarget + 6}), "Prüfen", theme::AccentDark);
  checkButton.AddAction([&manager] { manager.Check(); });

  BuildCheckRing(panel);
  BuildTerms(panel, manager);

  ui::Button& createButton =
      TextButton(TopCentred(panel, "createButton", 1210, {700, 140}), "Produkt anlegen", theme::AccentDark);
  createButton.SetInteractable(false);
  createButton.AddAction([&manager] { manager.CreatePage(); });
  BuildCreateHint(panel, createButton);

  Label(TopCentred(panel, "check_feedback", 1470, {900, 200}), " ");
  // Below the title row it scrolls, ending above the indicator band (the open panel
  // stands H / 20 lower than the screen): on a short screen nothing lies under the band.
  build::ScrollingBody(panel, {"title", "closeButton", "scrimAbove"}, BodyTop,
                       IndicatorBandHeight + static_cast<float>(height / 20));
}

}  // namespace

ui::Template PageIndicatorTemplate() {
  return [](ui::Element& root) {
    root.SetSizeDelta(IndicatorArea);
    root.SetAccessibleRole(ui::Role::PageIndicator);
    ui::Element& dotElement = root.CreateChild("dot");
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
    auto& manager = root.CreateChild("PageManager").AddComponent<pages::PageManager>(std::move(setup));
    root.CreateChild("SaveCloudManager").AddComponent<pages::SaveCloudManager>();

    BuildAddSlide(root, manager);
    BuildPageStrip(root);
    BuildIndicatorRow(root);
    BuildPageCreatorPanel(root, manager);
  };
}

}  // namespace vornik::screens
