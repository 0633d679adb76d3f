#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vornik::ui {
class Runtime;
}

namespace vornik::app {

// Where the app's pictures come from: "Sprites/x" is assets/Sprites/x.svg.
void InstallSpriteLoader(ui::Runtime& runtime);

// Draws the runtime into an offscreen surface (no display needed) for screenshots.
class Offscreen {
 public:
  explicit Offscreen(ui::Runtime& runtime);
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;
  // Draws the current screen and writes it as PNG; returns an error text or empty.
  std::string Save(const std::string& path);
  // Draws the current screen into the surface.
  void Draw();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Shows the runtime in a phone-shaped window until it is closed; returns the exit code
// (1 with a clear message when no window can be opened).
int RunWindow(ui::Runtime& runtime, std::function<bool()> busy);

}  // namespace vornik::app
