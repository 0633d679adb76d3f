// The real app in its window, read and driven through libatspi as a screen reader does,
// on a desktop of the test's own (tests/support/with-accessibility-session).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AtSpiClient.h"
#include "support/ScratchFolder.h"
#include "support/SimProcess.h"

namespace vornik::testing {
namespace {

// An element of the sign-in form, which scrolls on a short screen, by its path's end.
std::string Form(const std::string& name) { return "login/bodyScroll/body/" + name; }

std::string Types(const EventLog& log) {
  std::string types;
  for (const EventLog::Event& e : log.Events()) types += e.type + " " + e.sourceId + ", ";
  return types;
}

class AtSpiBridgeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(atspi_init(), 0);
    // The app answers at its next frame; on a loaded machine that can take longer than
    // libatspi's 0.8 s, after which a read would come back empty.
    atspi_set_timeout(20000, 30000);
  }

  void SetUp() override {
    ASSERT_GT(car.Port(), 0) << car.Log();
    app = std::make_unique<AppUnderReader>(folder.Path() / "app", car.BaseUrl());
    ASSERT_NE(app->Application(), nullptr) << "the app never appeared on the desktop:\n" << app->StderrText();
    window.reset(atspi_accessible_get_child_at_index(app->Application(), 0, nullptr));
    ASSERT_NE(window, nullptr);
    // The intro ends: the start-up page, which covers the form until then, has gone.
    ASSERT_TRUE(WaitForState(Form("mail_Input"), ATSPI_STATE_SHOWING)) << app->StderrText();
  }

  void TearDown() override {
    // A failure says how the app stood: still running or ended, and what it wrote.
    if (HasFailure() && app != nullptr) {
      ADD_FAILURE() << "the app " << (app->Running() ? "still runs" : "has ended") << "; it wrote:\n"
                    << app->StderrText();
    }
  }

  Object Find(const std::string& id) { return Object(FindById(window.get(), id)); }
  Object Need(const std::string& id) {
    Object o = Find(id);
    EXPECT_NE(o, nullptr) << id << " is not in the tree";
    return o;
  }
  bool WaitForName(const std::string& id, const std::string& name) {
    return WaitUntil([&] {
      Object o = Find(id);
      return o != nullptr && NameOf(o.get()) == name;
    });
  }
  bool WaitForState(const std::string& id, AtspiStateType state, bool on = true) {
    return WaitUntil([&] {
      Object o = Find(id);
      return o != nullptr && HasState(o.get(), state) == on;
    });
  }
  void Insert(const std::string& id, const std::string& text) {
    Object input = Need(id);
    ASSERT_NE(input, nullptr);
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(input.get());
    ASSERT_NE(editable, nullptr) << id;
    EXPECT_TRUE(atspi_editable_text_insert_text(editable, 0, text.c_str(), static_cast<gint>(text.size()), nullptr));
    g_object_unref(editable);
  }
  void Press(const std::string& id, const std::string& action = "click") {
    Object control = Need(id);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(DoAction(control.get(), action)) << id;
  }
  // Both notices accepted in their panels, address and password typed: the sign-in form
  // as a person leaves it before the first press.
  void FillSignIn() {
    for (const char* notice : {"agb", "dsgvo"}) {
      Press(std::string("Row/") + notice + "Tog", "toggle");
      ASSERT_TRUE(WaitForState(std::string(notice) + "Panel/accept", ATSPI_STATE_SHOWING));
      Press(std::string(notice) + "Panel/accept");
      ASSERT_TRUE(WaitForState(std::string(notice) + "Panel/accept", ATSPI_STATE_SHOWING, false));
    }
    Insert(Form("mail_Input"), "reader@example.de");
    Insert(Form("password_Input"), "reader-pass1");
  }
  void SignIn() {
    FillSignIn();
    ASSERT_TRUE(WaitForState(Form("loginButton"), ATSPI_STATE_ENABLED));
    PressSignInThrice();
  }
  // The first press finds no such account and offers registration, the second registers,
  // the third signs in and the form goes (its "Logged in." may be gone before it is read).
  void PressSignInThrice() {
    for (const char* answer : {"Wrong username or password.", "Successfully created new account."}) {
      Press(Form("loginButton"));
      ASSERT_TRUE(WaitForName(Form("feedback"), answer)) << answer;
    }
    Press(Form("loginButton"));
    ASSERT_TRUE(WaitUntil([this] { return Find(Form("mail_Input")) == nullptr; })) << app->StderrText();
  }

  ScratchFolder folder;
  SimProcess car{VORNIK_SIM, {"--frozen"}};
  std::unique_ptr<AppUnderReader> app;
  Object window;
};

