// Every element path of every shipped script names an element of the screens the script
// runs on: the app's screens as it builds them, with a product page and its tiles made
// from their templates where a script names one. A renamed element shows here as the
// script, line and path that no longer find it, before any end-to-end run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/Script.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "screens/DashboardTemplate.h"
#include "screens/LoginScreen.h"
#include "screens/MainScreen.h"
#include "screens/parts/DashboardTemplateParts.h"
#include "screens/parts/MainScreenParts.h"
#include "screens/ScorePanel.h"
#include "screens/TileTemplate.h"

namespace vornik::app {
namespace {

namespace fs = std::filesystem;

// The commands whose first argument is an element path ("expect-focus none" names none).
const std::set<std::string, std::less<>> PathVerbs = {"tap",  "toggle", "hold",   "type",         "drag", "swipe",
                                                      "pull", "scroll", "expect", "expect-focus", "dump"};

// Elements the app makes while it runs, from the templates the screens are built with:
// a child of `container` whose name starts with `prefix` is a copy of `make`.
struct Made {
  std::string_view container;
  std::string_view prefix;
  ui::Template (*make)();
};
const Made MadeAtRuntime[] = {
    {screens::main_parts::PageParent, screens::main_parts::PagePrefix, [] { return screens::DashboardTemplate(); }},
    {screens::main_parts::ToggleParent, screens::main_parts::PageIndicator,
     [] { return screens::PageIndicatorTemplate(); }},
    {screens::dashboard_parts::MainBoxContainer, screens::dashboard_parts::Tile,
     [] { return screens::TileTemplate(); }},
};

// "name[2]" is the third child called name.
std::string_view BaseName(std::string_view segment) { return segment.substr(0, segment.find('[')); }
std::size_t Index(std::string_view segment) {
  const auto open = segment.find('[');
  return open == std::string_view::npos ? 0 : std::stoul(std::string(segment.substr(open + 1)));
}

class Screens {
 public:
  Screens() {
    runtime_.Instantiate(screens::MainScreen(), runtime_.Root(), "MainScreen");
    runtime_.Instantiate(screens::ScorePanel(), runtime_.Root(), "scorePanel");
    runtime_.Instantiate(screens::LoginScreen(), runtime_.Root(), "LoginScreen");
  }

  // Empty when the path names an element; otherwise which step of it finds none.
  std::string Walk(std::string_view path) {
    std::vector<std::string_view> segments;
    const bool anywhere = path.starts_with("//");
    std::string_view rest = anywhere ? path.substr(2) : path;
    for (std::size_t start = 0; start <= rest.size();) {
      const std::size_t slash = std::min(rest.find('/', start), rest.size());
      segments.push_back(rest.substr(start, slash - start));
      start = slash + 1;
    }
    ui::Element* at = anywhere ? Anywhere(segments.front()) : Child(runtime_.Root(), segments.front());
    if (at == nullptr) return "no element " + std::string(segments.front());
    for (std::size_t i = 1; i < segments.size(); ++i) {
      ui::Element* next = Child(*at, segments[i]);
      if (next == nullptr) return "no element " + std::string(segments[i]) + " below " + at->Path();
      at = next;
    }
    return {};
  }

 private:
  ui::Element* Anywhere(std::string_view segment) {
    if (ui::Element* found = runtime_.Root().FindDescendant(segment)) return found;
    for (const Made& made : MadeAtRuntime) {
      if (!segment.starts_with(made.prefix)) continue;
      if (ui::Element* container = runtime_.Root().FindDescendant(made.container)) {
        return &runtime_.Instantiate(made.make(), *container, std::string(segment));
      }
    }
    return nullptr;
  }

  // The child the segment names, made first when the app would make it.
  ui::Element* Child(ui::Element& parent, std::string_view segment) {
    if (ui::Element* found = parent.Find(segment)) return found;
    const std::string_view name = BaseName(segment);
    for (const Made& made : MadeAtRuntime) {
      if (parent.Name() != made.container || !name.starts_with(made.prefix)) continue;
      std::size_t have = 0;
      for (std::size_t i = 0; i < parent.ChildCount(); ++i) have += parent.Child(i).Name() == name ? 1 : 0;
      for (; have <= Index(segment); ++have) runtime_.Instantiate(made.make(), parent, std::string(name));
      return parent.Find(segment);
    }
    return nullptr;
  }

  ui::Runtime runtime_;
};

std::vector<fs::path> ShippedScripts() {
  std::vector<fs::path> scripts;
  for (const char* folder : {"tests/e2e", "docs", "assets", "scripts"}) {
    const fs::path root = fs::path(VORNIK_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file() && entry.path().extension() == ".vs") scripts.push_back(entry.path());
    }
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

TEST(ScriptPaths, EveryPathOfEveryShippedScriptNamesAnElementOfItsScreens) {
  const std::vector<fs::path> scripts = ShippedScripts();
  ASSERT_FALSE(scripts.empty()) << "no scripts below " << VORNIK_SOURCE_DIR;
  Screens screens;
  std::size_t paths = 0;
  for (const fs::path& script : scripts) {
    const ScriptParse parse = ReadScriptFile(script.string());
    ASSERT_TRUE(parse.Ok()) << script << ": " << parse.error;
    for (const ScriptCommand& command : parse.commands) {
      if (!PathVerbs.contains(command.verb) || command.args.empty()) continue;
      const std::string& path = command.args[0];
      if (command.verb == "expect-focus" && path == "none") continue;
      ++paths;
      const std::string problem = screens.Walk(path);
      const std::string where = fs::relative(command.file.empty() ? script : fs::path(command.file), VORNIK_SOURCE_DIR);
      EXPECT_EQ(problem, "") << where << ":" << command.line << ": " << path;
    }
  }
  EXPECT_GT(paths, 0u) << "the scripts name no element";
}

// The walk itself: a wrong name at any step is found, and a made element is found only
// in the container the app makes it in.
TEST(ScriptPaths, AWrongNameAtAnyStepIsFound) {
  Screens screens;
  struct Case {
    std::string path;
    bool found;
  };
  for (const Case& c : std::vector<Case>{
           {"//addPageButton", true},
           {"//addPageButon", false},
           {"//Page_X1/pageScroll/mainBoxContainer/Box[3]/boxName_Txt", true},
           {"//Page_X1/pageScroll/mainBoxContainer/Box[3]/boxName_Text", false},
           {"//Page_X1/pageScroll/Box[0]", false},
           {"//Page_X1/pageScrol/mainBoxContainer", false},
           {"LoginScreen/login/bodyScroll/body/loginButton", true},
           {"LoginScreen/loginButton", false},
       }) {
    EXPECT_EQ(screens.Walk(c.path).empty(), c.found) << c.path;
  }
}

}  // namespace
}  // namespace vornik::app
