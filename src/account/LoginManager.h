#pragma once

#include <memory>
#include <string>

#include "platform/ui/Component.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HandlerList.h"
#include "platform/ui/Lifetime.h"

namespace vornik::ui {
class Button;
class Element;
class FadeGroup;
class Image;
class PartFinder;
class Text;
class TextInput;
class Toggle;
}  // namespace vornik::ui

namespace vornik::backend {
struct BackendError;
struct EntityKey;
struct RememberedSession;
}  // namespace vornik::backend

namespace vornik::account {

class CloudStorage;

// The sign-in screen's controller: restores the remembered acceptances and credentials,
// keeps the button's enabling rule and its two modes (sign in / register), signs in or
// registers at the backend, keeps the signed-in entity key, hides the screen and asks
// cloud storage for the user's pages. It also fades the start-up page out once the
// intro has ended (StartUp).
//
// Its parts are the elements of the sign-in screen named after its fields
// (screens/parts/LoginScreenParts.h): "mail_Input", "password_Input", "login_text",
// "feedback", "login", "loginButton" with the image and the button, "startUpPage",
// "agbPanel", "dsgvoPanel" (each with its answers "decline", which the back key presses
// while the panel is open, and "accept"), "agbTog", "dsgvoTog", "remTog", "remNote",
// "showPassword" and "panelScrim". The screen attaches it with them (FindParts); it binds
// every control of the screen itself: the button's first action (LoginWithAccount), the
// panels' answers and the show-password toggle when it is made, the fields and the other
// toggles when it starts.
//
// Button modes (ChangeListeners): the button always carries exactly one action.
//   from          | event                 | to            | label
//   --------------|-----------------------|---------------|-----------
//   sign-in       | credentials refused   | registration  | "Register?"
//   sign-in       | unreachable / 429     | sign-in       | "Login"
//   registration  | registration succeeds | sign-in       | "Login"
//   registration  | registration fails    | registration  | "Register?"
//   either        | either field changes  | sign-in       | "Login"
//   sign-in       | sign-in succeeds      | screen hidden | "Login"
class LoginManager : public ui::Component {
 public:
  // Colours of the sign-in button, 8-bit RGBA.
  static constexpr ui::Color EnabledBackground = ui::Color::Rgba8(24, 5, 219, 255);
  static constexpr ui::Color EnabledLabel = ui::Color::Rgba8(255, 255, 255, 255);
  static constexpr ui::Color DisabledBackground = ui::Color::Rgba8(255, 255, 255, 255);
  static constexpr ui::Color DisabledLabel = ui::Color::Rgba8(50, 50, 50, 255);
  static constexpr float PanelSlideSeconds = 0.4f;
  static constexpr float StartUpFadeSeconds = 0.3f;

  struct Parts {
    ui::TextInput* password_Input = nullptr;
    ui::TextInput* mail_Input = nullptr;
    ui::Text* login_text = nullptr;
    ui::Text* feedback = nullptr;
    ui::Element* login = nullptr;
    ui::Image* loginButton = nullptr;
    ui::Button* loginButton_b = nullptr;
    ui::Element* startUpPage = nullptr;
    ui::FadeGroup* startUpFade = nullptr;
    ui::Element* agbPanel = nullptr;
    ui::Element* dsgvoPanel = nullptr;
    ui::Button* agbDecline = nullptr;  // each panel's "decline" and "accept"
    ui::Button* agbAccept = nullptr;
    ui::Button* dsgvoDecline = nullptr;
    ui::Button* dsgvoAccept = nullptr;
    ui::Toggle* agbTog = nullptr;
    ui::Toggle* dsgvoTog = nullptr;
    ui::Toggle* remTog = nullptr;
    ui::Toggle* showPassword = nullptr;
    ui::Text* remNote = nullptr;        // under the remember toggle: why it cannot keep
    ui::Element* panelScrim = nullptr;  // dims and covers the form while a panel is open
  };
  static Parts FindParts(ui::PartFinder& find);

  explicit LoginManager(Parts parts);
  ~LoginManager() override;

  void Awake() override;
  void Start() override;
  void Update(float deltaTime) override;
  void OnDestroy() override;

