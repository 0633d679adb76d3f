// What an element says of itself to assistive technology: its role, name and state, from
// its facets or from what the screen set, and the announcements of the runtime.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "support/CaseName.h"

namespace vornik::ui {
namespace {

struct MetadataCase {
  const char* name;
  // Builds the element under the given screen and returns the one to be checked, which may sit
  // deeper than a direct child.
  std::function<Element&(Element& screen)> build;
  const char* role;
  const char* accessibleName;
  // The state words joined by single spaces, in a fixed order as in "hidden checked"; empty when
  // there is nothing to say.
  const char* state;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const MetadataCase& c, std::ostream* os) { *os << c.name; }

// The caption is the Text of a child, not of the button element itself, so a name can only come
// from looking below the button.
Element& CaptionedButton(Element& screen, const char* caption) {
  Element& e = screen.CreateChild("button");
  e.AddImage();
  e.AddButton();
  e.CreateChild("Label").AddText().SetText(caption);
  return e;
}

const MetadataCase MetadataCases[] = {
    {"button named by its caption", [](Element& s) -> Element& { return CaptionedButton(s, "Prüfen"); }, "button",
     "Prüfen", ""},
    {"icon button named by the screen",
     [](Element& s) -> Element& {
       // The caption stays in place, which shows that a name set by the screen wins over the one
       // found in the children.
       Element& e = CaptionedButton(s, "X");
       e.SetAccessibleName("Schließen");
       return e;
     },
     "button", "Schließen", ""},
    {"disabled button",
     [](Element& s) -> Element& {
       Element& e = CaptionedButton(s, "Produkt anlegen");
       // Only the state changes: a disabled button keeps its role and its name.
       e.GetButton()->SetInteractable(false);
       return e;
     },
     "button", "Produkt anlegen", "disabled"},
    {"caption of an inactive child is not the name",
     [](Element& s) -> Element& {
       Element& e = s.CreateChild("button");
       e.AddButton();
       // Created before the active caption, so a search that took the first text without regard to
       // activity would answer "alt".
       Element& hidden = e.CreateChild("old");
       hidden.AddText().SetText("alt");
       hidden.SetActive(false);
       e.CreateChild("now").AddText().SetText("neu");
       return e;
     },
     "button", "neu", ""},
    {"toggle off",
     [](Element& s) -> Element& {
       Element& e = s.CreateChild("agb");
       e.AddToggle();
       e.SetAccessibleName("Ich akzeptiere");
       return e;
     },
     "toggle", "Ich akzeptiere", "unchecked"},
    {"toggle on",
     [](Element& s) -> Element& {
       Element& e = s.CreateChild("agb");
       // With no text below it and no name set, the toggle has an empty name; nothing is made up
       // from the element's own name "agb".
       e.AddToggle().SetIsOn(true);
       return e;
     },
     "toggle", "", "checked"},
    {"text input named by its placeholder",
     [](Element& s) -> Element& {
       Element& e = s.CreateChild("entry");
       // The input holds no text, and the placeholder stands in as its name.
       e.AddTextInput().SetPlaceholder("Seriennummer");
       return e;
     },
     "text-input", "Seriennummer", ""},
    {"static text",
     [](Element& s) -> Element& {
       Element& e = s.CreateChild("label");
       e.AddText().SetText("Hallo");
       return e;
     },
     "text", "Hallo", ""},
    {"unnamed picture is decoration",
     [](Element& s) -> Element& {
       Element& e = s.CreateChild("picture");
       // An image counts as "none" until somebody names it; the next case differs from this one
       // only by that name.
       e.AddImage();
       return e;
     },
     "none", "", ""},
    {"named picture",
     [](Element& s) -> Element& {
       Element& e = s.CreateChild("picture");
       e.AddImage();
       e.SetAccessibleName("Layout wird gespeichert");
       return e;
     },
     "image", "Layout wird gespeichert", ""},
    {"under a faded-out group",
     [](Element& s) -> Element& {
       Element& panel = s.CreateChild("panel");
       // The button itself stays active and keeps its role and name; the alpha of 0 on its parent
       // alone makes it "hidden".
       panel.AddFadeGroup().SetAlpha(0);
       return CaptionedButton(panel, "Fertig");
     },
     "button", "Fertig", "hidden"},
    {"under an inactive parent",
     [](Element& s) -> Element& {
       Element& panel = s.CreateChild("panel");
       // Being hidden does not wipe out the other state: the toggle below still reports "checked"
       // after "hidden".
       panel.SetActive(false);
       Element& e = panel.CreateChild("agb");
       e.AddToggle().SetIsOn(true);
       return e;
     },
     "toggle", "", "hidden checked"},
    {"selected page dot",
     [](Element& s) -> Element& {
       Element& e = s.CreateChild("dot");
       e.AddImage();
       // The element has no facet that would make it a page indicator, so the role set here
       // overrides the one its image would give.
       e.SetAccessibleRole(Role::PageIndicator);
       e.SetAccessibleName("Seite 2 von 5");
       // Selection is reported with the same word as a toggle that is on, "checked".
       e.SetAccessibleSelected(true);
       return e;
     },
     "page-indicator", "Seite 2 von 5", "checked"},
    {"tile named by its first shown text",
     [](Element& s) -> Element& {
       Element& tile = s.CreateChild("Box");
       tile.SetAccessibleRole(Role::Tile);
       tile.CreateChild("icon").AddImage();
       // A text of blanks only is passed over, as is the icon before it, so the name comes from
       // the third child.
       tile.CreateChild("title").AddText().SetText(" ");
       tile.CreateChild("face").AddText().SetText("Tankstellen");
       return tile;
     },
     "tile", "Tankstellen", ""},
    {"word-less button inside a tile takes the tile's name",
     [](Element& s) -> Element& {
       Element& tile = s.CreateChild("Box");
       tile.SetAccessibleRole(Role::Tile);
       // The button has no text of its own, so the name is looked for upwards, at the tile around
       // it. The tile in turn takes it from its title, a sibling of the button.
       Element& main = tile.CreateChild("generellButton");
       main.AddButton();
       tile.CreateChild("title").AddText().SetText("Mein Auto");
       return main;
     },
     "button", "Mein Auto", ""},
    {"rich caption is said without its markup",
     [](Element& s) -> Element& { return CaptionedButton(s, "<b>Vornik</b><br>Willkommen  auf<br/>dem Dashboard"); },
     "button", "Vornik Willkommen auf dem Dashboard", ""},
    {"rich text is said without its markup",
     [](Element& s) -> Element& {
       Element& e = s.CreateChild("label");
       // The break counts as white space and merges with the blank after it, which leaves a single
       // space between number and unit.
       e.AddText().SetText("86033<br> km");
       return e;
     },
     "text", "86033 km", ""},
    {"a button beyond the screen's right edge (another page of a strip) is offscreen",
     [](Element& s) -> Element& {
       Element& e = CaptionedButton(s, "Weiter");
       e.SetSizeDelta({200, 100});
       // At a width of 200 on a screen 1080 wide, x = 1180 keeps the whole button past the right
       // edge.
       e.SetAnchoredPosition({1180, 300});
       return e;
     },
     "button", "Weiter", "offscreen"},
    {"a button below the screen (a panel moved away) is offscreen",
     [](Element& s) -> Element& {
       Element& e = CaptionedButton(s, "Weiter");
       e.SetSizeDelta({200, 100});
       e.SetAnchoredPosition({300, 2600});
       return e;
     },
     "button", "Weiter", "offscreen"},
    {"a button partly on the screen is on it",
     [](Element& s) -> Element& {
       Element& e = CaptionedButton(s, "Weiter");
       e.SetSizeDelta({200, 100});
       // Part of the 200 units of width hangs over the left edge, but "offscreen" is for elements
       // with no part left on the screen.
       e.SetAnchoredPosition({-50, 300});
       return e;
     },
     "button", "Weiter", ""},
    {"a name the screen set is said as set",
     [](Element& s) -> Element& {
       Element& e = CaptionedButton(s, "X");
       e.SetAccessibleName("<Entwurf>");
       return e;
     },
     "button", "<Entwurf>", ""},
};

// Holds no state of its own; each test builds its own runtime, so the cases don't depend on each
// other.
class Metadata : public ::testing::TestWithParam<MetadataCase> {};

TEST_P(Metadata, RoleNameAndStateFollowFromFacetsAndWhatTheScreenSet) {
  const MetadataCase& c = GetParam();
  Runtime runtime;
  Element& screen = runtime.Root().CreateChild("screen");
  // No frame is run after the build: role, name and state have to follow from the elements as they
  // stand now.
  Element& e = c.build(screen);
  // RoleName is compared as a C string, by its characters; EXPECT_EQ on two char pointers would
  // compare addresses.
  EXPECT_STREQ(RoleName(AccessibleRole(e)), c.role);
  EXPECT_EQ(AccessibleName(e), c.accessibleName);
  EXPECT_EQ(StateWords(StateOf(e)), c.state);
}

// GoogleTest requires the names that a generator such as ByName returns to be unique and free of
// characters other than letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Elements, Metadata, ::testing::ValuesIn(MetadataCases), vornik::testing::ByName{});

// The words a reader says for a rich text: exactly the markup the renderer draws is left
// out (render/RichText.h), everything shown on screen stays.
TEST(PlainText, LeavesOutTheRenderersMarkupAndKeepsWhatIsShown) {
  struct Case {
    const char* rich;
    const char* plain;
  };
  // Breaks and line feeds turn into white space, runs of white space shrink to one blank, and both
  // ends are trimmed. So "<br><b> </b>  fett  <br>" has only blanks around its word and becomes
  // "fett". Tags the renderer doesn't know, a lone "<" and an unfinished "<b" are shown on screen
  // and therefore stay.
  const Case cases[] = {
      {"<b>Vornik</b><br>Willkommen", "Vornik Willkommen"},
      {"0<br> km/h", "0 km/h"},
      {"12lat.<br>9long.", "12lat. 9long."},
      {"eins<br/>zwei<br />drei\nvier", "eins zwei drei vier"},
      {"<br><b> </b>  fett  <br>", "fett"},
      {"<b><b>tief</b></b>", "tief"},
      {"a < b > c", "a < b > c"},
      {"<i>schräg</i>", "<i>schräg</i>"},
      {"<b", "<b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainText(c.rich), c.plain) << c.rich;
}

TEST(Announcements, ReachEveryHandlerInOrderAndStopForARemovedOne) {
  Runtime runtime;
  std::vector<std::string> first, second;
  runtime.OnAnnounce.Add([&first](const std::string& text) { first.push_back(text); });
  // The id returned by Add is the only thing kept for the second handler; Remove needs it to tell
  // the handlers apart.
  auto id = runtime.OnAnnounce.Add([&second](const std::string& text) { second.push_back(text); });
  runtime.Announce("eins");
  runtime.OnAnnounce.Remove(id);
  runtime.Announce("zwei");
  EXPECT_EQ(first, (std::vector<std::string>{"eins", "zwei"}));
  // Removal works from the next announcement on, and what the handler received before stays as it
  // was.
  EXPECT_EQ(second, (std::vector<std::string>{"eins"}));
}

}  // namespace
}  // namespace vornik::ui
