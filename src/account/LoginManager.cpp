/*
 * Runs the sign-in screen: the form, the two notices to accept, the remembered session and the
 * switch between signing in and registering. Start restores saved values and then attaches the
 * handlers; from there on, edits and toggles update form_, notices_ and session_, and
 * CheckLoginButton derives the button's state from them. A press goes to the backend, whose reply
 * ends in OnLoginSuccess or in one of the failure handlers. A successful sign-in publishes the
 * entity and has the cloud storage load the pages; SignOut goes the reverse way, with the storage
 * finishing before the session is ended and the form returns.
 */
#include "account/LoginManager.h"

#include "account/CloudStorage.h"
#include "account/RememberedSignIn.h"
#include "account/SignInRules.h"
#include "platform/backend/BackendClient.h"
#include "platform/log/Log.h"
#include "platform/storage/CredentialStore.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/parts/LoginScreenParts.h"

namespace vornik::account {
namespace {

constexpr const char* AgbKey = "agb";
constexpr const char* DsgvoKey = "dsgvo";
constexpr const char* RemKey = "rem";
// The same key names the password in the preferences and in the credential store;
// MoveLegacyPassword carries it from one to the other.
constexpr const char* PasswordKey = RememberedSignIn::LegacyPasswordKey;

}  // namespace

// The pointers in `parts` are used without null checks throughout the class, so all of them must
// be set.
LoginManager::LoginManager(Parts parts) : parts_(parts) {
  BindScreenControls();
  // Raising a list never meets an empty one.
  OnInputPw.Add([](const std::string&) {});
  OnInputMail.Add([](const std::string&) {});
  OnAGBTog.Add([](bool) {});
  OnDSGVOTog.Add([](bool) {});
  OnRemTog.Add([](bool) {});
}

LoginManager::~LoginManager() = default;

// The result may be null: OnLoginSuccess and SignOut both check for it and carry on without
// storage.
void LoginManager::Awake() { saveManager = GetRuntime().FindComponent<CloudStorage>(); }

LoginManager::Parts LoginManager::FindParts(ui::PartFinder& find) {
  namespace names = screens::login_parts;
  Parts p;
  p.password_Input = find.Find<ui::TextInput>(names::PasswordInput);
  p.mail_Input = find.Find<ui::TextInput>(names::MailInput);
  p.login_text = find.Find<ui::Text>(names::LoginText);
  p.feedback = find.Find<ui::Text>(names::Feedback);
  p.login = find.Find<ui::Element>(names::Login);
  p.loginButton = find.Find<ui::Image>(names::LoginButton);
  p.loginButton_b = find.Find<ui::Button>(names::LoginButton);
  p.startUpPage = find.Find<ui::Element>(names::StartUpPage);
  p.startUpFade = find.Find<ui::FadeGroup>(names::StartUpPage);
  p.agbPanel = find.Find<ui::Element>(names::AgbPanel);
  p.dsgvoPanel = find.Find<ui::Element>(names::DsgvoPanel);
  // Both panels have a Decline and an Accept button of the same name, so each is looked up below
  // its own panel, which must have been found first.
  p.agbDecline = find.Find<ui::Button>(p.agbPanel, names::Decline);
  p.agbAccept = find.Find<ui::Button>(p.agbPanel, names::Accept);
  p.dsgvoDecline = find.Find<ui::Button>(p.dsgvoPanel, names::Decline);
  p.dsgvoAccept = find.Find<ui::Button>(p.dsgvoPanel, names::Accept);
  p.agbTog = find.Find<ui::Toggle>(names::AgbTog);
  p.dsgvoTog = find.Find<ui::Toggle>(names::DsgvoTog);
  p.remTog = find.Find<ui::Toggle>(names::RemTog);
  p.showPassword = find.Find<ui::Toggle>(names::ShowPassword);
  p.remNote = find.Find<ui::Text>(names::RemNote);
  p.panelScrim = find.Find<ui::Element>(names::PanelScrim);
  return p;
}

// The controls that act from the first frame on, before the controller starts.
void LoginManager::BindScreenControls() {
  parts_.loginButton_b->AddAction([this] { LoginWithAccount(); });
  parts_.agbDecline->AddAction([this] { AGB(false); });
  parts_.agbAccept->AddAction([this] { AGB(true); });
  parts_.dsgvoDecline->AddAction([this] { DSGVO(false); });
  parts_.dsgvoAccept->AddAction([this] { DSGVO(true); });
  parts_.showPassword->OnValueChanged.Add([this](bool visible) { ChangePasswordVisibility(visible); });
}

void LoginManager::Start() {
  backHandler_ = GetRuntime().Input().AddBackHandler([this] { return CloseTopPanel(); });
  // Saved before RestoreValues may replace it by the note about a remembered session; StopResuming
  // puts it back.
  form_.passwordPlaceholder = parts_.password_Input->Placeholder();
  MoveLegacyPassword();     // 1
  // With the handlers not yet attached, restoring a tick cannot open its panel or write the
  // preference again, and filling the fields cannot end the kept session through StopResuming.
  RestoreValues();          // 2-4, before any handler of this controller is attached
  ConnectToggles();         // 5-7
  // SlidePanel flips the state it finds, so a panel has to be marked open for the call to close
  // it. Both flags are set before either call; after the second one both are false and the scrim
  // is off.
  notices_.agbOpen = true;  // 8: both panels slide out of view
  notices_.dsgvoOpen = true;
  OpenPanelDSGVO();
  OpenPanelAGB();
  parts_.feedback->SetText("");  // 9
  parts_.loginButton->SetColor(DisabledBackground);
  parts_.login_text->SetColor(DisabledLabel);
  parts_.loginButton_b->SetInteractable(false);
  ConnectFields();     // 10
  // Replaces the disabled look set above by the state that the restored values call for.
  CheckLoginButton();  // 11
  form_.cannotRemember = GetRuntime().GetServices().credentials == nullptr;
  ShowWhetherRememberingWorks();
}

void LoginManager::ShowWhetherRememberingWorks() {
  // The note shows only while "rem" is on, so this must run again whenever the toggle or
  // form_.cannotRemember changes.
  parts_.remNote->SetText(form_.cannotRemember && parts_.remTog->IsOn() ? CannotRememberText : "");
}

// The back handler captures `this` and must not outlive the controller.
void LoginManager::OnDestroy() { GetRuntime().Input().RemoveBackHandler(backHandler_); }

// The back key declines the notice whose panel is open (the privacy panel is drawn over the
// terms panel), as its "Ablehnen" does; nothing is accepted on the user's behalf. Only
// while the sign-in form is on the screen.
bool LoginManager::CloseTopPanel() {
  if (!parts_.login->ActiveInHierarchy()) return false;
  ui::Button* decline = notices_.dsgvoOpen ? parts_.dsgvoDecline : (notices_.agbOpen ? parts_.agbDecline : nullptr);
  if (decline == nullptr) return false;
  GetRuntime().Input().FocusControl(nullptr, false);
  // Goes through the button's own action, so the back key and a press on the button take the same
  // path through DSGVO(false) or AGB(false).
  decline->Click();
  return true;
}

// StartUp is a one-time request: it is cleared before the fade begins, so later frames do not
// start the fade again.
void LoginManager::Update(float /*deltaTime*/) {
  if (!StartUp) return;
  StartUp = false;
  StartLogin();
}

// A password kept in the preferences by an earlier version goes to the protected
// storage and leaves the preferences file, whatever "rem" holds. It leaves the file
// also when the protected storage refuses it: a remembered password is worth less than
// one lying in the clear.
void LoginManager::MoveLegacyPassword() {
  storage::Preferences* preferences = GetRuntime().GetServices().preferences;
  if (preferences == nullptr) return;
  std::optional<std::string> legacy = preferences->GetString(PasswordKey);
  if (!legacy) return;
  storage::CredentialStore* credentials = GetRuntime().GetServices().credentials;
  // A missing store is turned into a failed result, so it takes the same path as a refused write:
  // it is logged, and the key is still deleted below.
  const auto moved = credentials != nullptr ? credentials->Set(PasswordKey, *legacy) : Fail("no credential storage");
  if (!moved) Log::Write("The remembered password could not be moved: " + moved.Error().message);
  if (const auto deleted = preferences->DeleteKey(PasswordKey); !deleted) {
    Log::Write("Preferences not written: " + deleted.Error().message);
  }
}

void LoginManager::RestoreValues() {
  storage::Preferences* preferences = GetRuntime().GetServices().preferences;
  if (preferences == nullptr) return;
  // A missing entry counts as not accepted. The flag in notices_ is set by hand because no handler
  // is attached yet that would copy it from the toggle.
  if (preferences->GetInt(AgbKey).value_or(0) == 1) {
    parts_.agbTog->SetIsOn(true);
    notices_.agb = true;
  }
  if (preferences->GetInt(DsgvoKey).value_or(0) == 1) {
    parts_.dsgvoTog->SetIsOn(true);
    notices_.dsgvo = true;
  }
  // Without "rem" nothing more is restored, and the mail and password fields stay as they are.
  if (preferences->GetInt(RemKey).value_or(0) != 1) return;
  parts_.remTog->SetIsOn(true);
  // A kept session stands in for the password: the field stays empty and says so. A
  // password an earlier version kept fills the field once, for the sign-in that
  // replaces it by a session.
  RememberedSignIn::Kept kept = RememberedSignIn(preferences, GetRuntime().GetServices().credentials).Restore();
  form_.i_mail = kept.mail;
  session_.keptSession = kept.session;
  // Remembers that the password came from storage and was not typed, so that OnLoginFailed knows
  // to remove the stored copy when the backend refuses it.
  session_.legacyPassword = kept.legacyPassword.has_value();
  form_.i_password = kept.legacyPassword.value_or("");
  if (!session_.keptSession.empty()) parts_.password_Input->SetPlaceholder(RememberedSessionPlaceholder);
  // A restored value is cut to its field's limit as typing would be; the controller
  // signs in with what the field holds.
  parts_.mail_Input->SetText(form_.i_mail);
  parts_.password_Input->SetText(form_.i_password);
  form_.i_mail = parts_.mail_Input->GetText();
  form_.i_password = parts_.password_Input->GetText();
}

// A toggle does not call the controller's methods directly but raises the controller's own list,
// so anything else added to OnRemTog, OnAGBTog or OnDSGVOTog hears the change too.
void LoginManager::ConnectToggles() {
  OnRemTog.Add([this](bool on) {
    WritePreference(RemKey, on ? 1 : 0);
    ShowWhetherRememberingWorks();
  });
  parts_.remTog->OnValueChanged.Add([this](bool on) { OnRemTog.Raise(on); });
  OnAGBTog.Add([this](bool on) { OnTermsToggled(on); });
  parts_.agbTog->OnValueChanged.Add([this](bool on) { OnAGBTog.Raise(on); });
  OnDSGVOTog.Add([this](bool on) { OnPrivacyToggled(on); });
  parts_.dsgvoTog->OnValueChanged.Add([this](bool on) { OnDSGVOTog.Raise(on); });
}

void LoginManager::ConnectFields() {
  OnInputPw.Add([this](const std::string& text) { OnPasswordChanged(text); });
  OnInputMail.Add([this](const std::string& text) { OnMailChanged(text); });
  parts_.mail_Input->OnValueChanged.Add([this](const std::string& text) { OnInputMail.Raise(text); });
  parts_.password_Input->OnValueChanged.Add([this](const std::string& text) { OnInputPw.Raise(text); });
  parts_.mail_Input->OnLimitReached.Add([this] { parts_.feedback->SetText(MailAtLimitText); });
  parts_.password_Input->OnLimitReached.Add([this] { parts_.feedback->SetText(PasswordAtLimitText); });
}

// Nothing watches the values used here, so call this after any change to the mail, the password,
// either acceptance or the kept session. A kept session is passed along because it stands in for
// the password.
void LoginManager::CheckLoginButton() {
  const bool enabled =
      LoginButtonEnabled(form_.i_mail, form_.i_password, notices_.agb, notices_.dsgvo, !session_.keptSession.empty());
  parts_.loginButton->SetColor(enabled ? EnabledBackground : DisabledBackground);
  parts_.login_text->SetColor(enabled ? EnabledLabel : DisabledLabel);
  parts_.loginButton_b->SetInteractable(enabled);
}

void LoginManager::ChangeListeners(bool isRegister, const std::string& buttonText) {
  // The old action goes first; otherwise one press would both sign in and register. This removes
  // every action on the button, including any added elsewhere.
  parts_.loginButton_b->RemoveAllActions();
  parts_.login_text->SetText(buttonText);
  if (isRegister) {
    parts_.loginButton_b->AddAction([this] { CreateAccount(); });
  } else {
    parts_.loginButton_b->AddAction([this] { LoginWithAccount(); });
  }
}

// Drops only the copy in memory. The stored session stays until ForgetSession, ForgetAll or a new
// Keep deals with it, so editing a field does not by itself erase it.
void LoginManager::StopResuming() {
  if (session_.keptSession.empty()) return;
  session_.keptSession.clear();
  parts_.password_Input->SetPlaceholder(form_.passwordPlaceholder);
}

// New text ends everything tied to the old credentials: the kept session, the mark of a stored
// password, the last message and an offer to register, which is why the button goes back to
// signing in.
void LoginManager::OnPasswordChanged(const std::string& text) {
  StopResuming();
  session_.legacyPassword = false;
  form_.i_password = text;
  parts_.feedback->SetText("");
  ChangeListeners(false, LoginLabel);
  CheckLoginButton();
}

// Works like OnPasswordChanged, except that the mark of a stored password stays, since the
// password field still holds it.
void LoginManager::OnMailChanged(const std::string& text) {
  StopResuming();
  form_.i_mail = text;
  parts_.feedback->SetText("");
  ChangeListeners(false, LoginLabel);
  CheckLoginButton();
}

// Ticking the box records the acceptance at once, while the panel with the text is still sliding
// in.
void LoginManager::OnTermsToggled(bool value) {
  if (value) OpenPanelAGB();
  WritePreference(AgbKey, value ? 1 : 0);
  notices_.agb = value;
  CheckLoginButton();
}

void LoginManager::OnPrivacyToggled(bool value) {
  if (value) OpenPanelDSGVO();
  WritePreference(DsgvoKey, value ? 1 : 0);
  notices_.dsgvo = value;
  CheckLoginButton();
}

void LoginManager::AGB(bool accept) {
  parts_.agbTog->SetIsOn(accept);
  // Marking the panel open makes the following slide a closing one, whatever state the flag was
  // in, even if the toggle's handler has just flipped it.
  notices_.agbOpen = true;
  OpenPanelAGB();
}

void LoginManager::DSGVO(bool accept) {
  parts_.dsgvoTog->SetIsOn(accept);
  notices_.dsgvoOpen = true;
  OpenPanelDSGVO();
}

void LoginManager::OpenPanelAGB() { SlidePanel(*parts_.agbPanel, notices_.agbOpen); }

void LoginManager::OpenPanelDSGVO() { SlidePanel(*parts_.dsgvoPanel, notices_.dsgvoOpen); }

// `markedOpen` is the state before the slide and refers to a flag in notices_. For a closed panel
// it is false: the target is the open place, the dialog is reported open and the flag becomes
// true.
void LoginManager::SlidePanel(ui::Element& panel, bool& markedOpen) {
  // Without this, a slide still running would go on moving the panel against the new one.
  GetRuntime().Tweens().Kill(&panel);  // stopped where it is, not completed
  const int target = PanelTargetY(markedOpen, GetRuntime().ScreenHeight());
  ui::MoveY(panel, static_cast<float>(target), PanelSlideSeconds);
  GetRuntime().Input().SetDialogOpen(panel, !markedOpen);
  markedOpen = !markedOpen;
  // Must follow the flip, since it reads the updated flags. The scrim stays as long as either
  // panel is open.
  parts_.panelScrim->SetActive(notices_.agbOpen || notices_.dsgvoOpen);
}

void LoginManager::ChangePasswordVisibility(bool visible) {
  parts_.password_Input->SetContentType(visible ? ui::TextInput::ContentType::Standard
                                                : ui::TextInput::ContentType::Password);
}

void LoginManager::StartLogin() {
  ui::Element* page = parts_.startUpPage;
  // The page is switched off only when the fade has ended, or it would vanish at once.
  ui::FadeTo(*parts_.startUpFade, 0, StartUpFadeSeconds).OnComplete([page] { page->SetActive(false); });
}

// One press: resumes the remembered session while it stands in for the password; else
// signs in with the password, asking for a remembered session when "rem" is on.
void LoginManager::LoginWithAccount() {
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; cannot sign in");
    return;
  }
  // Replies come later through callbacks that capture `this`, so they are wrapped by lifetime_; a
  // new request here should do the same.
  auto failed = lifetime_.Guarded([this](const backend::BackendError& error) { OnLoginFailed(error); });
  // The kept session takes precedence over the "rem" toggle and the password field. Any edit
  // clears it through StopResuming, after which the next press uses the typed values.
  if (!session_.keptSession.empty()) {
    client->ResumeSession(session_.keptSession, lifetime_.Guarded([this](const backend::RememberedSession& session) {
      OnLoginSuccess(session.entity);
    }),
                          lifetime_.Guarded([this](const backend::BackendError& error) { OnResumeFailed(error); }));
  } else if (parts_.remTog->IsOn()) {
    client->SignInRemembered(
        form_.i_mail, form_.i_password,
        lifetime_.Guarded([this](const backend::RememberedSession& session) { OnRememberedSignIn(session); }), failed);
  } else {
    client->SignIn(form_.i_mail, form_.i_password,
                   lifetime_.Guarded([this](const backend::EntityKey& key) { OnLoginSuccess(key); }), failed);
  }
}

