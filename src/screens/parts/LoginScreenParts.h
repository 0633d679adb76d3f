#pragma once

// The element names of the sign-in screen (screens::LoginScreen), used by the screen, its
// controllers (account::LoginManager, account::IntroAnimation) and their tests. Scripts
// name the same elements by these strings.
namespace vornik::screens::login_parts {

// The form, covering the screen.
inline constexpr char Login[] = "login";
inline constexpr char Title[] = "title";
inline constexpr char Subtitle[] = "subtitle";
inline constexpr char MailInput[] = "mail_Input";
inline constexpr char PasswordInput[] = "password_Input";
// The check box rows: a row holds its toggle and the toggle's label (the toggle's name
// followed by LabelSuffix).
inline constexpr char ShowPasswordRow[] = "showPasswordRow";
inline constexpr char ShowPassword[] = "showPassword";
inline constexpr char AgbRow[] = "agbRow";
inline constexpr char AgbTog[] = "agbTog";
inline constexpr char DsgvoRow[] = "dsgvoRow";
inline constexpr char DsgvoTog[] = "dsgvoTog";
inline constexpr char RemRow[] = "remRow";
inline constexpr char RemTog[] = "remTog";
inline constexpr char LabelSuffix[] = "Label";
inline constexpr char RemNote[] = "remNote";
inline constexpr char LoginButton[] = "loginButton";
inline constexpr char LoginText[] = "login_text";
inline constexpr char Feedback[] = "feedback";
inline constexpr char PanelScrim[] = "panelScrim";

// The terms and the privacy panel, each with a Title, its scrolling text and two answers.
inline constexpr char AgbPanel[] = "agbPanel";
inline constexpr char DsgvoPanel[] = "dsgvoPanel";
inline constexpr char PanelText[] = "text";
inline constexpr char PanelTextContent[] = "content";
inline constexpr char Decline[] = "decline";
inline constexpr char Accept[] = "accept";

// Over the form until the intro has ended.
inline constexpr char StartUpPage[] = "startUpPage";
inline constexpr char Logo[] = "logo";
inline constexpr char AppName[] = "appName";

}  // namespace vornik::screens::login_parts