  // Bound to the button by ChangeListeners (and by the screen for the first press).
  void LoginWithAccount();
  void CreateAccount();
  // The answers of the terms and privacy panels (accept / decline).
  void AGB(bool accept);
  void DSGVO(bool accept);
  // The show-password toggle: plain text when visible, masked otherwise.
  void ChangePasswordVisibility(bool visible);

  // Raised with the field's new text / the toggle's new value. Each starts with one
  // handler that does nothing; the controller adds its own when the screen starts.
  ui::HandlerList<const std::string&> OnInputPw;
  ui::HandlerList<const std::string&> OnInputMail;
  ui::HandlerList<bool> OnAGBTog;
  ui::HandlerList<bool> OnDSGVOTog;
  ui::HandlerList<bool> OnRemTog;

  // The signed-in entity's key; empty until a sign-in succeeds. Cloud storage reads both
  // at every request.
  const std::string& entityId() const { return session_.entityId; }
  void SetEntityId(std::string value) { session_.entityId = std::move(value); }
  const std::string& entityType() const { return session_.entityType; }
  void SetEntityType(std::string value) { session_.entityType = std::move(value); }

  // Set when the intro animation has ended; read and cleared once per frame.
  inline static bool StartUp = false;

  // Signs out: the account's waiting saves are sent, or kept on this device for its next
  // sign-in when the backend does not confirm them soon (CloudStorage::SignOut); then the
  // session is revoked at the backend (best effort, its answer is not awaited) and the
  // screen shows as ShowSignedOut(false) leaves it.
  void SignOut();
  // After signing out (`forgetAddress` false) or deleting the account (true): the entity
  // key and the remembered session are gone, and the sign-in screen shows again with the
  // address kept (or emptied), the password field empty and the button in sign-in mode.
  void ShowSignedOut(bool forgetAddress);
  // Whether the button resumes a remembered session (the password field stays empty).
  bool ResumesRememberedSession() const { return !session_.keptSession.empty(); }

 private:
  // ---- state, one private struct per concern ----

  // What the form holds.
  struct FormState {
    std::string i_password;
    std::string i_mail;
    std::string passwordPlaceholder;  // the password field's own, shown again when it signs in with a password
    // Whether this device keeps no password (no credential store, or keeping one failed).
    bool cannotRemember = false;
  };
  // The terms and privacy notices: their panels marked open, and whether each is accepted.
  struct NoticeState {
    bool agbOpen = false;
    bool dsgvoOpen = false;
    bool agb = false;
    bool dsgvo = false;
  };
  // Who is signed in, and how the button signs in next.
  struct SessionState {
    std::string entityId;
    std::string entityType;
    // The remembered session the button resumes while the address is unchanged; empty
    // when it signs in with the password.
    std::string keptSession;
    bool legacyPassword = false;  // i_password is a password an earlier version kept
    bool signingOut = false;
  };

  void BindScreenControls();
  void MoveLegacyPassword();
  void RestoreValues();
  void ConnectToggles();
  void ConnectFields();

  void CheckLoginButton();
  void ChangeListeners(bool isRegister, const std::string& buttonText);
  void OpenPanelAGB();
  void OpenPanelDSGVO();
  void SlidePanel(ui::Element& panel, bool& markedOpen);
  // The back key: declines the notice whose panel is open; false when none is.
  bool CloseTopPanel();
  void StartLogin();

  void OnPasswordChanged(const std::string& text);
  void OnMailChanged(const std::string& text);
  void OnTermsToggled(bool value);
  void OnPrivacyToggled(bool value);

  void OnLoginSuccess(const backend::EntityKey& key);
  void OnRememberedSignIn(const backend::RememberedSession& session);
  void OnLoginFailed(const backend::BackendError& error);
  void OnResumeFailed(const backend::BackendError& error);
  // Typing a password or changing the address: the button signs in with the password.
  void StopResuming();
  void OnCreatedSuccess();
  void OnCreateFailed(const backend::BackendError& error);

  void WritePreference(const char* key, int value);
  // Shows under the remember toggle, while it is on, that this device keeps no password.
  void ShowWhetherRememberingWorks();

  Parts parts_;
  FormState form_;
  SessionState session_;
  NoticeState notices_;
  CloudStorage* saveManager = nullptr;
  int backHandler_ = 0;
  // Backend replies may arrive after the controller is gone; they check this first.
  ui::Lifetime lifetime_;
};

}  // namespace vornik::account