// Registers with the values in form_ and does not sign in; that takes another press after
// OnCreatedSuccess.
void LoginManager::CreateAccount() {
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; cannot register");
    return;
  }
  backend::RegisterRequest request;
  request.email = form_.i_mail;
  request.password = form_.i_password;
  // The request carries an address but no user name, so the backend must not insist on both.
  request.requireBothUserNameAndEmail = false;
  client->Register(request, lifetime_.Guarded([this] { OnCreatedSuccess(); }),
                   lifetime_.Guarded([this](const backend::BackendError& error) { OnCreateFailed(error); }));
}

void LoginManager::OnLoginSuccess(const backend::EntityKey& key) {
  parts_.feedback->SetText(LoggedInText);
  // The entity must be set before LoadJsonPageContent, which loads the objects of the entity held
  // here.
  session_.entityId = key.id;
  session_.entityType = key.type;
  parts_.login->SetActive(false);
  if (saveManager != nullptr) {
    saveManager->LoadJsonPageContent();
  } else {
    Log::Write("No cloud storage; pages not loaded");
  }
}

// The session is kept in place of the password, and a password an earlier version
// kept is gone.
void LoginManager::OnRememberedSignIn(const backend::RememberedSession& session) {
  // Signing in comes first, so a session that cannot be kept does not hold the user up; the
  // failure only turns on the note beside "rem".
  OnLoginSuccess(session.entity);
  session_.legacyPassword = false;
  RememberedSignIn remembered(GetRuntime().GetServices().preferences, GetRuntime().GetServices().credentials);
  if (!remembered.Keep(form_.i_mail, session.sessionToken)) {
    form_.cannotRemember = true;
    ShowWhetherRememberingWorks();
  }
}

