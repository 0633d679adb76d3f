#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/Script.h"
#include "platform/log/Log.h"
#include "platform/ui/Geometry.h"

namespace vornik::ui {
class Element;
class Runtime;
}  // namespace vornik::ui

namespace vornik::location {
class ScriptedLocationService;
}

namespace vornik::app {

// Runs a headless script against the real app: steps frames of fixed time, drives the
// pointer and keyboard through the runtime's input, and checks what the screen shows.
// The commands are listed in docs/scripting.md. The first failing command stops the
// script with a message that says what was expected and what was found.
class ScriptDriver {
 public:
  struct Hooks {
    // Whether requests are still pending (HTTP transfers, backend calls).
    std::function<bool()> busy;
    // Saves a PNG of the screen; returns an error text or empty.
    std::function<std::string(const std::string& path)> screenshot;
    // Draws the screen into the offscreen surface without saving it.
    std::function<void()> draw;
    // The location service a script sets (replacing the app's own on the first call).
    std::function<location::ScriptedLocationService*()> scriptedLocation;
    // The URLs the app handed to the browser so far.
    std::function<const std::vector<std::string>*()> openedUrls;
    // Switches the theme as the desktop's preference would (true: dark).
    std::function<void(bool dark)> setTheme;
  };

  static constexpr float FrameTime = 1.0f / 60;

  ScriptDriver(ui::Runtime& runtime, const LogCapture& log, Hooks hooks, std::ostream& out);
  ~ScriptDriver();
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  // Runs every command; returns 0 when all passed, 1 at the first failure.
  int Run(const std::vector<ScriptCommand>& commands, const std::string& scriptName);

 private:
  using Handler = std::string (ScriptDriver::*)(const ScriptCommand&);
  static const std::map<std::string, Handler>& Handlers();

  std::string Frames(const ScriptCommand& c);
  std::string Seconds(const ScriptCommand& c);
  std::string WaitIdle(const ScriptCommand& c);
  std::string Sleep(const ScriptCommand& c);
  std::string Tap(const ScriptCommand& c);
  std::string Hold(const ScriptCommand& c);
  std::string Type(const ScriptCommand& c);
  std::string Key(const ScriptCommand& c);
  std::string Drag(const ScriptCommand& c);
  std::string Swipe(const ScriptCommand& c);
  std::string Pull(const ScriptCommand& c);
  std::string Scroll(const ScriptCommand& c);
  std::string Expect(const ScriptCommand& c);
  std::string ExpectLog(const ScriptCommand& c);
  std::string ExpectNoLog(const ScriptCommand& c);
  std::string ExpectLogMatch(const ScriptCommand& c);
  std::string Dump(const ScriptCommand& c);
  std::string Screenshot(const ScriptCommand& c);
  std::string Draw(const ScriptCommand& c);
  std::string Echo(const ScriptCommand& c);
  std::string Location(const ScriptCommand& c);
  std::string ExpectUrl(const ScriptCommand& c);
  std::string ExpectAnnounce(const ScriptCommand& c);
  std::string ExpectFocus(const ScriptCommand& c);
  std::string Window(const ScriptCommand& c);
  std::string Theme(const ScriptCommand& c);

  void StepFrames(int frames);
  // Finds the element of a path, or explains why not.
  ui::Element* Resolve(const std::string& path, std::string& problem) const;
  std::string TapPoint(ui::Element& element, ui::Vec2& point) const;
  std::string DragBy(const std::string& path, ui::Vec2 delta);
  std::string FlingBy(const std::string& path, ui::Vec2 delta, float speed);

  ui::Runtime& runtime_;
  const LogCapture& log_;
  Hooks hooks_;
  std::ostream& out_;
  // What the runtime announced since the driver was made, in order.
  std::vector<std::string> announcements_;
  std::uint64_t announceHandler_ = 0;
};

}  // namespace vornik::app
