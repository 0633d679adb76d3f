/*
 * Plays a parsed script against the running user interface: Run looks each verb up in a table and
 * calls its handler, which returns an empty string for success or the text of the problem.
 * Handlers that act find an element by path, turn it into a point on the screen and feed the input
 * dispatcher, as a user's finger or keyboard would. Frame time moves only when a handler steps the
 * runtime, so a check sees the state left by the frames stepped so far. What the runtime cannot do
 * itself, such as screenshots or switching themes, goes through hooks that may be absent.
 */
#include "app/ScriptDriver.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <thread>

#include "platform/location/ScriptedLocationService.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::app {
namespace {

using ui::Element;
using ui::Vec2;

// The limit of a wait-idle that names none.
constexpr float DefaultIdleSeconds = 10;
// One hour is the most a single command may step or wait. It also keeps the frame counts, which
// are computed in float, well inside an int: 3600 s at 60 frames a second are 216000.
constexpr float MaxStepSeconds = 3600;

// Takes the text only as a whole: "1.5x" fails because parsing stops before its end, and "inf" and
// "nan" parse but are not finite. A leading plus sign or blank is refused by from_chars. On
// failure value may already have been overwritten ("12x" leaves 12), so callers must not use it
// then.
bool ToFloat(const std::string& text, float& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// A deadline `seconds` from now. The sum is taken in the clock's own integer ticks: a
// float duration would turn the whole time point into a float, rounded by a tenth of a
// second and more.
std::chrono::steady_clock::time_point After(float seconds) {
  // Rounding up to the next tick means that the deadline is never earlier than asked.
  return std::chrono::steady_clock::now() +
         std::chrono::ceil<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Like ToFloat, but for whole numbers: "3.0" fails at the point, and a number too large for an int
// fails with an error instead of wrapping round. Negative numbers pass, so callers that need a
// count check the sign themselves.
bool ToInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Texts of the app's screen may hold any bytes; one that is not UTF-8 is shown as U+FFFD.
std::string Quote(const std::string& text) {
  // The JSON form also brings the quotes and the escapes, so a text with a line break still fits
  // on one line of the report.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Six significant digits without trailing zeros: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
// The buffer has room for the longest such text.
std::string Number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

// Multiplies the alphas of all fade groups from the element up to the root, since a group fades
// what lies below it: 0.5 inside a group of 0.5 gives 0.25, and a single 0 anywhere above gives 0.
// Without any group the result is 1.
float EffectiveAlpha(const Element& e) {
  float alpha = 1;
  for (const Element* p = &e; p != nullptr; p = p->Parent()) {
    if (const ui::FadeGroup* fade = p->GetFadeGroup()) alpha *= fade->Alpha();
  }
  return alpha;
}

// Stricter than the element's own active flag: an inactive ancestor or one faded out completely
// hides it too. TapPoint relies on this to refuse presses on what a user could not see.
bool Visible(const Element& e) { return e.ActiveInHierarchy() && EffectiveAlpha(e) > 0; }

// The verb comes from the command and not from the handler, because two verbs can share one:
// "toggle" runs Tap and still gets a usage line that starts with "toggle".
std::string Usage(const ScriptCommand& c, const char* usage) { return "usage: " + c.verb + " " + usage; }

// Describes the element and, by recursion, everything below it. Keys for components appear only
// when the element has the component, so a reader of the dump must treat a missing key as "not
// there" and not as an empty value.
nlohmann::json DumpElement(const Element& e) {
  nlohmann::json j;
  j["name"] = e.Name();
  j["active"] = e.ActiveSelf();
  j["position"] = {e.AnchoredPosition().x, e.AnchoredPosition().y};
  j["size"] = {e.LocalRect().width, e.LocalRect().height};
  // Unlike "position", which is the anchored one, "screen" holds the bounds TapPoint works with;
  // the middle of this rectangle is where a tap presses.
  ui::Rect b = e.WorldBounds();
  j["screen"] = {b.x, b.y, b.width, b.height};
  // Rotation and scale are written only when they differ from 0 and from 1, 1, which keeps the
  // dump short; a missing key stands for those values.
  if (e.RotationZ() != 0) j["rotation"] = e.RotationZ();
  if (e.Scale() != Vec2{1, 1}) j["scale"] = {e.Scale().x, e.Scale().y};
  if (const ui::Text* t = e.GetText()) j["text"] = t->GetText();
  if (const ui::TextInput* t = e.GetTextInput()) j["input"] = t->GetText();
  if (const ui::Image* i = e.GetImage()) {
    // An image may hold a colour that depends on the theme, so the palette has to resolve it
    // first. The same step in the "colour" check of Expect makes the numbers dumped here usable
    // there.
    ui::Color c = e.GetRuntime().GetPalette().Resolve(i->GetColor());  // as the theme draws it
    j["image"] = {
        {"sprite", i->GetSprite().path},
        {"colour", {std::lround(c.r * 255), std::lround(c.g * 255), std::lround(c.b * 255), std::lround(c.a * 255)}},
        {"fill", i->FillAmount()}};
  }
  if (const ui::Button* b2 = e.GetButton())
    j["button"] = {{"interactable", b2->Interactable()}, {"actions", b2->ActionCount()}};
  if (const ui::Toggle* t = e.GetToggle()) j["toggle"] = {{"on", t->IsOn()}, {"interactable", t->Interactable()}};
  if (const ui::Slider* s = e.GetSlider()) j["slider"] = s->Value();
  // This is the group's own alpha, not the product over the ancestors: an element can show 1 here
  // and still be invisible because a group above it is at 0.
  if (const ui::FadeGroup* f = e.GetFadeGroup()) j["alpha"] = f->Alpha();
  if (const ui::Role role = ui::AccessibleRole(e); role != ui::Role::None) {
    j["accessible"] = {
        {"role", ui::RoleName(role)}, {"name", ui::AccessibleName(e)}, {"state", ui::StateWords(ui::StateOf(e))}};
  }
  if (e.ChildCount() > 0) {
    nlohmann::json children = nlohmann::json::array();
    for (std::size_t i = 0; i < e.ChildCount(); ++i) children.push_back(DumpElement(e.Child(i)));
    j["children"] = std::move(children);
  }
  return j;
}

}  // namespace

// The log, the hooks and the output stream are kept for the handlers. A hook may be left empty:
// the handlers test each one before calling it, and wait-idle takes a missing busy hook to mean
// that nothing is pending.
ScriptDriver::ScriptDriver(ui::Runtime& runtime, const LogCapture& log, Hooks hooks, std::ostream& out)
    : runtime_(runtime), log_(log), hooks_(std::move(hooks)), out_(out) {
  // Announcements are collected from here on, so that expect-announce can ask for them later. The
  // handler captures this, which ties it to the driver at its present address.
  announceHandler_ = runtime_.OnAnnounce.Add([this](const std::string& text) { announcements_.push_back(text); });
}

// The runtime can outlive the driver; without the removal its next announcement would call into a
// destroyed object.
ScriptDriver::~ScriptDriver() { runtime_.OnAnnounce.Remove(announceHandler_); }

const std::map<std::string, ScriptDriver::Handler>& ScriptDriver::Handlers() {
  // Built on the first call and shared by all drivers. A new command needs an entry here besides
  // its method, or Run reports its verb as unknown.
  static const std::map<std::string, Handler> handlers = {
      {"frames", &ScriptDriver::Frames},
      {"seconds", &ScriptDriver::Seconds},
      {"wait-idle", &ScriptDriver::WaitIdle},
      {"sleep", &ScriptDriver::Sleep},
      {"tap", &ScriptDriver::Tap},
      {"toggle", &ScriptDriver::Tap},
      {"hold", &ScriptDriver::Hold},
      {"type", &ScriptDriver::Type},
      {"key", &ScriptDriver::Key},
      {"drag", &ScriptDriver::Drag},
      {"swipe", &ScriptDriver::Swipe},
      {"pull", &ScriptDriver::Pull},
      {"scroll", &ScriptDriver::Scroll},
      {"expect", &ScriptDriver::Expect},
      {"expect-log", &ScriptDriver::ExpectLog},
      {"expect-no-log", &ScriptDriver::ExpectNoLog},
      {"expect-log-match", &ScriptDriver::ExpectLogMatch},
      {"dump", &ScriptDriver::Dump},
      {"screenshot", &ScriptDriver::Screenshot},
      {"draw", &ScriptDriver::Draw},
      {"echo", &ScriptDriver::Echo},
      {"location", &ScriptDriver::Location},
      {"expect-url", &ScriptDriver::ExpectUrl},
      {"expect-announce", &ScriptDriver::ExpectAnnounce},
      {"expect-focus", &ScriptDriver::ExpectFocus},
      {"window", &ScriptDriver::Window},
      {"theme", &ScriptDriver::Theme},
  };
  return handlers;
}

// Runs the commands in order and stops at the first problem, because later commands usually build
// on the state earlier ones should have reached. Returns 0 when all succeeded and 1 otherwise; an
// empty script succeeds.
int ScriptDriver::Run(const std::vector<ScriptCommand>& commands, const std::string& scriptName) {
  for (const ScriptCommand& c : commands) {
    auto it = Handlers().find(c.verb);
    std::string problem = it == Handlers().end() ? "unknown command \"" + c.verb + "\"" : (this->*(it->second))(c);
    if (!problem.empty()) {
      // The place is given as file and line, with the included file when the command came from
      // one, then the verb and its first argument, for example: login.txt:12: tap Menu/Open: no
      // element at "Menu/Open".
      out_ << (c.file.empty() ? scriptName : c.file) << ":" << c.line << ": " << c.verb
           << (c.args.empty() ? "" : " " + c.args.front()) << ": " << problem << "\n";
      return 1;
    }
  }
  return 0;
}

// Each step advances the runtime by the same fixed time, whatever the real clock does, so a script
// gives the same frames on a slow and on a fast machine. A count of 0 steps nothing.
void ScriptDriver::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) runtime_.Step(FrameTime);
}

std::string ScriptDriver::Frames(const ScriptCommand& c) {
  int n = 0;
  // The size is tested first, so that args[0] is read only when it exists; the other handlers
  // order their checks in the same way.
  if (c.args.size() != 1 || !ToInt(c.args[0], n) || n < 0 || n > MaxStepSeconds * 60) return Usage(c, "N (0..216000)");
  StepFrames(n);
  return {};
}

std::string ScriptDriver::Seconds(const ScriptCommand& c) {
  float s = 0;
  if (c.args.size() != 1 || !ToFloat(c.args[0], s) || s < 0 || s > MaxStepSeconds) return Usage(c, "S (0..3600)");
  // The time is rounded to the nearest whole number of frames, so anything under half a frame
  // steps none.
  StepFrames(static_cast<int>(std::lround(s / FrameTime)));
  return {};
}

// Waiting for replies takes real time, not frame time: the transfers and the backend's
// worker run at their own pace while the frame clock stands still. One frame afterwards
// lets the routines and callbacks take up what arrived.
std::string ScriptDriver::WaitIdle(const ScriptCommand& c) {
  float limit = DefaultIdleSeconds;
  if (c.args.size() > 1 ||
      (c.args.size() == 1 && (!ToFloat(c.args[0], limit) || limit < 0 || limit > MaxStepSeconds))) {
    return Usage(c, "[MAX_SECONDS]");
  }
  auto deadline = After(limit);
  // Pending work is asked about before the deadline is: a reply that arrives in the last poll
  // still counts as in time, and a limit of 0 fails only if something is pending at once. PollIo
  // has to be called in the loop, since no frame runs here that could deliver the replies.
  while (hooks_.busy && hooks_.busy()) {
    if (std::chrono::steady_clock::now() >= deadline) return "requests still pending after " + Number(limit) + " s";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runtime_.PollIo();
  }
  runtime_.Step(FrameTime);
  return {};
}

// Real time passes while the frame clock stands still, as for wait-idle: an outside server
// (a backend, a car) may change meanwhile. Replies that arrive are delivered by the I/O
// pollers; the frames that take them up come with the next command.
std::string ScriptDriver::Sleep(const ScriptCommand& c) {
  float seconds = 0;
  if (c.args.size() != 1 || !ToFloat(c.args[0], seconds) || seconds < 0 || seconds > MaxStepSeconds) {
    return Usage(c, "S (0..3600)");
  }
  auto until = After(seconds);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runtime_.PollIo();
  }
  return {};
}