TEST_F(AtSpiBridgeTest, TheSignInScreenIsReadWithNamesRolesAndStates) {
  EXPECT_EQ(NameOf(app->Application()), "Vornik");
  EXPECT_EQ(RoleOf(app->Application()), ATSPI_ROLE_APPLICATION);
  EXPECT_EQ(RoleOf(window.get()), ATSPI_ROLE_FRAME);
  struct Row {
    std::string id;
    const char* name;
    AtspiRole role;
    std::vector<AtspiStateType> on;
    std::vector<AtspiStateType> off;
  };
  const Row rows[] = {
      {Form("title"), "Willkommen bei Vornik", ATSPI_ROLE_LABEL, {ATSPI_STATE_SHOWING}, {ATSPI_STATE_FOCUSABLE}},
      {Form("mail_Input"),
       "E-Mail-Adresse",
       ATSPI_ROLE_ENTRY,
       {ATSPI_STATE_FOCUSABLE, ATSPI_STATE_EDITABLE, ATSPI_STATE_ENABLED, ATSPI_STATE_SENSITIVE, ATSPI_STATE_SHOWING,
        ATSPI_STATE_VISIBLE},
       {ATSPI_STATE_FOCUSED}},
      {Form("password_Input"), "Passwort", ATSPI_ROLE_PASSWORD_TEXT, {ATSPI_STATE_EDITABLE}, {}},
      {Form("agbRow/agbTog"),
       "Ich akzeptiere die Nutzungsbedingungen.",
       ATSPI_ROLE_CHECK_BOX,
       {ATSPI_STATE_CHECKABLE, ATSPI_STATE_FOCUSABLE},
       {ATSPI_STATE_CHECKED}},
      {Form("loginButton"),
       "Login",
       ATSPI_ROLE_PUSH_BUTTON,
       {ATSPI_STATE_SHOWING},
       {ATSPI_STATE_ENABLED, ATSPI_STATE_SENSITIVE}},
      // The closed notice panels lie below the screen: there, but not showing.
      {"login/agbPanel", nullptr, ATSPI_ROLE_DIALOG, {ATSPI_STATE_VISIBLE}, {ATSPI_STATE_SHOWING, ATSPI_STATE_MODAL}},
      // The main screen under the sign-in is covered by it.
      {"addPageButton", "Produkt hinzufügen", ATSPI_ROLE_PUSH_BUTTON, {}, {ATSPI_STATE_SHOWING}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    Object o = Need(row.id);
    if (o == nullptr) continue;
    if (row.name != nullptr) {
      EXPECT_EQ(NameOf(o.get()), row.name);
    }
    EXPECT_EQ(RoleOf(o.get()), row.role);
    for (AtspiStateType s : row.on) EXPECT_TRUE(HasState(o.get(), s)) << s;
    for (AtspiStateType s : row.off) EXPECT_FALSE(HasState(o.get(), s)) << s;
  }
  // Reading order: the window's children from the top of the form down, the covered
  // main screen after it.
  std::vector<std::string> order;
  for (Object& child : AllBelow(window.get())) order.push_back(IdOf(child.get()));
  auto at = [&order](const std::string& suffix) {
    return std::find_if(order.begin(), order.end(), [&](const std::string& id) { return id.ends_with(suffix); }) -
           order.begin();
  };
  EXPECT_LT(at(Form("title")), at(Form("mail_Input")));
  EXPECT_LT(at(Form("mail_Input")), at(Form("password_Input")));
  EXPECT_LT(at(Form("password_Input")), at(Form("loginButton")));
  EXPECT_LT(at(Form("loginButton")), at("addPageButton"));
  // Extents on the screen: the button lies inside the window, below the address field.
  Object button = Need(Form("loginButton"));
  Object mail = Need(Form("mail_Input"));
  AtspiComponent* windowBox = atspi_accessible_get_component_iface(window.get());
  AtspiComponent* buttonBox = atspi_accessible_get_component_iface(button.get());
  AtspiComponent* mailBox = atspi_accessible_get_component_iface(mail.get());
  AtspiRect* w = atspi_component_get_extents(windowBox, ATSPI_COORD_TYPE_SCREEN, nullptr);
  AtspiRect* b = atspi_component_get_extents(buttonBox, ATSPI_COORD_TYPE_SCREEN, nullptr);
  AtspiRect* m = atspi_component_get_extents(mailBox, ATSPI_COORD_TYPE_SCREEN, nullptr);
  EXPECT_GT(b->width, 0);
  EXPECT_GE(b->x, w->x);
  EXPECT_LE(b->x + b->width, w->x + w->width);
  EXPECT_LE(b->y + b->height, w->y + w->height);
  EXPECT_GT(b->y, m->y + m->height - 1);
  // The point in the button's middle is the button.
  AtspiAccessible* hit = atspi_component_get_accessible_at_point(windowBox, b->x + b->width / 2, b->y + b->height / 2,
                                                                 ATSPI_COORD_TYPE_SCREEN, nullptr);
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(IdOf(hit).ends_with(Form("loginButton"))) << IdOf(hit);
  g_object_unref(hit);
  g_free(w);
  g_free(b);
  g_free(m);
  for (AtspiComponent* c : {windowBox, buttonBox, mailBox}) g_object_unref(c);
}

TEST_F(AtSpiBridgeTest, TypingThroughEditableTextEnablesTheButtonAndClickSignsIn) {
  EventLog names({"object:property-change:accessible-name", "object:state-changed:enabled"});
  Object button = Need(Form("loginButton"));
  ASSERT_NE(button, nullptr);
  // A press of a disabled control does nothing.
  EXPECT_FALSE(DoAction(button.get(), "click"));
  FillSignIn();
  ASSERT_TRUE(WaitForState(Form("loginButton"), ATSPI_STATE_ENABLED));
  // The password is read as what the screen shows, never as itself.
  Object password = Need(Form("password_Input"));
  AtspiText* text = atspi_accessible_get_text_iface(password.get());
  ASSERT_NE(text, nullptr);
  gchar* shown = atspi_text_get_text(text, 0, -1, nullptr);
  EXPECT_EQ(std::string(shown).find("reader"), std::string::npos) << shown;
  EXPECT_EQ(atspi_text_get_character_count(text, nullptr), 12);
  g_free(shown);
  g_object_unref(text);
  Object mail = Need(Form("mail_Input"));
  AtspiText* mailText = atspi_accessible_get_text_iface(mail.get());
  gchar* typed = atspi_text_get_text(mailText, 0, -1, nullptr);
  EXPECT_STREQ(typed, "reader@example.de");
  g_free(typed);
  g_object_unref(mailText);
  PressSignInThrice();
  EXPECT_TRUE(WaitForState("addPageButton", ATSPI_STATE_SHOWING)) << app->StderrText();
  // What changed was told as it changed: the button enabled, the answers under it.
  EXPECT_TRUE(names.Has([](const EventLog::Event& e) {
    return e.type == "object:state-changed:enabled" && e.detail1 == 1 && e.sourceId.ends_with(Form("loginButton"));
  })) << Types(names);
  EXPECT_TRUE(names.Has([](const EventLog::Event& e) {
    return e.type == "object:property-change:accessible-name" && e.sourceId.ends_with(Form("feedback")) &&
           e.text == "Successfully created new account.";
  })) << Types(names);
}

// Focuses the app's window (the one named Vornik on this case's own display) and presses
// Tab there.
void PressTab() {
  ASSERT_EQ(std::system("xdotool search --sync --name '^Vornik$' windowfocus --sync >/dev/null 2>&1"), 0);
  ASSERT_EQ(std::system("xdotool key Tab"), 0);
}

TEST_F(AtSpiBridgeTest, FocusEventsFollowTab) {
  EventLog focus({"focus:", "object:state-changed:focused"});
  // A call answered after the registry told the app of the listener: from here on the app
  // compares its frames, so the first Tab's change is told too.
  NameOf(window.get());
  // The display is this case's own: the one window named Vornik is the app's.
  ASSERT_EQ(std::system("xdotool search --sync --name '^Vornik$' windowfocus --sync >/dev/null 2>&1"), 0);
  std::vector<std::string> focused;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(std::system("xdotool key Tab"), 0);
    ASSERT_TRUE(WaitUntil([&] {
      return std::count_if(focus.Events().begin(), focus.Events().end(),
                           [](const EventLog::Event& e) { return e.type == "focus:"; }) > i;
    })) << "no focus event after Tab "
        << i + 1 << "; events: " << Types(focus);
  }
  for (const EventLog::Event& e : focus.Events()) {
    if (e.type == "focus:") focused.push_back(e.sourceId);
  }
  // The first three controls of the form, top down; each took the focused state.
  ASSERT_EQ(focused.size(), 3u);
  EXPECT_TRUE(focused[0].ends_with(Form("mail_Input"))) << focused[0];
  EXPECT_TRUE(focused[1].ends_with(Form("password_Input"))) << focused[1];
  EXPECT_TRUE(focused[2].ends_with("showPasswordRow/showPassword")) << focused[2];
  EXPECT_TRUE(focus.Has([](const EventLog::Event& e) {
    return e.type == "object:state-changed:focused" && e.detail1 == 1 && e.sourceId.ends_with(Form("password_Input"));
  }));
  EXPECT_TRUE(focus.Has([](const EventLog::Event& e) {
    return e.type == "object:state-changed:focused" && e.detail1 == 0 && e.sourceId.ends_with(Form("mail_Input"));
  }));
  Object toggle = Need("showPasswordRow/showPassword");
  EXPECT_TRUE(HasState(toggle.get(), ATSPI_STATE_FOCUSED));
  // The window has the desktop's keyboard focus: it is the active one.
  EXPECT_TRUE(HasState(window.get(), ATSPI_STATE_ACTIVE));
}

