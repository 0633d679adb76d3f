// Tab on the real sign-in screen: every control a tap can reach, in reading order. A
// notice panel, while open, covers everything else; the sign-in button joins the order
// once it can be pressed.
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/Accessible.h"
#include "SignInFixture.h"
#include "support/CaseName.h"

namespace vornik::account::testing {
namespace {

// Joins the element's name and its accessible name, as in remTog "Angemeldet bleiben", so one
// string comparison checks both the order and what a screen reader would be given.
std::string ControlLabel(const ui::Element& e) { return e.Name() + " \"" + ui::AccessibleName(e) + "\""; }

// How far the user has got before the order is read; Nothing leaves the screen as Build hands it
// over, with the intro faded out.
enum class Step { Nothing, OpenTermsPanel, AcceptBothAndFillIn };

struct SignInOrderCase {
  const char* name;
  Step step;
  std::vector<std::string> order;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's raw bytes.
void PrintTo(const SignInOrderCase& c, std::ostream* out) { *out << c.name; }

class SignInFocus : public SignInTest, public ::testing::WithParamInterface<SignInOrderCase> {
 protected:
  // Asks the dispatcher anew on each call, so the result fits the screen at that moment; call it
  // after Take.
  std::vector<std::string> Order() const {
    std::vector<std::string> labels;
    for (ui::Element* e : runtime->Input().FocusOrder()) labels.push_back(ControlLabel(*e));
    return labels;
  }
  void Take(Step step) {
    if (step == Step::OpenTermsPanel) {
      TapToggle("agbTog");
      Settle();
    } else if (step == Step::AcceptBothAndFillIn) {
      // AcceptBoth ends with a Settle, which gives the second panel time to move away. The taps in
      // Type go to whatever the hit test finds at the field's centre, so the order of these steps
      // matters.
      AcceptBoth();
      Type("mail_Input", "a@b.de");
      Type("password_Input", "secret12");
    }
  }
};

TEST_P(SignInFocus, TabReachesWhatATapCanInReadingOrder) {
  Build();
  Take(GetParam().step);
  EXPECT_EQ(Order(), GetParam().order);
  const ui::Element* first = runtime->Input().FocusOrder().front();
  runtime->Input().FocusControl(nullptr, false);
  EXPECT_TRUE(runtime->Input().KeyDown(ui::InputDispatcher::Key::Tab));
  EXPECT_EQ(runtime->Input().FocusedControl(), first);
  // Shift+Tab on the first goes round to the last.
  EXPECT_TRUE(runtime->Input().KeyDown(ui::InputDispatcher::Key::Tab, true));
  EXPECT_EQ(runtime->Input().FocusedControl(), runtime->Input().FocusOrder().back());
}

// Each toggle spans its row and is named by its label's words.
INSTANTIATE_TEST_SUITE_P(
    SignInScreen, SignInFocus,
    ::testing::Values(
        SignInOrderCase{"start",
                        Step::Nothing,
                        {"mail_Input \"E-Mail-Adresse\"", "password_Input \"Passwort\"",
                         "showPassword \"Passwort anzeigen\"", "agbTog \"Ich akzeptiere die Nutzungsbedingungen.\"",
                         "dsgvoTog \"Ich akzeptiere die Datenschutzhinweise.\"", "remTog \"Angemeldet bleiben\""}},
        SignInOrderCase{"terms panel open", Step::OpenTermsPanel, {"decline \"Ablehnen\"", "accept \"Akzeptieren\""}},
        SignInOrderCase{"ready to sign in",
                        Step::AcceptBothAndFillIn,
                        {"mail_Input \"E-Mail-Adresse\"", "password_Input \"Passwort\"",
                         "showPassword \"Passwort anzeigen\"", "agbTog \"Ich akzeptiere die Nutzungsbedingungen.\"",
                         "dsgvoTog \"Ich akzeptiere die Datenschutzhinweise.\"", "remTog \"Angemeldet bleiben\"",
                         "loginButton \"Login\""}}),
    vornik::testing::ByName{});

}  // namespace
}  // namespace vornik::account::testing