// A plain path is followed from the root. With "//" the first word is searched for at any depth
// and the rest is followed from there: "//Panel/Row/Label" looks for a descendant "Panel", then
// for "Row/Label" below it. If the rest is missing there, no other "Panel" is tried. Returns null
// and fills problem when nothing is found; otherwise problem stays as it was.
ui::Element* ScriptDriver::Resolve(const std::string& path, std::string& problem) const {
  Element* e = nullptr;
  if (path.starts_with("//")) {
    std::string rest = path.substr(2);
    auto slash = rest.find('/');
    e = runtime_.Root().FindDescendant(rest.substr(0, slash));
    if (e != nullptr && slash != std::string::npos) e = e->Find(rest.substr(slash + 1));
  } else {
    e = runtime_.Root().Find(path);
  }
  if (e == nullptr) problem = "no element at " + Quote(path);
  return e;
}

// Gives the centre of the element's bounds, for example x = 60 for bounds that start at 10 and are
// 100 wide. It refuses elements that are invisible or whose centre lies off the screen; a centre
// exactly on the edge is accepted. Callers then press by coordinates and not on the element
// itself, so the dispatcher decides what the press hits.
std::string ScriptDriver::TapPoint(Element& element, Vec2& point) const {
  if (!Visible(element)) return "element is not visible";
  ui::Rect b = element.WorldBounds();
  point = {b.x + b.width / 2, b.y + b.height / 2};
  if (point.x < 0 || point.x > ui::Runtime::ScreenWidth || point.y < 0 || point.y > runtime_.ScreenHeight()) {
    return "element is off the screen (centre at " + Number(point.x) + ", " + Number(point.y) + ")";
  }
  return {};
}

