/*
 * Exercises the sign-in screen from stored settings to backend answers: when the button is
 * enabled, what a start restores, how the consent panels move, what a press does in each mode and
 * what stays on disk. A test first writes the stored values or swaps the backend, then builds the
 * screen, because both must be in place when it starts. After that it types, taps and presses like
 * a user. Results are read from the screen, from the recorded cloud loads and from the files
 * themselves.
 */
#include <gtest/gtest.h>

#include "account/SignInRules.h"
#include "platform/backend/RemoteBackend.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/storage/StorageTestSupport.h"
#include "platform/ui/ScrollView.h"
#include "SignInFixture.h"
#include "support/CaseName.h"

namespace vornik::account::testing {
namespace {

// Opens the file anew for each question, so the answer is what has reached the disk and not what
// the running screen holds. A key that was never written gives nullopt, which differs from a
// stored 0.
std::optional<int> StoredInt(const fs::path& file, const std::string& key) {
  return storage::JsonFilePreferences(file).GetInt(key);
}
std::optional<std::string> StoredText(const fs::path& file, const std::string& key) {
  return storage::JsonFilePreferences(file).GetString(key);
}

// A consent that was not given leaves its key absent instead of writing 0. The ASSERT macros need
// a void function, and a failure here leaves only this helper, not the calling test.
void Accept(storage::Preferences& preferences, bool agb, bool dsgvo) {
  if (agb) {
    ASSERT_TRUE(preferences.SetInt("agb", 1).Ok());
  }
  if (dsgvo) {
    ASSERT_TRUE(preferences.SetInt("dsgvo", 1).Ok());
  }
}

// ---------------------------------------------------------------- enabling rule

struct RuleCase {
  std::string name;
  std::string mail;
  std::string password;
  bool agb;
  bool dsgvo;
  bool enabled;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type; failure messages then show the case name instead of raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class EnablingRule : public SignInTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(EnablingRule, DecidesWhetherTheButtonCanBePressed) {
  const RuleCase& c = GetParam();
  {
    // The inner block ends this writer's life before Build starts the screen on the same file.
    storage::JsonFilePreferences stored(PreferencesFile());
    Accept(stored, c.agb, c.dsgvo);
  }
  Build();
  EXPECT_FALSE(ButtonEnabled()) << "nothing typed yet";
  Type("mail_Input", c.mail);
  Type("password_Input", c.password);
  EXPECT_EQ(ButtonEnabled(), c.enabled);
  EXPECT_EQ(Label(), LoginLabel);
  // The rule follows every edit: one character less and one more.
  if (c.enabled) {
    Backspace("password_Input");
    // The expectation is computed from what the field still holds, because a deletion need not
    // take one unit: "geheim7" drops from 7 to 6, while one emoji alone is two units. The "x"
    // typed next brings every enabled case back to at least 7.
    EXPECT_EQ(ButtonEnabled(), Utf16Length(Field("password_Input").GetText()) >= MinPasswordLength);
    Type("password_Input", "x");
    EXPECT_TRUE(ButtonEnabled());
  }
}

// The address rule asks for an "@" and a "." anywhere, so "anna.b@example" passes although its
// only dot stands before the "@". Password length counts UTF-16 code units: an emoji is two, so
// three make 6 and fail while four make 8 and pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnablingRule,
    ::testing::Values(RuleCase{"all_valid", "anna@example.de", "geheim7", true, true, true},
                      RuleCase{"at_without_dot", "anna@example", "geheim7", true, true, false},
                      RuleCase{"dot_only_before_at", "anna.b@example", "geheim7", true, true, true},
                      RuleCase{"no_at", "anna.example.de", "geheim7", true, true, false},
                      RuleCase{"six_characters", "anna@example.de", "geheim", true, true, false},
                      RuleCase{"seven_characters", "anna@example.de", "1234567", true, true, true},
                      RuleCase{"six_umlauts_are_six_units", "anna@example.de", "äöüßéè", true, true, false},
                      RuleCase{"seven_umlauts_are_seven_units", "anna@example.de", "äöüßéèà", true, true, true},
                      RuleCase{"four_emoji_are_eight_units", "anna@example.de", "😀😀😀😀", true, true, true},
                      RuleCase{"three_emoji_are_six_units", "anna@example.de", "😀😀😀", true, true, false},
                      RuleCase{"empty_mail", "", "geheim7", true, true, false},
                      RuleCase{"only_terms_accepted", "anna@example.de", "geheim7", true, false, false},
                      RuleCase{"only_privacy_accepted", "anna@example.de", "geheim7", false, true, false},
                      RuleCase{"nothing_accepted", "anna@example.de", "geheim7", false, false, false}),
    vornik::testing::ByName{});

// ---------------------------------------------------------------- start-up restore

struct RestoreCase {
  std::string name;
  int agb, dsgvo, rem;
  std::optional<std::string> mail;            // preferences "mail"
  std::optional<std::string> storedPassword;  // protected "password"
  std::optional<std::string> legacyPassword;  // "password" text in the preferences
  // What the fields show after the start, which can differ from what was stored: both are empty
  // when rem is 0, and overlong values arrive shortened.
  std::string mailShown, passwordShown;
  bool enabled;
};
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class StartUpRestore : public SignInTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(StartUpRestore, FillsTheScreenFromWhatWasRemembered) {
  const RestoreCase& c = GetParam();
  {
    storage::JsonFilePreferences stored(PreferencesFile());
    ASSERT_TRUE(stored.SetInt("agb", c.agb).Ok());
    ASSERT_TRUE(stored.SetInt("dsgvo", c.dsgvo).Ok());
    ASSERT_TRUE(stored.SetInt("rem", c.rem).Ok());
    if (c.mail) {
      ASSERT_TRUE(stored.SetString("mail", *c.mail).Ok());
    }
    if (c.legacyPassword) {
      ASSERT_TRUE(stored.SetString("password", *c.legacyPassword).Ok());
    }
    if (c.storedPassword) {
      // The protected store is opened for this one statement and written before Build, since the
      // screen fills its fields while starting.
      ASSERT_TRUE(storage::EncryptedFileCredentialStore(CredentialFolder()).Set("password", *c.storedPassword).Ok());
    }
  }
  Build();
  EXPECT_EQ(Field("mail_Input").GetText(), c.mailShown);
  EXPECT_EQ(Field("password_Input").GetText(), c.passwordShown);
  EXPECT_EQ(Toggle("agbTog").IsOn(), c.agb == 1);
  EXPECT_EQ(Toggle("dsgvoTog").IsOn(), c.dsgvo == 1);
  EXPECT_EQ(Toggle("remTog").IsOn(), c.rem == 1);
  EXPECT_EQ(ButtonEnabled(), c.enabled);
  EXPECT_EQ(Label(), LoginLabel);
  EXPECT_EQ(Feedback(), "");
  // Restoring notified nothing: no panel came in, nothing was rewritten.
  EXPECT_FLOAT_EQ(PanelY("agbPanel"), -2400 - 350);
  // A closed panel rests at minus the sum of screen height and 350, here -2750 for a height of
  // 2400. A restore that notified the toggles' listeners would have started a slide away from it.
  EXPECT_FLOAT_EQ(PanelY("dsgvoPanel"), -2400 - 350);
  EXPECT_EQ(StoredInt(PreferencesFile(), "rem"), c.rem);

  if (c.legacyPassword) {
    // Moved to the protected storage, whatever "rem" holds, and gone from the file.
    EXPECT_EQ(StoredText(PreferencesFile(), "password"), std::nullopt);
    // A failed read turns into nullopt through ValueOr, so it fails the comparison instead of
    // ending the test in an error access.
    EXPECT_EQ(storage::EncryptedFileCredentialStore(CredentialFolder()).Get("password").ValueOr(std::nullopt),
              *c.legacyPassword);
    // The search is given the whole home folder, so a copy of the old password left in some other
    // file is caught as well.
    EXPECT_TRUE(storage::testing::FilesContaining(home.Path(), *c.legacyPassword).empty());
  }
}

// In the last case the mail is cut to 254 letters and so loses its "@", which is why the button
// stays disabled. Its password is 1023 bytes followed by a two-byte letter; with room for 1024
// bytes that letter would be split, so it is dropped whole and 1023 remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpRestore,
    ::testing::Values(
        RestoreCase{"remembered", 1, 1, 1, "anna@example.de", "geheim-123", std::nullopt, "anna@example.de",
                    "geheim-123", true},
        RestoreCase{"remembered_without_mail", 1, 1, 1, std::nullopt, "geheim-123", std::nullopt, "", "geheim-123",
                    false},
        RestoreCase{"remembered_without_password", 1, 1, 1, "anna@example.de", std::nullopt, std::nullopt,
                    "anna@example.de", "", false},
        RestoreCase{"not_remembered", 1, 1, 0, "anna@example.de", "geheim-123", std::nullopt, "", "", false},
        RestoreCase{"remembered_but_terms_missing", 0, 1, 1, "anna@example.de", "geheim-123", std::nullopt,
                    "anna@example.de", "geheim-123", false},
        RestoreCase{"legacy_password_moves", 1, 1, 1, "anna@example.de", std::nullopt, "alt-Passwort-9",
                    "anna@example.de", "alt-Passwort-9", true},
        RestoreCase{"legacy_password_moves_with_rem_0", 1, 1, 0, "anna@example.de", std::nullopt, "alt-Passwort-9", "",
                    "", false},
        // Values written by another program or an older version are cut to the fields'
        // limits as typing would be, at the last whole character.
        RestoreCase{"remembered_values_longer_than_the_fields_are_cut", 1, 1, 1,
                    std::string(40'000, 'a') + "@example.de", std::string(1023, 'p') + "\xC3\xA4" + "rest",
                    std::nullopt, std::string(254, 'a'), std::string(1023, 'p'), false}),
    vornik::testing::ByName{});

TEST_F(SignInTest, NothingRememberedStartsEmptyAndDisabled) {
  Build();
  EXPECT_EQ(Field("mail_Input").GetText(), "");
  EXPECT_FALSE(Toggle("agbTog").IsOn());
  EXPECT_FALSE(ButtonEnabled());
  // Starting must attach the sign-in action once; a second one would make a single press act
  // twice.
  EXPECT_EQ(Button().ActionCount(), 1u);
  EXPECT_FALSE(fs::exists(PreferencesFile())) << "starting writes nothing";
}

// ---------------------------------------------------------------- toggles and panels

struct PanelSide {
  std::string name;
  std::string toggle;
  std::string panel;
  // Serves both as the preferences key of the consent and as the selector of the handler list in
  // Notifications.
  std::string key;
  int screenHeight;
};
void PrintTo(const PanelSide& c, std::ostream* os) { *os << c.name; }

class Panels : public SignInTest, public ::testing::WithParamInterface<PanelSide> {
 protected:
  // Any key other than "agb" selects the privacy list, so a further kind of panel needs its own
  // branch here.
  ui::HandlerList<bool>& Notifications() const {
    return GetParam().key == "agb" ? manager->OnAGBTog : manager->OnDSGVOTog;
  }
};

TEST_P(Panels, ToggleShowsThePanelAndTheAnswersAlwaysCloseIt) {
  const PanelSide& side = GetParam();
  const int h = side.screenHeight;
  // Integer division: a height of 1920 gives -96 and 2400 gives -120. The closed positions below
  // are -2270 and -2750, so running both heights shows that the positions follow the screen.
  const float inView = static_cast<float>(h / -20);
  const float outOfView = static_cast<float>(-(h + 350));
  Build(h);
  EXPECT_FLOAT_EQ(PanelY(side.panel), outOfView) << "closed after start-up";

  // On: the panel comes in and the acceptance is recorded before any answer.
  TapToggle(side.toggle);
  // Read before Settle on purpose: the consent has to be on disk while the panel is still on its
  // way in.
  EXPECT_EQ(StoredInt(PreferencesFile(), side.key), 1);
  Settle();
  EXPECT_FLOAT_EQ(PanelY(side.panel), inView);

  // Decline: the toggle goes off, "0" is written, the panel leaves.
  Tap("login/" + side.panel + "/decline");
  EXPECT_FALSE(Toggle(side.toggle).IsOn());
  EXPECT_EQ(StoredInt(PreferencesFile(), side.key), 0);
  Settle();
  EXPECT_FLOAT_EQ(PanelY(side.panel), outOfView);

  // On again, then accept: nobody is notified by the accept; the panel only closes.
  TapToggle(side.toggle);
  Settle();
  EXPECT_FLOAT_EQ(PanelY(side.panel), inView);
  int notified = 0;
  // Added only after the toggle was switched on, so the counter sees nothing but what the accept
  // button causes.
  auto id = Notifications().Add([&notified](bool) { ++notified; });
  Tap("login/" + side.panel + "/accept");
  // Taken out before the toggle is switched off below, which is a change of its own, and before
  // `notified`, which the handler captures by reference, goes out of scope.
  Notifications().Remove(id);
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(Toggle(side.toggle).IsOn());
  EXPECT_EQ(StoredInt(PreferencesFile(), side.key), 1);
  Settle();
  EXPECT_FLOAT_EQ(PanelY(side.panel), outOfView);

  // Switching the toggle off by itself records it and moves no panel.
  TapToggle(side.toggle);
  // The switch-off writes 0 over the accepted 1. The panel position is checked after Settle, so
  // that a slide started by mistake would have had time to show.
  EXPECT_EQ(StoredInt(PreferencesFile(), side.key), 0);
  Settle();
  EXPECT_FLOAT_EQ(PanelY(side.panel), outOfView);
}

TEST_P(Panels, AnAnswerDuringTheSlideStopsItWhereItIsAndSendsItOut) {
  const PanelSide& side = GetParam();
  const int h = side.screenHeight;
  Build(h);
  TapToggle(side.toggle);
  Seconds(0.33f);  // nearly in: the answer buttons are on the screen, the slide still runs
  const float midway = PanelY(side.panel);
  // These two checks prove that the panel is really between its end positions; for a height of
  // 1920 that is between -2270 and -96. Otherwise the answer below would not interrupt anything.
  ASSERT_GT(midway, static_cast<float>(-(h + 350)));
  ASSERT_LT(midway, static_cast<float>(h / -20));
  Tap("login/" + side.panel + "/decline");
  Frames(1);
  // Equality is allowed, as the frame after the tap may not have moved the panel out yet. A slide
  // that had been completed first would stand above `midway`.
  EXPECT_LE(PanelY(side.panel), midway) << "stopped, not completed into view";
  Settle();
  EXPECT_FLOAT_EQ(PanelY(side.panel), static_cast<float>(-(h + 350)));
}

INSTANTIATE_TEST_SUITE_P(Sides, Panels,
                         ::testing::Values(PanelSide{"terms_1920", "agbTog", "agbPanel", "agb", 1920},
                                           PanelSide{"terms_2400", "agbTog", "agbPanel", "agb", 2400},
                                           PanelSide{"privacy_1920", "dsgvoTog", "dsgvoPanel", "dsgvo", 1920},
                                           PanelSide{"privacy_2400", "dsgvoTog", "dsgvoPanel", "dsgvo", 2400}),
                         vornik::testing::ByName{});

TEST_F(SignInTest, TheRememberToggleIsWrittenAtOnce) {
  Build();
  TapToggle("remTog");
  EXPECT_EQ(StoredInt(PreferencesFile(), "rem"), 1);
  TapToggle("remTog");
  EXPECT_EQ(StoredInt(PreferencesFile(), "rem"), 0);
}

TEST_F(SignInTest, BothPanelsScrollTheirTextAndAnswerWithTwoButtons) {
  Build(1920);
  // The loop variable is a std::string so that "login/" + panel concatenates; two character
  // pointers could not be added.
  for (const std::string panel : {"agbPanel", "dsgvoPanel"}) {
    SCOPED_TRACE(panel);
    const ui::ScrollView* scroll = At("login/" + panel + "/text").GetScrollView();
    // Stops here when the element has no scroll view, because the next line dereferences the
    // pointer.
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->Range(), 0) << "the text is longer than its view";
    EXPECT_NE(Text("login/" + panel + "/text/content").GetText().find("<b>"), std::string::npos);
    EXPECT_EQ(Text("login/" + panel + "/accept/Label").GetText(), "Akzeptieren");
    EXPECT_EQ(Text("login/" + panel + "/decline/Label").GetText(), "Ablehnen");
  }
}

TEST_F(SignInTest, ThePasswordCanBeShownAndHiddenAgain) {
  Build();
  Type("password_Input", "geheim7");
  ui::TextInput& field = Field("password_Input");
  // Only the absence of the typed text is checked, so the test does not depend on how the field
  // masks it.
  EXPECT_EQ(field.DisplayText().find("geheim7"), std::string::npos);
  TapToggle("showPassword");
  EXPECT_EQ(field.GetContentType(), ui::TextInput::ContentType::Standard);
  EXPECT_EQ(field.DisplayText(), "geheim7");
  TapToggle("showPassword");
  EXPECT_EQ(field.GetContentType(), ui::TextInput::ContentType::Password);
  EXPECT_EQ(field.DisplayText().find("geheim7"), std::string::npos);
}

// ---------------------------------------------------------------- button modes

class ButtonModes : public SignInTest {
 protected:
  // The base set-up has to come first, since Build relies on the fixture. With both consents
  // given, the tests of this group need only a valid address and password to enable the button.
  void SetUp() override {
    SignInTest::SetUp();
    Build();
    AcceptBoth();
  }
  void ExpectMode(const std::string& label) {
    EXPECT_EQ(Label(), label);
    // A change of mode must replace the button's action, not add one; with both attached, one
    // press would sign in and register together.
    EXPECT_EQ(Button().ActionCount(), 1u) << "exactly one action";
  }
};

TEST_F(ButtonModes, AFailedSignInOffersRegistrationAndAnEditTakesItBack) {
  // The account is created directly at the backend, past the screen, so the wrong password is the
  // only reason for the first press to fail.
  RegisterAtBackend("anna@example.de", "richtig-1");
  Type("mail_Input", "anna@example.de");
  Type("password_Input", "falsch-12");
  ASSERT_TRUE(ButtonEnabled());
  Press();
  EXPECT_EQ(Feedback(), WrongCredentialsText);
  ExpectMode(RegisterLabel);
  EXPECT_TRUE(cloud->loads.empty());
  // A failed sign-in must leave no entity behind, neither as a load nor in the manager.
  EXPECT_EQ(manager->entityId(), "");

  // Typing appends, so the field now holds "falsch-123". The edit alone has to bring back the
  // sign-in mode, before any press.
  Type("password_Input", "3");
  EXPECT_EQ(Feedback(), "") << "an edit clears the feedback";
  ExpectMode(LoginLabel);

  // The button signs in again: with the right password it succeeds.
  for (int i = 0; i < 10; ++i) Backspace("password_Input");
  // The ten backspaces remove the nine characters of "falsch-12" and the added "3", so the field
  // holds exactly this password.
  Type("password_Input", "richtig-1");
  Press();
  EXPECT_EQ(Feedback(), LoggedInText);
  EXPECT_FALSE(At("login").ActiveSelf());
}

TEST_F(ButtonModes, RegistrationReturnsToSignInAndLoadsNothingUntilTheNextPress) {
  Type("mail_Input", "berta@example.de");
  Type("password_Input", "neues-Konto");
  // Nobody has registered this address, so the sign-in fails, and that failure is what turns the
  // button to registration.
  Press();
  ExpectMode(RegisterLabel);
  Press();  // registers
  EXPECT_EQ(Feedback(), CreatedText);
  ExpectMode(LoginLabel);
  // Creating the account is not a sign-in: the screen stays up and nothing is loaded until the
  // third press.
  EXPECT_TRUE(cloud->loads.empty());
  EXPECT_TRUE(At("login").ActiveSelf());

  Press();  // signs in
  EXPECT_EQ(Feedback(), LoggedInText);
  EXPECT_FALSE(At("login").ActiveSelf()) << "the sign-in screen is hidden";
  // One load after three presses: neither the failed sign-in nor the registration asked for one.
  ASSERT_EQ(cloud->loads.size(), 1u);
  EXPECT_FALSE(manager->entityId().empty());
  EXPECT_FALSE(manager->entityType().empty());
  EXPECT_EQ(cloud->loads[0], (backend::EntityKey{manager->entityId(), manager->entityType()}))
      << "the key is kept before the load is asked for";
}

struct RegistrationFailureCase {
  std::string name;
  std::string mail;
  std::string password;
  std::string feedback;
};
void PrintTo(const RegistrationFailureCase& c, std::ostream* os) { *os << c.name; }

class RegistrationFailures : public ButtonModes, public ::testing::WithParamInterface<RegistrationFailureCase> {
 protected:
  void SetUp() override { ButtonModes::SetUp(); }
};

TEST_P(RegistrationFailures, TellWhyAndStayInRegistrationMode) {
  const RegistrationFailureCase& c = GetParam();
  RegisterAtBackend("anna@example.de", "richtig-1");
  Type("mail_Input", c.mail);
  Type("password_Input", c.password);
  ASSERT_TRUE(ButtonEnabled()) << "the app's own rule lets it through";
  Press();
  EXPECT_EQ(Feedback(), WrongCredentialsText);
  ExpectMode(RegisterLabel);
  Press();
  EXPECT_EQ(Feedback(), c.feedback);
  // Unlike a successful registration, a refused one does not return the button to sign-in.
  ExpectMode(RegisterLabel);
  EXPECT_TRUE(cloud->loads.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationFailures,
    ::testing::Values(RegistrationFailureCase{"existing_account", "anna@example.de", "anderes-1", AccountExistsText},
                      // The address passes the app's rule (an "@" and a "."), not the service's. No password
                      // does so any more: both sides count its length alike (see
                      // APasswordTheButtonAllowsIsAcceptedByTheBackend).
                      RegistrationFailureCase{"address_not_accepted", "@.", "geheim-77", NotAcceptedText}),
    vornik::testing::ByName{});

TEST_F(SignInTest, TooManyAttemptsKeepSignInMode) {
  auto options = FastBackend(databasePath);
  // One failure uses up the allowance: the first press still gets the wrong-credentials answer,
  // the second is turned away as too many attempts. The backend is replaced before Build so that
  // the screen starts with the strict one.
  options.settings.maxFailuresPerAddress = 1;
  backendClient = std::make_unique<backend::EmbeddedBackend>(options);
  Build();
  AcceptBoth();
  RegisterAtBackend("anna@example.de", "richtig-1");
  Type("mail_Input", "anna@example.de");
  Type("password_Input", "falsch-12");
  Press();
  EXPECT_EQ(Feedback(), WrongCredentialsText);
  // Without this edit the button would still be in registration mode and the next press would not
  // be a sign-in.
  Type("password_Input", "3");  // back to sign-in
  Press();
  EXPECT_EQ(Feedback(), TooManyAttemptsText);
  // This refusal says nothing about whether the account exists, so unlike wrong credentials it
  // must not offer registration.
  EXPECT_EQ(Label(), LoginLabel);
  EXPECT_EQ(Button().ActionCount(), 1u);
  EXPECT_TRUE(cloud->loads.empty());
}

TEST_F(SignInTest, AnUnreachableServerIsNotReportedAsWrongCredentials) {
  http::CurlHttpClientOptions httpOptions;
  httpOptions.connectTimeout = std::chrono::milliseconds(2000);
  // The client is local to this test, while backendClient belongs to the fixture and outlives the
  // test body. That is why Teardown is called at the end, while the client still exists.
  auto http = std::make_unique<http::CurlHttpClient>(httpOptions);
  // Port 9 (discard) on loopback: nothing listens there, the connection is refused.
  backendClient = std::make_unique<backend::RemoteBackend>(*http, "http://127.0.0.1:9");
  Build();
  AcceptBoth();
  Type("mail_Input", "anna@example.de");
  Type("password_Input", "richtig-1");
  Press();
  EXPECT_EQ(Feedback(), NotReachableText);
  EXPECT_EQ(Label(), LoginLabel);
  EXPECT_EQ(Button().ActionCount(), 1u);
  Press();  // the same button tries again
  EXPECT_EQ(Feedback(), NotReachableText);
  Teardown();  // the backend goes before its HTTP client
}

// The embedded backend's database on this device finds no room (here its page cap, as on
// a full disk): sign-in says so and what helps, instead of "not reachable". A remote
// server's full disk stays "try again" (the user cannot make room there).
TEST_F(SignInTest, AFullDiskWithTheEmbeddedBackendSaysSo) {
  backend::EmbeddedBackendOptions options = FastBackend(databasePath);
  options.maxPages = 40;
  options.settings.maxSessionsPerAccount = 100'000;  // every sign-in below keeps its session
  backendClient = std::make_unique<backend::EmbeddedBackend>(options);
  Build();
  RegisterAtBackend("anna@example.de", "richtig-1");
  // Other devices of the user fill the database: large pages first, then sign-ins (each
  // keeps a session) until one finds no room.
  backend::EntityKey key;
  backendClient->SignIn("anna@example.de", "richtig-1", [&key](const backend::EntityKey& k) { key = k; }, {});
  // The sign-in answers through a callback, so `key` is empty until the replies have been handled.
  WaitForReplies();
  ASSERT_FALSE(key.id.empty());
  bool stored = true;
  for (int i = 0; i < 200 && stored; ++i) {
    // Each object is 16,002 characters with its quotes. The loop ends at the first refused store,
    // and 200 rounds bound it should none be refused.
    backendClient->StoreObjects(key, {{"Fill" + std::to_string(i), "\"" + std::string(16000, 'x') + "\"", false}}, {},
                                [&stored](const backend::BackendError&) { stored = false; });
    WaitForReplies();
  }
  // A database too full for a large object may still have room for a small session record, so
  // sign-ins use up the rest.
  bool full = false;
  for (int i = 0; i < 5000 && !full; ++i) {
    // Takes over the flag of the error itself, so a sign-in that fails for another reason leaves
    // `full` false and the loop goes on.
    backendClient->SignIn("anna@example.de", "richtig-1", {},
                          [&full](const backend::BackendError& error) { full = error.storageFullHere; });
    WaitForReplies();
  }
  ASSERT_TRUE(full) << "the database never filled up";
  AcceptBoth();
  Type("mail_Input", "anna@example.de");
  Type("password_Input", "richtig-1");
  Press();
  EXPECT_EQ(Feedback(), StorageFullText);
  EXPECT_EQ(Label(), LoginLabel) << "no registration is offered";
  EXPECT_TRUE(cloud->loads.empty());
}

// ---------------------------------------------------------------- field limits

// Each field takes what the backend accepts (common/AccountLimits.h) and says so when it
// is full; what it holds at its limits signs in.
TEST_F(SignInTest, TheFieldsTakeWhatTheBackendAcceptsAndSaySoAtTheirLimit) {
  Build();
  AcceptBoth();
  struct Case {
    const char* field;
    std::string filled;  // exactly at the limit
    const char* said;
  };
  // 64 letters, the "@", 254 - 65 - 3 = 186 letters and ".de" add up to 254 characters.
  const std::string address = std::string(64, 'm') + "@" + std::string(254 - 65 - 3, 'd') + ".de";
  // 1022 letters and one two-byte letter make 1024 bytes but only 1023 characters, so a limit
  // counted in characters would let one more in and fail the test.
  const std::string password = std::string(1022, 'p') + "\xC3\xA4";
  const Case cases[] = {{"mail_Input", address, MailAtLimitText}, {"password_Input", password, PasswordAtLimitText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Type(c.field, c.filled);
    EXPECT_EQ(Field(c.field).GetText(), c.filled);
    // In the second round this also shows that typing into the password field cleared the message
    // left by the mail field.
    EXPECT_EQ(Feedback(), "") << "a field at its limit but not past it says nothing yet";
    // TypeText names no field, so it relies on the one just typed into still having the focus.
    runtime->Input().TypeText("x");
    EXPECT_EQ(Field(c.field).GetText(), c.filled) << "nothing past the limit";
    EXPECT_EQ(Feedback(), c.said);
  }
  ASSERT_TRUE(ButtonEnabled());
  // The first press fails because the account does not exist, the second registers it and the
  // third signs in with the same full-length values.
  Press();
  ASSERT_EQ(Label(), RegisterLabel) << Feedback();
  Press();
  EXPECT_EQ(Feedback(), CreatedText) << "the backend takes what the fields hold";
  Press();
  EXPECT_EQ(Feedback(), LoggedInText);
}

// The button counts UTF-16 code units; the backend counts alike, so a password of three
// signs beyond U+FFFF and a letter (four code points) that enables the button registers.
TEST_F(SignInTest, APasswordTheButtonAllowsIsAcceptedByTheBackend) {
  Build();
  AcceptBoth();
  Type("mail_Input", "emoji@example.de");
  Type("password_Input", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
  EXPECT_FALSE(ButtonEnabled()) << "six code units";
  Type("password_Input", "a");
  ASSERT_TRUE(ButtonEnabled());
  // The first press finds no account and switches the button to registration; the second one
  // registers.
  Press();
  Press();
  EXPECT_EQ(Feedback(), CreatedText);
}

// ---------------------------------------------------------------- remembering

// A device without a credential store says so under the toggle while it is on, instead of
// forgetting the password silently.
TEST_F(SignInTest, RememberingThatCannotKeepThePasswordSaysSo) {
  for (bool store : {true, false}) {
    SCOPED_TRACE(store ? "with a store" : "without a store");
    // The round without a store must come last, because the restart after the loop counts on it
    // still being absent.
    withoutCredentialStore = !store;
    Restart();
    // Looked up after each Restart, which builds the screen anew; a reference from before would
    // point to an element of the old screen.
    const ui::Text& note = *Named("remNote").GetText();
    EXPECT_EQ(note.GetText(), "");
    TapToggle("remTog");
    ASSERT_TRUE(Toggle("remTog").IsOn());
    EXPECT_EQ(note.GetText(), store ? "" : CannotRememberText);
    TapToggle("remTog");
    EXPECT_EQ(note.GetText(), "");
  }
  // On at the next start of the same device: the note is there from the first frame.
  TapToggle("remTog");
  Restart();
  EXPECT_EQ(Named("remNote").GetText()->GetText(), CannotRememberText);
}

// "Angemeldet bleiben" keeps the address and the backend's remembered session, never the
// password; the next start shows the address, leaves the password field empty and resumes
// the session with one press.
TEST_F(SignInTest, ASuccessfulSignInWithRememberKeepsTheAddressAndASessionAndTheNextStartResumesIt) {
  Build();
  RegisterAtBackend("anna@example.de", "Richtig-Passwort-1");
  AcceptBoth();
  TapToggle("remTog");
  // Started before anything is typed, so the log check below covers the input as well as the
  // sign-in.
  LogCapture log;
  Type("mail_Input", "anna@example.de");
  Type("password_Input", "Richtig-Passwort-1");
  Press();
  ASSERT_EQ(Feedback(), LoggedInText);
  // Kept as a copy, because the list of loads starts again with the restarted app and the resumed
  // session must lead to this same key.
  const backend::EntityKey first = cloud->loads.at(0);
  EXPECT_EQ(StoredText(PreferencesFile(), "mail"), "anna@example.de");
  EXPECT_EQ(StoredText(PreferencesFile(), "password"), std::nullopt);
  storage::EncryptedFileCredentialStore sealed(CredentialFolder());
  EXPECT_EQ(sealed.Get("password").ValueOr(std::nullopt), std::nullopt);
  const std::optional<std::string> session = sealed.Get("session").ValueOr(std::nullopt);
  ASSERT_TRUE(session.has_value());
  // The length is checked so that the searches below look for a full session token and not for a
  // short text that proves little.
  EXPECT_EQ(session->size(), 64u);
  for (const std::string& secret : {std::string("Richtig-Passwort-1"), *session}) {
    EXPECT_TRUE(storage::testing::FilesContaining(home.Path(), secret).empty()) << "not in the clear in any file";
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }

  Restart();
  EXPECT_EQ(Field("mail_Input").GetText(), "anna@example.de");
  EXPECT_EQ(Field("password_Input").GetText(), "");
  EXPECT_EQ(Field("password_Input").Placeholder(), RememberedSessionPlaceholder);
  // The password field is empty here, so the length rule alone would keep the button disabled; the
  // remembered session takes the password's place.
  ASSERT_TRUE(ButtonEnabled());
  Press();
  EXPECT_EQ(Feedback(), LoggedInText);
  ASSERT_EQ(cloud->loads.size(), 1u);
  EXPECT_EQ(cloud->loads[0], first);
}

TEST_F(SignInTest, WithoutRememberNothingIsWrittenAndEarlierValuesStay) {
  {
    storage::JsonFilePreferences stored(PreferencesFile());
    // The stored address and password differ from those used below, so any overwriting by the
    // sign-in would show. The "rem" key is never written, and the toggle stays off.
    ASSERT_TRUE(stored.SetString("mail", "alt@example.de").Ok());
    ASSERT_TRUE(storage::EncryptedFileCredentialStore(CredentialFolder()).Set("password", "altes-Passwort").Ok());
  }
  Build();
  RegisterAtBackend("anna@example.de", "richtig-1");
  AcceptBoth();
  Type("mail_Input", "anna@example.de");
  Type("password_Input", "richtig-1");
  Press();
  ASSERT_EQ(Feedback(), LoggedInText);
  EXPECT_EQ(StoredText(PreferencesFile(), "mail"), "alt@example.de");
  EXPECT_EQ(storage::EncryptedFileCredentialStore(CredentialFolder()).Get("password").ValueOr(std::nullopt),
            "altes-Passwort");
}

// ---------------------------------------------------------------- intro and start-up page

TEST_F(SignInTest, TheIntroEndsAfterOneAndAHalfSecondsAndThePageFadesOut) {
  // With false, Build returns while the start-up page is still showing, which the assertion below
  // confirms.
  Build(2400, false);
  ui::Element& page = At("startUpPage");
  ASSERT_TRUE(page.ActiveSelf());
  Seconds(1.4f);
  EXPECT_FALSE(LoginManager::StartUp);
  EXPECT_FLOAT_EQ(page.GetFadeGroup()->Alpha(), 1);
  EXPECT_FLOAT_EQ(At("startUpPage/appName").GetFadeGroup()->Alpha(), 1) << "logo and name are in by now";
  Seconds(0.2f);  // past 1.5 s: the intro ended, the controller began the fade
  EXPECT_FALSE(LoginManager::StartUp) << "read and cleared";
  // StartUp reads false before the intro ends and again after the controller has cleared it, so
  // the falling alpha is what proves that the end was noticed. The clock stands at about 1.6 s
  // here.
  EXPECT_LT(page.GetFadeGroup()->Alpha(), 1);
  EXPECT_TRUE(page.ActiveSelf());
  Seconds(0.3f);
  EXPECT_FALSE(page.ActiveSelf()) << "hidden when the fade completes";
  EXPECT_TRUE(At("login").ActiveSelf());
}

TEST_F(SignInTest, AnIntroThatEndedBeforeTheControllersFirstFrameFadesOnThatFrame) {
  // Set by hand before the screen exists, as if the intro had finished first. The flag is static,
  // so it is there when the controller looks for it, and the controller must clear it again.
  LoginManager::StartUp = true;
  Build(2400, false);  // one frame: the controller starts and looks at StartUp
  EXPECT_FALSE(LoginManager::StartUp);
  ui::Element& page = At("startUpPage");
  Frames(1);
  EXPECT_LT(page.GetFadeGroup()->Alpha(), 1) << "the fade began on the first frame";
  // Time for the fade to finish; no 1.5 s wait is needed, since the flag was already set at the
  // start.
  Seconds(0.3f);
  EXPECT_FALSE(page.ActiveSelf());
}

}  // namespace
}  // namespace vornik::account::testing
