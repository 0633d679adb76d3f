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
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {

namespace {

using build::Label;
using build::TextButton;
using build::TextStyle;
using build::TopCentred;

constexpr float IndicatorSize = pages::PageManager::IndicatorWidth;
// Distance of the indicator row's centre from the bottom edge.
constexpr float IndicatorRowY = 90;
// The add-slide indicator stands right of the fifth page indicator.
constexpr float AddIndicatorX = 300;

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
  plusImage.SetColor(theme::Accent);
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
  row.SetSizeDelta({0, IndicatorSize});
  ui::ToggleGroup& group = row.AddToggleGroup();

  ui::Element& toggleParent = row.CreateChild("toggleParent");
  toggleParent.SetSizeDelta({0, IndicatorSize});

  ui::Element& addIndicator = root.GetRuntime().Instantiate(PageIndicatorTemplate(), row, "addPage_Toggle");
  addIndicator.SetAnchoredPosition({AddIndicatorX, 0});
  addIndicator.SetAccessibleName("Produkt hinzufügen");
  ui::Toggle& addToggle = *addIndicator.GetToggle();
  addToggle.SetGroup(&group);
}

void BuildCheckRing(ui::Element& panel) {
  ui::Runtime& runtime = panel.GetRuntime();
  ui::Element& ring = TopCentred(panel, "checkImage", 620, {220, 220});
  ui::Image& ringImage = ring.AddImage();
  ringImage.SetSprite(runtime.LoadSprite("Sprites/check_ring"));
  ringImage.SetKind(ui::Image::Kind::Filled);
  ringImage.SetFillMethod(ui::Image::FillMethod::Radial360);
  ringImage.SetFillAmount(0);
  ringImage.SetColor(theme::Disabled);
  ringImage.SetRaycastTarget(false);

  ui::Element& symbol = ring.CreateChild("checkImageInner");
  symbol.SetSizeDelta({130, 130});
  symbol.SetScale({0, 0});
  ui::Image& symbolImage = symbol.AddImage();
  symbolImage.SetPreserveAspect(true);
  // Decoration only; at scale 0 it must not take presses meant for the panel.
  symbolImage.SetRaycastTarget(false);
}

void BuildTerms(ui::Element& panel, pages::PageManager& manager) {
  ui::Element& terms = TopCentred(panel, "terms", 900, {900, 330});
  ui::Element& toggleElement = terms.CreateChild("agbToggle");
  toggleElement.SetAnchors({0, 1}, {0, 1});
  toggleElement.SetPivot({0, 1});
  toggleElement.SetSizeDelta({80, 80});
  ui::Image& box = toggleElement.AddImage();
  box.SetColor(theme::Disabled);
  ui::Toggle& agb = toggleElement.AddToggle();
  toggleElement.SetAccessibleName("Ich akzeptiere die Nutzungsbedingungen.");
  agb.OnValueChanged.Add([&box](bool isOn) { box.SetColor(isOn ? theme::Accent : theme::Disabled); });
  agb.OnValueChanged.Add([&manager](bool) { manager.SimpleCheck(); });

  ui::Element& label = terms.CreateChild("agbLabel");
  label.SetAnchors({0, 1}, {1, 1});
  label.SetPivot({0, 1});
  label.SetOffsetMin({110, -80});
  label.SetOffsetMax({0, 0});
  Label(label, "Ich akzeptiere die <b>Nutzungsbedingungen</b>.", {.horizontal = ui::Text::HAlign::Left});

  ui::Element& text = terms.CreateChild("agbText");
  text.SetAnchors({0, 0}, {1, 1});
  text.SetOffsetMin({0, 0});
  text.SetOffsetMax({0, -110});
  Label(text, TermsOfUse,
        {theme::SmallSize, theme::TextSecondary, false, ui::Text::HAlign::Left, ui::Text::VAlign::Top});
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

  Label(TopCentred(panel, "title", 90, {900, 100}), "Produkt hinzufügen", {.size = theme::TitleSize});
  ui::Element& close = panel.CreateChild("closeButton");
  close.SetAnchors({1, 1}, {1, 1});
  close.SetPivot({1, 1});
  close.SetAnchoredPosition({-40, -80});
  close.SetSizeDelta({120, 120});
  TextButton(close, "X", theme::TextSecondary).AddAction([&manager] { manager.ManagePageCreator(); });
  close.SetAccessibleName("Schließen");

  ui::Element& entry = TopCentred(panel, "serialInput", 250, {800, 130});
  entry.AddImage().SetColor(theme::TileGrey);
  ui::TextInput& serialInput = entry.AddTextInput();
  serialInput.SetPlaceholder("Seriennummer");
  serialInput.SetFontSize(theme::BodySize);
  serialInput.SetTextColor(theme::TextPrimary);

  ui::Button& checkButton = TextButton(TopCentred(panel, "checkButton", 420, {500, 120}), "Prüfen", theme::Accent);
  checkButton.AddAction([&manager] { manager.Check(); });

  BuildCheckRing(panel);
  BuildTerms(panel, manager);

  ui::Button& createButton =
      TextButton(TopCentred(panel, "createButton", 1270, {700, 140}), "Produkt anlegen", theme::Accent);
  createButton.SetInteractable(false);
  createButton.AddAction([&manager] { manager.CreatePage(); });

  Label(TopCentred(panel, "check_feedback", 1440, {900, 200}), " ");
}

}  // namespace

ui::Template PageIndicatorTemplate() {
  return [](ui::Element& root) {
    root.SetSizeDelta({IndicatorSize, IndicatorSize});
    ui::Image& dot = root.AddImage();
    dot.SetColor(theme::Disabled);
    dot.SetKind(ui::Image::Kind::Sliced);  // rounded to a dot
    root.SetAccessibleRole(ui::Role::PageIndicator);
    ui::Toggle& toggle = root.AddToggle();
    toggle.OnValueChanged.Add([&dot](bool isOn) { dot.SetColor(isOn ? theme::Accent : theme::Disabled); });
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