std::string ScriptDriver::Tap(const ScriptCommand& c) {
  if (c.args.size() != 1) return Usage(c, "PATH");
  std::string problem;
  Element* e = Resolve(c.args[0], problem);
  if (e == nullptr) return problem;
  Vec2 p;
  if (auto why = TapPoint(*e, p); !why.empty()) return why;
  // Press and release follow each other without a frame between them. Whatever the tap starts that
  // needs frames is seen only after a later command steps some.
  runtime_.Input().PointerDown(p);
  runtime_.Input().PointerUp(p);
  return {};
}

// A press held still at the element's centre for S seconds of frames, then released.
std::string ScriptDriver::Hold(const ScriptCommand& c) {
  float s = 0;
  if (c.args.size() != 2 || !ToFloat(c.args[1], s) || s < 0 || s > MaxStepSeconds) return Usage(c, "PATH S (0..3600)");
  std::string problem;
  Element* e = Resolve(c.args[0], problem);
  if (e == nullptr) return problem;
  Vec2 p;
  if (auto why = TapPoint(*e, p); !why.empty()) return why;
  runtime_.Input().PointerDown(p);
  StepFrames(static_cast<int>(std::lround(s / FrameTime)));
  // The release uses the point saved before the frames ran. The element is not looked at again,
  // since those frames may have moved or removed it.
  runtime_.Input().PointerUp(p);
  return {};
}

std::string ScriptDriver::Type(const ScriptCommand& c) {
  if (c.args.size() != 2) return Usage(c, "PATH \"TEXT\"");
  // Focus is gained as a user gains it, by a tap, so the same visibility rules apply. The command
  // made up for it keeps the line and file of the original.
  std::string problem = Tap(ScriptCommand{c.line, "tap", {c.args[0]}, c.file});
  if (!problem.empty()) return problem;
  // A tap can succeed without focusing anything, for instance on a button; typing would then have
  // no input to go to, so this is reported as a problem of its own.
  ui::TextInput* focused = runtime_.Input().Focused();
  if (focused == nullptr) return "the tap focused no text input";
  runtime_.Input().TypeText(c.args[1]);
  return {};
}