// A session the backend refused (expired, revoked, unknown) is forgotten, and the screen
// asks for the password. A backend that cannot be reached keeps it for the next press.
void LoginManager::OnResumeFailed(const backend::BackendError& error) {
  // Only a 401 from the service itself counts as a refusal. After any other failure keptSession is
  // untouched, and the next press resumes it again.
  if (error.kind == backend::BackendError::Kind::Service && error.status == 401) {
    RememberedSignIn(GetRuntime().GetServices().preferences, GetRuntime().GetServices().credentials).ForgetSession();
    StopResuming();
    // The session no longer stands in for the password, so the button has to be judged anew.
    CheckLoginButton();
    parts_.feedback->SetText(SignInAgainText);
    return;
  }
  parts_.feedback->SetText(DescribeSignInFailure(error).feedback);
}

void LoginManager::SignOut() {
  // Ignores a second call while a sign-out is under way, and a call when nobody is signed in.
  // ShowSignedOut clears signingOut and thereby allows the next one.
  if (session_.signingOut || session_.entityId.empty()) return;
  session_.signingOut = true;
  // Handed to the storage as its `done` callback, so the waiting saves go out before the backend
  // session ends. The form returns without waiting for the backend's answer, and a failure there
  // is only logged.
  auto revoke = lifetime_.Guarded([this] {
    if (backend::BackendClient* client = GetRuntime().GetServices().backend) {
      client->SignOut({}, [](const backend::BackendError& error) {
        Log::Write("Sign-out not confirmed by the backend: " + error.ToString());
      });
    }
    ShowSignedOut(false);
  });
  if (saveManager != nullptr) {
    saveManager->SignOut(revoke);
  } else {
    revoke();
  }
}

