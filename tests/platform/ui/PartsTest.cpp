// Controllers get their parts through one PartFinder when their screen attaches them; a
// screen that lacks a part fails where it is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace vornik::ui {
namespace {

// A controller of a small form: a caption text, a toggle inside "row", and the button it
// binds when it is made.
class FormController : public Component {
 public:
  struct Parts {
    Element* row = nullptr;
    Text* caption = nullptr;
    Toggle* toggle = nullptr;
    Button* button = nullptr;
  };
  static Parts FindParts(PartFinder& find) {
    Parts p;
    p.row = find.Find<Element>("row");
    p.caption = find.Find<Text>("caption");
    p.toggle = find.Find<Toggle>(p.row, "toggle");
    p.button = find.Find<Button>("button");
    return p;
  }
  FormController(Parts parts, int& presses) : parts_(parts) {
    parts_.button->AddAction([&presses] { ++presses; });
  }
  const Parts& GetParts() const { return parts_; }

 private:
  Parts parts_;
};

// The form, without the parts named in `leaveOut`; attaches its controller last.
Template Form(std::vector<std::string> leaveOut, int& presses, FormController** made) {
  return [leaveOut, &presses, made](Element& root) {
    auto keep = [&](const std::string& name) {
      return std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end();
    };
    root.CreateChild("caption").AddText();
    Element& row = root.CreateChild("row");
    if (keep("toggle")) row.CreateChild("toggle").AddToggle();
    // Named "button" but no button on it, unless left as it should be.
    Element& button = root.CreateChild("button");
    if (keep("button")) button.AddButton();
    *made = AttachController<FormController>(root, root, "FormController", presses);
  };
}

std::vector<std::string>* reports = nullptr;
void Record(const std::string& report) { reports->push_back(report); }

// Records the reports instead of stopping while it lives.
class RecordedReports {
 public:
  RecordedReports() : before_(SetMissingPartsHandler(&Record)) { reports = &seen; }
  ~RecordedReports() {
    SetMissingPartsHandler(before_);
    reports = nullptr;
  }
  std::vector<std::string> seen;

 private:
  MissingPartsHandler before_;
};

TEST(Parts, AControllerWithAllItsPartsIsAttachedWithThemAndBindsItsControls) {
  Runtime runtime;
  int presses = 0;
  FormController* made = nullptr;
  Element& form = runtime.Instantiate(Form({}, presses, &made), runtime.Root(), "form");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(form.GetComponent<FormController>(), made);
  EXPECT_EQ(made->GetParts().row, form.Find("row"));
  EXPECT_EQ(made->GetParts().caption, form.Find("caption")->GetText());
  EXPECT_EQ(made->GetParts().toggle, form.Find("row/toggle")->GetToggle());
  made->GetParts().button->Click();
  EXPECT_EQ(presses, 1);
}

// In a release build a broken screen goes on without the controller: one log line names
// every missing part, the handler hears the same once, and nothing of the controller is
// left on the screen.
TEST(Parts, AMissingPartIsOneReportNamingEveryMissingPartAndTheControllerIsLeftOff) {
  RecordedReports recorded;
  LogCapture log;
  Runtime runtime;
  int presses = 0;
  FormController* made = nullptr;
  Element& form = runtime.Instantiate(Form({"toggle", "button"}, presses, &made), runtime.Root(), "form");
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(form.GetComponent<FormController>(), nullptr);
  const std::string report = "FormController below 'form' is disabled: no part row/toggle, button";
  EXPECT_EQ(recorded.seen, std::vector<std::string>{report});
  EXPECT_EQ(log.Count(report), 1u) << "the log line is the release build's whole report";
}

TEST(Parts, APartFoundWithinAMissingPartIsMissingToo) {
  RecordedReports recorded;
  Runtime runtime;
  Element& root = runtime.Root().CreateChild("screen");
  PartFinder find(root, "Finder");
  Element* row = find.Find<Element>("row");
  EXPECT_EQ(row, nullptr);
  EXPECT_EQ(find.Find<Toggle>(row, "toggle"), nullptr);
  EXPECT_FALSE(find.Complete());
  EXPECT_EQ(recorded.seen, std::vector<std::string>{"Finder below 'screen' is disabled: no part row, …/toggle"});
}

// Test programs (as debug builds) stop at the report, inside the build of the screen.
TEST(PartsDeathTest, AScreenMissingAPartItsControllerNeedsStopsTheProgramWhereItIsBuilt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Runtime runtime;
        int presses = 0;
        FormController* made = nullptr;
        runtime.Instantiate(Form({"button"}, presses, &made), runtime.Root(), "form");
      },
      "FormController below 'form' is disabled: no part button");
}

}  // namespace
}  // namespace vornik::ui