// The keys as the window passes them on (InputTranslator): the same dispatcher calls, so
// a script sees what a keyboard user does. Space also types a blank into a focused input,
// as the window's text event would.
std::string ScriptDriver::Key(const ScriptCommand& c) {
  using K = ui::InputDispatcher::Key;
  // The flag beside each key is passed to KeyDown as its second argument and is set for shift+tab
  // alone.
  static const std::map<std::string, std::pair<K, bool>> keys = {
      {"tab", {K::Tab, false}},     {"shift+tab", {K::Tab, true}}, {"enter", {K::Enter, false}},
      {"space", {K::Space, false}}, {"left", {K::Left, false}},    {"right", {K::Right, false}},
      {"up", {K::Up, false}},       {"down", {K::Down, false}},    {"backspace", {K::Backspace, false}},
  };
  constexpr const char* usage = "tab|shift+tab|enter|space|left|right|up|down|backspace|escape";
  if (c.args.size() != 1) return Usage(c, usage);
  // Escape goes through Back instead of KeyDown, because only Back tells whether there was
  // something to close. When there was not, the script fails at this line instead of carrying on
  // where the app would have ended.
  if (c.args[0] == "escape") {
    if (!runtime_.Input().Back()) return "nothing was open to close (the app would quit)";
    return {};
  }
  auto it = keys.find(c.args[0]);
  if (it == keys.end()) return Usage(c, usage);
  runtime_.Input().KeyDown(it->second.first, it->second.second);
  if (it->second.first == K::Space) runtime_.Input().TypeText(" ");
  return {};
}

// A slow drag that ends at rest, shared by drag, swipe and pull. All moves are relative to the
// start point worked out once, so content that scrolls along under the pointer does not shift the
// path.
std::string ScriptDriver::DragBy(const std::string& path, Vec2 delta) {
  std::string problem;
  Element* e = Resolve(path, problem);
  if (e == nullptr) return problem;
  Vec2 from;
  if (auto why = TapPoint(*e, from); !why.empty()) return why;
  // A finger's drag: ten moves, one frame apart, then the release where it ends.
  constexpr int steps = 10;
  runtime_.Input().PointerDown(from);
  // With a delta of 100 the moves land at 10, 20 and so on up to 100, each followed by a frame.
  // The last frame passes before the release, which is what sets this apart from FlingBy.
  for (int i = 1; i <= steps; ++i) {
    runtime_.Input().PointerMove(from + delta * (static_cast<float>(i) / steps));
    runtime_.Step(FrameTime);
  }
  runtime_.Input().PointerUp(from + delta);
  return {};
}

// A finger that lifts while it moves: one move a frame at the speed, the release in the
// frame of the last move, so the content glides on from that speed.
std::string ScriptDriver::FlingBy(const std::string& path, Vec2 delta, float speed) {
  std::string problem;
  Element* e = Resolve(path, problem);
  if (e == nullptr) return problem;
  Vec2 from;
  if (auto why = TapPoint(*e, from); !why.empty()) return why;
  const float distance = std::hypot(delta.x, delta.y);
  // The distance covered in one frame sets the number of moves. At 60 frames a second, 310 units
  // at 1200 a second are 15.5 frames, rounded up to 16 moves, so the real speed is never above the
  // one asked for. At least two moves are made, so that at least one frame lies between them.
  const int steps = std::max(2, static_cast<int>(std::ceil(distance / (speed * FrameTime))));
  runtime_.Input().PointerDown(from);
  for (int i = 1; i <= steps; ++i) {
    // Frames run between the moves, not before the first and not after the last: 16 moves take 15
    // frames. A frame after the last move would let the pointer come to rest before the release.
    if (i > 1) runtime_.Step(FrameTime);
    runtime_.Input().PointerMove(from + delta * (static_cast<float>(i) / steps));
  }
  runtime_.Input().PointerUp(from + delta);
  return {};
}

std::string ScriptDriver::Drag(const ScriptCommand& c) {
  constexpr const char* usage = "PATH DX DY [speed UNITS_PER_SECOND]";
  Vec2 d;
  // Three words make a plain drag; a speed adds two more, the word itself and its number. Four
  // words are a usage error.
  if ((c.args.size() != 3 && c.args.size() != 5) || !ToFloat(c.args[1], d.x) || !ToFloat(c.args[2], d.y)) {
    return Usage(c, usage);
  }
  if (c.args.size() == 3) return DragBy(c.args[0], d);
  float speed = 0;
  // The lower bound keeps the speed FlingBy divides by above zero.
  if (c.args[3] != "speed" || !ToFloat(c.args[4], speed) || !(speed >= 1 && speed <= 100000)) return Usage(c, usage);
  return FlingBy(c.args[0], d, speed);
}

std::string ScriptDriver::Swipe(const ScriptCommand& c) {
  float distance = 0;
  if (c.args.size() != 3 || (c.args[1] != "left" && c.args[1] != "right") || !ToFloat(c.args[2], distance)) {
    return Usage(c, "PATH left|right DISTANCE");
  }
  // Only the sign differs between the directions: "left 200" moves by -200 along x. A negative
  // distance is accepted and turns the direction round.
  return DragBy(c.args[0], {c.args[1] == "left" ? -distance : distance, 0});
}

