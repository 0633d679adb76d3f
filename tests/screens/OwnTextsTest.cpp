// The app's own German texts, as a person reads them on every screen: the familiar "du"
// throughout, and typographic quotes („…“) where a text quotes something. The fixed
// texts of the service history keep their wording as given.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "pages/MainScreenFixture.h"
#include "platform/ui/Element.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "screens/LegalTexts.h"
#include "screens/LoginScreen.h"
#include "screens/ScorePanel.h"

namespace vornik::screens::testing {
namespace {

// Texts shown word for word as they were given for the service history's states.
const std::set<std::string> GivenTexts = {
    "Anstehender Termin. Bei Notf\xc3\xa4llen kontaktieren Sie den Service.",
    "\xc3\x9c"
    "berpr\xc3\xbc"
    "fen Sie Ihre Internetverbindung und aktualisieren Sie die Daten.",
};

void Collect(const ui::Element& element, std::vector<std::string>& texts) {
  if (const ui::Text* text = element.GetText(); text != nullptr && !text->GetText().empty()) {
    texts.push_back(text->GetText());
  }
  if (const ui::TextInput* input = element.GetTextInput(); input != nullptr && !input->Placeholder().empty()) {
    texts.push_back(input->Placeholder());
  }
  for (std::size_t i = 0; i < element.ChildCount(); ++i) Collect(element.Child(i), texts);
}

class OwnTexts : public pages::testing::MainScreenTest {};

TEST_F(OwnTexts, SayDuAndQuoteTypographically) {
  AddProduct("WBA1001");
  runtime->Instantiate(screens::ScorePanel(), runtime->Root(), "scorePanel");
  runtime->Instantiate(screens::LoginScreen(), runtime->Root(), "LoginScreen");
  Frames(2);
  std::vector<std::string> texts{legal::Terms, legal::Privacy, legal::TermsTitle, legal::PrivacyTitle};
  Collect(runtime->Root(), texts);
  ASSERT_GT(texts.size(), 50u) << "the screens were not built";
  // "Sie" inside a sentence, or any form of "Ihr", addresses the reader formally; "Sie"
  // opening a sentence is "they".
  const std::regex formal(R"((^|[^.!?:>]\s)Sie\b|\b(Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres|Ihnen)\b)");
  for (const std::string& text : texts) {
    if (GivenTexts.count(text) != 0) continue;
    EXPECT_FALSE(std::regex_search(text, formal)) << "formal address in: " << text;
    EXPECT_EQ(text.find('"'), std::string::npos) << "straight quotes in: " << text;
  }
}

}  // namespace
}  // namespace vornik::screens::testing