// Brings the form back to its signed-out state. With `forgetAddress` the mail address is cleared
// as well; otherwise it stays in the field for the next sign-in.
void LoginManager::ShowSignedOut(bool forgetAddress) {
  session_.signingOut = false;
  RememberedSignIn remembered(GetRuntime().GetServices().preferences, GetRuntime().GetServices().credentials);
  if (forgetAddress) {
    remembered.ForgetAll();
  } else {
    remembered.ForgetSession();
  }
  session_.entityId.clear();
  session_.entityType.clear();
  StopResuming();
  session_.legacyPassword = false;
  form_.i_password.clear();
  parts_.password_Input->SetText("");
  if (forgetAddress) {
    form_.i_mail.clear();
    parts_.mail_Input->SetText("");
  }
  // The button may still offer registration from an earlier failure.
  ChangeListeners(false, LoginLabel);
  parts_.feedback->SetText("");
  parts_.login->SetActive(true);
  // Comes last, when the fields and the session hold their final values.
  CheckLoginButton();
}

void LoginManager::OnLoginFailed(const backend::BackendError& error) {
  SignInFailure failure = DescribeSignInFailure(error);
  // A password an earlier version kept that the backend refuses is of no more use.
  if (session_.legacyPassword && failure.offerRegistration) {
    // Reached only when the failure also offers registration; after other failures the stored
    // password is kept for another try.
    RememberedSignIn(GetRuntime().GetServices().preferences, GetRuntime().GetServices().credentials)
        .ForgetLegacyPassword();
    session_.legacyPassword = false;
  }
  parts_.feedback->SetText(failure.feedback);
  // The offer lasts until either field is edited, which switches the button back to signing in.
  if (failure.offerRegistration) ChangeListeners(true, RegisterLabel);
}

void LoginManager::OnCreatedSuccess() {
  parts_.feedback->SetText(CreatedText);
  // form_ still holds the new account's address and password, so the next press signs in with
  // them.
  ChangeListeners(false, LoginLabel);
}

// The button keeps its register action, so another press tries the registration again.
void LoginManager::OnCreateFailed(const backend::BackendError& error) {
  parts_.feedback->SetText(DescribeRegistrationFailure(error));
}

// A failed write is only logged: the toggle keeps its position for this run, but the choice may be
// missing at the next start.
void LoginManager::WritePreference(const char* key, int value) {
  storage::Preferences* preferences = GetRuntime().GetServices().preferences;
  if (preferences == nullptr) return;
  if (const auto written = preferences->SetInt(key, value); !written) {
    Log::Write("Preferences not written: " + written.Error().message);
  }
}

}  // namespace vornik::account