std::string ScriptDriver::Pull(const ScriptCommand& c) {
  float distance = 0;
  if (c.args.size() != 3 || (c.args[1] != "down" && c.args[1] != "up") || !ToFloat(c.args[2], distance)) {
    return Usage(c, "PATH down|up DISTANCE");
  }
  // Going down is negative here because y grows upwards on this screen: "down 200" moves the
  // pointer by -200 along y.
  return DragBy(c.args[0], {0, c.args[1] == "down" ? -distance : distance});
}

// Turns the wheel with the pointer over the element's centre. The amount and its sign are handed
// to the dispatcher unchanged, and no frame is stepped.
std::string ScriptDriver::Scroll(const ScriptCommand& c) {
  float dy = 0;
  if (c.args.size() != 2 || !ToFloat(c.args[1], dy)) return Usage(c, "PATH DY");
  std::string problem;
  Element* e = Resolve(c.args[0], problem);
  if (e == nullptr) return problem;
  Vec2 p;
  if (auto why = TapPoint(*e, p); !why.empty()) return why;
  runtime_.Input().Wheel(p, dy);
  return {};
}

namespace {

std::string ExpectBool(const std::string& what, bool found, const std::string& wanted) {
  // The wanted word is checked before the comparison, so a misspelt "ture" is reported as such and
  // does not silently count as false.
  if (wanted != "true" && wanted != "false") return "expected true or false, got " + Quote(wanted);
  bool expected = wanted == "true";
  if (found == expected) return {};
  return what + ": expected " + wanted + ", found " + (found ? "true" : "false");
}

// A difference equal to the tolerance still passes: with 0.5, a found 99.6 matches a wanted 100
// and 99.4 does not. The tolerance absorbs the rounding of layout and animation in float.
std::string ExpectNear(const std::string& what, float found, const std::string& wanted, float tolerance) {
  float expected = 0;
  if (!ToFloat(wanted, expected)) return "expected a number, got " + Quote(wanted);
  if (std::fabs(found - expected) <= tolerance) return {};
  return what + ": expected " + Number(expected) + ", found " + Number(found);
}

}  // namespace