TEST_F(AtSpiBridgeTest, APanelIsModalItsCheckIsAnnouncedAndATileIsReadWithItsValues) {
  SignIn();
  EventLog events({"object:announcement", "object:children-changed"});
  Press("addPageButton");
  ASSERT_TRUE(WaitForState("pageCreatorPanel", ATSPI_STATE_MODAL));
  Object panel = Need("pageCreatorPanel");
  EXPECT_EQ(RoleOf(panel.get()), ATSPI_ROLE_DIALOG);
  // What the panel covers is not showing; its close button is there to press.
  Object close = Need("pageCreatorPanel/closeButton");
  EXPECT_EQ(NameOf(close.get()), "Schließen");
  EXPECT_TRUE(HasState(close.get(), ATSPI_STATE_SHOWING));
  EXPECT_TRUE(HasState(close.get(), ATSPI_STATE_FOCUSABLE));
  // Reachable: the focus goes to it, as Tab would take it there; the covered button cannot
  // take the focus.
  AtspiComponent* closeBox = atspi_accessible_get_component_iface(close.get());
  EXPECT_TRUE(atspi_component_grab_focus(closeBox, nullptr));
  g_object_unref(closeBox);
  EXPECT_TRUE(WaitForState("pageCreatorPanel/closeButton", ATSPI_STATE_FOCUSED));
  Object add = Need("addPageButton");
  EXPECT_FALSE(HasState(add.get(), ATSPI_STATE_SHOWING));
  AtspiComponent* addBox = atspi_accessible_get_component_iface(add.get());
  EXPECT_FALSE(atspi_component_grab_focus(addBox, nullptr));
  g_object_unref(addBox);
  Insert("serialInput", "VX1001");
  Press("checkButton");
  EXPECT_TRUE(WaitUntil([&] {
    return events.Has([](const EventLog::Event& e) {
      return e.type == "object:announcement" && e.text == "Seriennummer 'VX1001' ist verfügbar.";
    });
  })) << "no announcement of the check";
  Press("agbToggle", "toggle");
  ASSERT_TRUE(WaitForState("agbToggle", ATSPI_STATE_CHECKED));
  Press("createButton");
  // The car tile is named by its kind, then by what it shows of the demo car's reading.
  const std::string carTile = "Mein Auto, 86033 km, 120, 87 km/h, 450 l";
  Object tile;
  ASSERT_TRUE(WaitUntil([&] {
    for (Object& o : AllBelow(window.get())) {
      if (IdOf(o.get()).ends_with("mainBoxContainer/Box") && NameOf(o.get()) == carTile) {
        tile = std::move(o);
        return true;
      }
    }
    return false;
  })) << app->StderrText();
  EXPECT_EQ(RoleOf(tile.get()), ATSPI_ROLE_PANEL);
  EXPECT_TRUE(HasState(tile.get(), ATSPI_STATE_SHOWING));
  EXPECT_TRUE(events.Has([](const EventLog::Event& e) { return e.type == "object:children-changed:add"; }));
}

