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

// The desktop window. It is made at start, before anything else: without a display the
// constructor throws std::runtime_error with the reason, and nothing has been opened.
class Window {
 public:
  explicit Window(int screenHeight);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the phone-shaped window where it was last time and shows the runtime until the
  // window is closed or the user quits (Esc on the main screen, Ctrl+Q, Ctrl+W); keeps its
  // size and position for the next run. Returns the exit code.
  int Run(ui::Runtime& runtime, std::function<bool()> busy);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vornik::app