std::string ScriptDriver::Expect(const ScriptCommand& c) {
  if (c.args.size() < 2) return Usage(c, "PATH PROPERTY VALUE...");
  const std::string& property = c.args[1];
  std::vector<std::string> values(c.args.begin() + 2, c.args.end());
  std::string problem;
  // The lookup comes before the property is examined, and its failure is not reported yet, because
  // for "exists" a missing element is a valid answer. Every other property needs the element and
  // gets the problem right after that branch.
  Element* e = Resolve(c.args[0], problem);
  if (property == "exists") {
    if (values.size() != 1) return Usage(c, "PATH exists true|false");
    return ExpectBool("exists", e != nullptr, values[0]);
  }
  if (e == nullptr) return problem;
  // Gives an empty string when the number of values is right and the usage text otherwise. Each
  // branch calls it before it reads values, which keeps the indexes in range.
  auto needs = [&](std::size_t n, const char* usage) { return values.size() == n ? std::string{} : Usage(c, usage); };

  if (property == "text") {
    if (auto u = needs(1, "PATH text \"TEXT\""); !u.empty()) return u;
    std::string found;
    // A Text on the element takes precedence; the content of a TextInput is compared only when
    // there is none. The comparison is exact, including blanks and case.
    if (const ui::Text* t = e->GetText()) found = t->GetText();
    else if (const ui::TextInput* in = e->GetTextInput()) found = in->GetText();
    else return "element has no text";
    return found == values[0] ? std::string{} : "text: expected " + Quote(values[0]) + ", found " + Quote(found);
  }
  if (property == "visible") {
    if (auto u = needs(1, "PATH visible true|false"); !u.empty()) return u;
    return ExpectBool("visible", Visible(*e), values[0]);
  }
  if (property == "active") {
    if (auto u = needs(1, "PATH active true|false"); !u.empty()) return u;
    // This is the element's own flag. It can be true below an inactive parent, where "visible" is
    // false.
    return ExpectBool("active", e->ActiveSelf(), values[0]);
  }
  if (property == "interactable") {
    if (auto u = needs(1, "PATH interactable true|false"); !u.empty()) return u;
    bool found = false;
    // The first component found answers, in the order button, toggle, text input; on an element
    // with several, the later ones are not asked.
    if (const ui::Button* b = e->GetButton()) found = b->Interactable();
    else if (const ui::Toggle* t = e->GetToggle()) found = t->Interactable();
    else if (const ui::TextInput* in = e->GetTextInput()) found = in->Interactable();
    else return "element is no button, toggle or text input";
    return ExpectBool("interactable", found, values[0]);
  }
  if (property == "toggle") {
    if (auto u = needs(1, "PATH toggle on|off"); !u.empty()) return u;
    const ui::Toggle* t = e->GetToggle();
    if (t == nullptr) return "element is no toggle";
    if (values[0] != "on" && values[0] != "off") return Usage(c, "PATH toggle on|off");
    std::string found = t->IsOn() ? "on" : "off";
    return found == values[0] ? std::string{} : "toggle: expected " + values[0] + ", found " + found;
  }
  if (property == "position") {
    if (auto u = needs(2, "PATH position X Y"); !u.empty()) return u;
    // The y coordinate is compared only when x matches, so a report names one coordinate at a
    // time.
    auto px = ExpectNear("position x", e->AnchoredPosition().x, values[0], 0.5f);
    return px.empty() ? ExpectNear("position y", e->AnchoredPosition().y, values[1], 0.5f) : px;
  }
  if (property == "x") {
    if (auto u = needs(1, "PATH x X"); !u.empty()) return u;
    return ExpectNear("x", e->AnchoredPosition().x, values[0], 0.5f);
  }
  if (property == "y") {
    if (auto u = needs(1, "PATH y Y"); !u.empty()) return u;
    return ExpectNear("y", e->AnchoredPosition().y, values[0], 0.5f);
  }
  if (property == "rotation") {
    if (auto u = needs(1, "PATH rotation DEGREES"); !u.empty()) return u;
    float expected = 0;
    if (!ToFloat(values[0], expected)) return "expected a number, got " + Quote(values[0]);
    // Angles compare on the circle: 359.8 is 0.2 from 0, and 720 is 0.
    float found = e->RotationZ();
    // std::remainder folds the difference into -180..180: 350 against 10 differs by 340, which
    // becomes -20, so the two are 20 apart.
    float apart = std::fabs(std::remainder(found - expected, 360.0f));
    if (apart <= 0.5f) return {};
    return "rotation: expected " + Number(expected) + ", found " + Number(found);
  }
  if (property == "scale") {
    if (auto u = needs(2, "PATH scale X Y"); !u.empty()) return u;
    auto sx = ExpectNear("scale x", e->Scale().x, values[0], 0.005f);
    return sx.empty() ? ExpectNear("scale y", e->Scale().y, values[1], 0.005f) : sx;
  }
  if (property == "alpha") {
    if (auto u = needs(1, "PATH alpha A"); !u.empty()) return u;
    // Compares the alpha of the element's own group and leaves out the groups above it, in
    // contrast to "visible", which multiplies them all.
    const ui::FadeGroup* f = e->GetFadeGroup();
    if (f == nullptr) return "element has no fade group";
    return ExpectNear("alpha", f->Alpha(), values[0], 0.005f);
  }
  if (property == "fill") {
    if (auto u = needs(1, "PATH fill F"); !u.empty()) return u;
    const ui::Image* i = e->GetImage();
    if (i == nullptr) return "element has no image";
    return ExpectNear("fill", i->FillAmount(), values[0], 0.005f);
  }
  if (property == "slider") {
    if (auto u = needs(1, "PATH slider V"); !u.empty()) return u;
    const ui::Slider* s = e->GetSlider();
    if (s == nullptr) return "element has no slider";
    return ExpectNear("slider", s->Value(), values[0], 0.5f);
  }
  if (property == "colour" || property == "color") {
    if (values.size() != 3 && values.size() != 4) return Usage(c, "PATH colour R G B [A]");
    const ui::Image* i = e->GetImage();
    if (i == nullptr) return "element has no image";
    ui::Color col = runtime_.GetPalette().Resolve(i->GetColor());  // as the theme draws it
    // The channels are scaled from 0..1 to 0..255 but not rounded. With the tolerance of 1, a
    // channel of 0.5 is 127.5 and matches both 127 and 128.
    float found[4] = {col.r * 255, col.g * 255, col.b * 255, col.a * 255};
    const char* names[4] = {"red", "green", "blue", "alpha"};
    // Runs over the values given, so three of them leave the alpha unchecked. The size test above
    // keeps k within the four channels.
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (auto p = ExpectNear(std::string("colour ") + names[k], found[k], values[k], 1.0f); !p.empty()) return p;
    }
    return {};
  }
  if (property == "sprite") {
    if (auto u = needs(1, "PATH sprite PATH"); !u.empty()) return u;
    const ui::Image* i = e->GetImage();
    if (i == nullptr) return "element has no image";
    return i->GetSprite().path == values[0]
               ? std::string{}
               : "sprite: expected " + Quote(values[0]) + ", found " + Quote(i->GetSprite().path);
  }
  if (property == "name") {
    if (auto u = needs(1, "PATH name \"TEXT\""); !u.empty()) return u;
    // The name meant here is the one a screen reader gets, not the element name used in paths,
    // which the dump lists as "name" at its top level.
    const std::string found = ui::AccessibleName(*e);
    return found == values[0] ? std::string{} : "name: expected " + Quote(values[0]) + ", found " + Quote(found);
  }
  if (property == "role") {
    if (auto u = needs(1, "PATH role ROLE"); !u.empty()) return u;
    const std::string found = ui::RoleName(ui::AccessibleRole(*e));
    return found == values[0] ? std::string{} : "role: expected " + values[0] + ", found " + found;
  }
  if (property == "state") {
    if (auto u = needs(1, "PATH state \"WORDS\""); !u.empty()) return u;
    // The words are compared as one string, so their order and spacing have to match what
    // StateWords produces.
    const std::string found = ui::StateWords(ui::StateOf(*e));
    return found == values[0] ? std::string{} : "state: expected " + Quote(values[0]) + ", found " + Quote(found);
  }
  if (property == "children") {
    int n = 0;
    // A negative number parses but can match no element, so it ends in the mismatch report and not
    // in the usage text.
    if (values.size() != 1 || !ToInt(values[0], n)) return Usage(c, "PATH children N");
    int found = static_cast<int>(e->ChildCount());
    return found == n ? std::string{} : "children: expected " + values[0] + ", found " + std::to_string(found);
  }
  // Reached only with an element at hand: a misspelt property on a missing element is reported as
  // the missing element.
  return "unknown property " + Quote(property);
}