// A headless run keeps its names for its scripts: it asks nothing of the accessibility
// bus, so nobody even starts it; a window on the same desktop does.
TEST(AtSpiHeadlessTest, AHeadlessRunExposesNothing) {
  ScratchFolder folder;
  SimProcess car(VORNIK_SIM, {"--frozen"});
  ASSERT_GT(car.Port(), 0);
  {
    AppUnderReader headless(folder.Path() / "headless", car.BaseUrl(), {"--headless"});
    ASSERT_EQ(headless.WaitForExit(std::chrono::seconds(60)), 0) << headless.StderrText();
  }
  EXPECT_FALSE(SessionNameOwned("org.a11y.Bus"));
  AppUnderReader window(folder.Path() / "window", car.BaseUrl());
  EXPECT_TRUE(WaitUntil([] { return SessionNameOwned("org.a11y.Bus"); })) << window.StderrText();
}

// A screen reader usually runs before the app starts: the app learns of its listeners from
// the registry's list, not from the signal of a new one.
class AtSpiListenerFirstTest : public AtSpiBridgeTest {
 protected:
  void SetUp() override {
    focus = std::make_unique<EventLog>(std::vector<std::string>{"focus:"});
    AtSpiBridgeTest::SetUp();
  }
  std::unique_ptr<EventLog> focus;
};

TEST_F(AtSpiListenerFirstTest, AReaderThatWasThereFirstHearsTheFocus) {
  PressTab();
  EXPECT_TRUE(WaitUntil([this] {
    return focus->Has([](const EventLog::Event& e) { return e.sourceId.ends_with(Form("mail_Input")); });
  })) << Types(*focus);
}

}  // namespace
}  // namespace vornik::testing