std::string ScriptDriver::ExpectLog(const ScriptCommand& c) {
  if (c.args.size() != 1 && c.args.size() != 2) return Usage(c, "\"LINE\" [COUNT]");
  // Without a count one occurrence is enough; with a count the number must match exactly, so a
  // count of 0 asks for absence. Negative counts are refused before the cast to an unsigned type,
  // where -1 would become a huge number.
  std::size_t found = log_.Count(c.args[0]);
  if (c.args.size() == 2) {
    int n = 0;
    if (!ToInt(c.args[1], n) || n < 0) return Usage(c, "\"LINE\" [COUNT]");
    if (found == static_cast<std::size_t>(n)) return {};
    return "expected the line " + std::to_string(n) + " times, found it " + std::to_string(found) + " times";
  }
  return found > 0 ? std::string{} : "the line was not in the debug log";
}

std::string ScriptDriver::ExpectNoLog(const ScriptCommand& c) {
  if (c.args.size() != 1) return Usage(c, "\"LINE\"");
  std::size_t found = log_.Count(c.args[0]);
  return found == 0 ? std::string{} : "the line was in the debug log " + std::to_string(found) + " times";
}

// A line of the debug log matches when the expression is found anywhere in it
// (ECMAScript syntax); COUNT says how many lines must match.
std::string ScriptDriver::ExpectLogMatch(const ScriptCommand& c) {
  constexpr std::size_t maxPattern = 1000;
  // -1 stands for "no count given". It cannot come from the script, because negative counts are
  // refused below.
  int expected = -1;
  if ((c.args.size() != 1 && c.args.size() != 2) || c.args[0].size() > maxPattern ||
      (c.args.size() == 2 && (!ToInt(c.args[1], expected) || expected < 0))) {
    return Usage(c, "\"REGEX\" [COUNT]");
  }
  std::regex pattern;
  // An expression that cannot be compiled is a mistake in the script; catching the exception turns
  // it into an ordinary problem with file and line.
  try {
    pattern = std::regex(c.args[0], std::regex::ECMAScript);
  } catch (const std::regex_error& error) {
    return "not a regular expression: " + std::string(error.what());
  }
  std::size_t found = 0;
  // Counts lines, not matches: a line in which the expression occurs three times adds one.
  for (const std::string& line : log_.Lines()) {
    if (std::regex_search(line, pattern)) ++found;
  }
  if (expected >= 0) {
    if (found == static_cast<std::size_t>(expected)) return {};
    return "expected " + std::to_string(expected) + " matching lines, found " + std::to_string(found);
  }
  return found > 0 ? std::string{} : "no line of the debug log matched";
}

std::string ScriptDriver::Dump(const ScriptCommand& c) {
  if (c.args.empty() || c.args.size() > 2) return Usage(c, "PATH [FILE]");
  std::string problem;
  Element* e = Resolve(c.args[0], problem);
  if (e == nullptr) return problem;
  // Element texts may contain bytes that are not UTF-8. The library's default is to throw on them;
  // with "replace" the dump is written all the same.
  std::string text = DumpElement(*e).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (c.args.size() == 1) {
    out_ << text << "\n";
    return {};
  }
  // An existing file is overwritten. If the file cannot be opened, the stream is in a failed state
  // from the start, the write does nothing and the test below reports it.
  std::ofstream file(c.args[1]);
  file << text << "\n";
  return file ? std::string{} : "cannot write " + Quote(c.args[1]);
}

std::string ScriptDriver::Screenshot(const ScriptCommand& c) {
  if (c.args.size() != 1) return Usage(c, "FILE.png");
  if (!hooks_.screenshot) return "screenshots need the offscreen renderer";
  // The hook follows the handlers' own convention, an error text or an empty string, so its answer
  // can be returned as it is.
  return hooks_.screenshot(c.args[0]);
}

// Draws without writing a file and, unlike screenshot, has no result to report.
std::string ScriptDriver::Draw(const ScriptCommand& c) {
  if (!c.args.empty()) return Usage(c, "(no arguments)");
  if (!hooks_.draw) return "drawing needs the offscreen renderer";
  hooks_.draw();
  return {};
}

// location off | location status S... | location fix LAT LON [ALT ACCURACY TIMESTAMP]
std::string ScriptDriver::Location(const ScriptCommand& c) {
  const char* usage = "off | status stopped|initialising|running|failed... | fix LAT LON [ALT ACCURACY TIMESTAMP]";
  if (c.args.empty()) return Usage(c, usage);
  if (!hooks_.scriptedLocation) return "this run has no location service to set";
  location::ScriptedLocationService* service = hooks_.scriptedLocation();
  if (c.args[0] == "off" && c.args.size() == 1) {
    service->SetEnabled(false);
    return {};
  }
  if (c.args[0] == "status" && c.args.size() >= 2) {
    using Status = location::LocationServiceStatus;
    const std::map<std::string, Status> names = {{"stopped", Status::Stopped},
                                                 {"initialising", Status::Initializing},
                                                 {"running", Status::Running},
                                                 {"failed", Status::Failed}};
    // All words are translated before the service is changed, so a misspelt status leaves its
    // earlier sequence in place.
    std::vector<Status> statuses;
    for (std::size_t i = 1; i < c.args.size(); ++i) {
      auto it = names.find(c.args[i]);
      if (it == names.end()) return Usage(c, usage);
      statuses.push_back(it->second);
    }
    // Undoes an earlier "location off"; the fix form makes no such call.
    service->SetEnabled(true);
    service->SetStatusSequence(std::move(statuses));
    return {};
  }
  // Either the two coordinates or all five numbers: an altitude without accuracy and timestamp is
  // refused. In the short form the timestamp is 0 and the other fields stay as LocationFix sets
  // them.
  if (c.args[0] == "fix" && (c.args.size() == 3 || c.args.size() == 6)) {
    location::LocationFix fix;
    float timestamp = 0;
    bool ok = ToFloat(c.args[1], fix.latitude) && ToFloat(c.args[2], fix.longitude);
    if (c.args.size() == 6) {
      ok = ok && ToFloat(c.args[3], fix.altitude) && ToFloat(c.args[4], fix.horizontalAccuracy) &&
           ToFloat(c.args[5], timestamp);
    }
    if (!ok) return Usage(c, usage);
    fix.timestamp = timestamp;
    service->SetFix(fix);
    return {};
  }
  return Usage(c, usage);
}

std::string ScriptDriver::ExpectUrl(const ScriptCommand& c) {
  int expected = -1;
  if ((c.args.size() != 1 && c.args.size() != 2) ||
      (c.args.size() == 2 && (!ToInt(c.args[1], expected) || expected < 0))) {
    return Usage(c, "\"URL\" [COUNT]");
  }
  // The list can be missing in two ways, through an absent hook or one that returns null, as
  // App::OpenedUrls does for a run in a window. Both differ from an empty list, which means that
  // nothing has been opened yet.
  const std::vector<std::string>* urls = hooks_.openedUrls ? hooks_.openedUrls() : nullptr;
  if (urls == nullptr) return "this run records no opened URLs";
  const auto found = static_cast<int>(std::count(urls->begin(), urls->end(), c.args[0]));
  if (expected >= 0) {
    if (found == expected) return {};
    return "expected the URL opened " + std::to_string(expected) + " times, found it " + std::to_string(found) +
           " times";
  }
  if (found > 0) return {};
  // Naming the last URL helps to tell a slightly different address from a browser that was never
  // called.
  return "the URL was not opened" +
         (urls->empty() ? std::string(" (nothing was)") : "; last opened: " + Quote(urls->back()));
}

std::string ScriptDriver::ExpectAnnounce(const ScriptCommand& c) {
  int expected = -1;
  if ((c.args.size() != 1 && c.args.size() != 2) ||
      (c.args.size() == 2 && (!ToInt(c.args[1], expected) || expected < 0))) {
    return Usage(c, "\"TEXT\" [COUNT]");
  }
  // Counts over everything announced since the driver was made, as the list is not emptied between
  // checks. A repeated announcement therefore needs a count of 2 at its second check.
  const auto found = static_cast<int>(std::count(announcements_.begin(), announcements_.end(), c.args[0]));
  if (expected >= 0) {
    if (found == expected) return {};
    return "expected the announcement " + std::to_string(expected) + " times, found it " + std::to_string(found) +
           " times";
  }
  if (found > 0) return {};
  return "it was not announced" +
         (announcements_.empty() ? std::string(" (nothing was)") : "; last announced: " + Quote(announcements_.back()));
}

// expect-focus PATH | expect-focus none: which control has the keyboard focus.
std::string ScriptDriver::ExpectFocus(const ScriptCommand& c) {
  if (c.args.size() != 1) return Usage(c, "PATH|none");
  // This covers every kind of control, whereas Type asks for the focused text input only.
  const Element* focused = runtime_.Input().FocusedControl();
  const std::string found = focused == nullptr ? std::string("none") : Quote(focused->Path());
  // "none" is taken as a word of the command and never as a path; an element of that name can
  // still be reached as "//none".
  if (c.args[0] == "none") return focused == nullptr ? std::string{} : "expected no focus, found it on " + found;
  std::string problem;
  Element* e = Resolve(c.args[0], problem);
  if (e == nullptr) return problem;
  // Elements are compared by identity, so any path that leads to the focused one is accepted,
  // however it is written.
  if (focused == e) return {};
  return "expected the focus there, found it on " + found;
}

// window hidden | window shown: as if the window were minimised or back on the screen.
std::string ScriptDriver::Window(const ScriptCommand& c) {
  if (c.args.size() != 1 || (c.args[0] != "hidden" && c.args[0] != "shown")) return Usage(c, "hidden|shown");
  // Only the runtime's idea of the window changes and no frame is stepped; effects that need
  // frames show after the next command that runs some.
  runtime_.SetWindowShown(c.args[0] == "shown");
  return {};
}

// theme light | theme dark: the desktop's preference changes; the screens are recoloured,
// not built again.
std::string ScriptDriver::Theme(const ScriptCommand& c) {
  if (c.args.size() != 1 || (c.args[0] != "light" && c.args[0] != "dark")) return Usage(c, "light|dark");
  if (!hooks_.setTheme) return "this run cannot switch themes";
  // The hook takes true for dark.
  hooks_.setTheme(c.args[0] == "dark");
  return {};
}

std::string ScriptDriver::Echo(const ScriptCommand& c) {
  // The words are joined by single blanks, so wider spacing survives only inside quotes. Without
  // arguments an empty line is written.
  for (std::size_t i = 0; i < c.args.size(); ++i) out_ << (i > 0 ? " " : "") << c.args[i];
  out_ << "\n";
  return {};
}

}  // namespace vornik::app
