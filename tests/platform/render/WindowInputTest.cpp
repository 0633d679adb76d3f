// Window side without a display: SDL events become runtime input in logical coordinates,
// the frame loop's sleeping rule, and the window itself on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/render/FrameLoop.h"
#include "platform/render/InputTranslator.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

namespace vornik::render::testing {
namespace {

// Positions are in window coordinates with y going down. The last argument names the device;
// passing SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e;
  // SDL_Event is a union, so it is cleared as a whole and the fields not set here read as zero.
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

// SDL gives finger positions as fractions of the window, 0..1, and not in pixels.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.fingerId = id;
  return e;
}

SDL_Event Key(SDL_Keycode key) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

// A 1080 × 2400 screen in an 800 × 960 window: scale 0.4, bars of 184 pixels left and
// right. A button fills the logical rect x 0..540, y 1200..2400 (upper left quarter).
struct WindowInput : ::testing::Test {
  // The zero size delta makes the button fill its anchors exactly, so its rect follows from the
  // fractions 0..0.5 across and 0.5..1 up.
  WindowInput() {
    ui::Element& e = runtime.Root().CreateChild("button");
    e.SetAnchors({0, 0.5f}, {0.5f, 1});
    e.SetSizeDelta({0, 0});
    e.AddImage();
    e.AddButton().AddAction([this] { ++clicks; });
  }
  ui::Runtime runtime;
  // The height decides the scale: 960 / 2400 = 0.4. The screen is then 1080 * 0.4 = 432 pixels
  // wide, which leaves (800 - 432) / 2 = 184 on either side.
  ViewMapping mapping = ViewMapping::Fit(2400, 800, 960);
  InputTranslator translator;
  int clicks = 0;
};

TEST_F(WindowInput, MouseClicksLandInLogicalCoordinates) {
  struct Case {
    const char* name;
    int x, y;
    int clicks;
  };
  // Window x loses the bar and is divided by the scale, and y is flipped. (284, 100) becomes x 100
  // / 0.4 = 250, y 2400 - 250 = 2150, on the button. For the second case x is 750, beyond 540; for
  // the third y is 900, below 1200.
  const Case cases[] = {
      {"inside the button", 184 + 100, 100, 1},
      {"right of it", 184 + 300, 100, 0},
      {"below it", 184 + 100, 600, 0},
      {"in the letterbox bar", 100, 100, 0},
  };
  for (const auto& c : cases) {
    clicks = 0;
    translator.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, c.x, c.y), runtime, mapping);
    translator.Handle(MouseButton(SDL_MOUSEBUTTONUP, c.x, c.y), runtime, mapping);
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }
  // High-DPI: the window reports points, the renderer has twice the pixels.
  clicks = 0;
  // The last argument scales points to pixels: (142, 50) times 2 is (284, 100), the same spot as
  // the first case.
  translator.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 92 + 50, 50), runtime, mapping, 2);
  translator.Handle(MouseButton(SDL_MOUSEBUTTONUP, 92 + 50, 50), runtime, mapping, 2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInput, TouchTapsClickAndMouseEventsMadeFromTouchAreIgnored) {
  // 0.35 of 800 pixels = 280, inside the button; 0.1 of 960 = 96.
  EXPECT_EQ(translator.Handle(Finger(SDL_FINGERDOWN, 0.35f, 0.1f, 7), runtime, mapping),
            InputTranslator::Outcome::Input);
  // SDL can send a mouse event along with a touch. Were both taken, one tap could count twice, so
  // the copy must be refused while the finger's own event is used.
  EXPECT_EQ(translator.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 280, 96, SDL_TOUCH_MOUSEID), runtime, mapping),
            InputTranslator::Outcome::Ignored);
  // Finger 7 is still down, so finger 8 gets no say until it lifts. The translator therefore has
  // to remember the active finger between events.
  EXPECT_EQ(translator.Handle(Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 8), runtime, mapping),
            InputTranslator::Outcome::Ignored)
      << "a second finger";
  translator.Handle(MouseButton(SDL_MOUSEBUTTONUP, 280, 96, SDL_TOUCH_MOUSEID), runtime, mapping);
  translator.Handle(Finger(SDL_FINGERUP, 0.35f, 0.1f, 7), runtime, mapping);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInput, WheelScrollsAndKeysEditTheFocusedInput) {
  ui::Element& view = runtime.Root().CreateChild("view");
  // The view takes the right half of the screen, beside the button, so a wheel position can be
  // chosen over it or clearly off it.
  view.SetAnchors({0.5f, 0}, {1, 1});
  view.SetSizeDelta({0, 0});
  view.AddImage();
  ui::ScrollView& scroll = view.AddScrollView();
  ui::Element& content = view.CreateChild("content");
  content.SetAnchors({0, 1}, {1, 1});
  content.SetPivot({0, 1});
  // The content is 6000 high in a view of 2400, which leaves 3600 units to scroll, and it hangs
  // from the top, where the offset is 0.
  content.SetSizeDelta({0, 6000});
  scroll.SetContent(&content);
  runtime.Step(1.0f / 60);

  // The wheel scrolls what is under the position its event gives, also when the mouse
  // has not moved in the window before (no motion event came).
  SDL_Event wheel;
  std::memset(&wheel, 0, sizeof wheel);
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  wheel.wheel.preciseY = -2;
  // 400 / 0.4 = 1000 in logical x, inside the view's 540..1080.
  wheel.wheel.mouseX = 184 + 400;
  wheel.wheel.mouseY = 500;
  translator.Handle(wheel, runtime, mapping);
  EXPECT_FLOAT_EQ(scroll.Offset(), 2 * InputTranslator::WheelStep) << "wheel down moves towards the end";
  SDL_Event motion;
  std::memset(&motion, 0, sizeof motion);
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 184 + 400;
  motion.motion.y = 500;
  // This puts the pointer over the view. The next wheel event names a place over the button, and
  // the unchanged offset shows that the event's position wins over the last motion.
  translator.Handle(motion, runtime, mapping);
  wheel.wheel.mouseX = 184 + 100;  // over the left half, beside the view
  translator.Handle(wheel, runtime, mapping);
  EXPECT_FLOAT_EQ(scroll.Offset(), 2 * InputTranslator::WheelStep) << "the wheel's own position counts";
  wheel.wheel.mouseX = 184 + 400;
  // Only preciseY changes here while y stays at -2, so the step back also shows that the precise
  // value decides the direction.
  wheel.wheel.preciseY = 1;
  translator.Handle(wheel, runtime, mapping);
  EXPECT_FLOAT_EQ(scroll.Offset(), InputTranslator::WheelStep) << "wheel up moves back";

  ui::TextInput& input = runtime.Root().CreateChild("input").AddTextInput();
  runtime.Input().Focus(&input);
  SDL_Event text;
  std::memset(&text, 0, sizeof text);
  text.type = SDL_TEXTINPUT;
  // The last letter takes two bytes in UTF-8. Backspace must remove both, since leaving one behind
  // would give broken text instead of "ab".
  std::strcpy(text.text.text, "ab\xC3\xA4");
  translator.Handle(text, runtime, mapping);
  translator.Handle(Key(SDLK_BACKSPACE), runtime, mapping);
  EXPECT_EQ(input.GetText(), "ab");
  std::string submitted;
  input.OnSubmit.Add([&](const std::string& s) { submitted = s; });
  translator.Handle(Key(SDLK_RETURN), runtime, mapping);
  EXPECT_EQ(submitted, "ab");

  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  // The translator merely reports the wish to quit; acting on it is up to the caller.
  EXPECT_EQ(translator.Handle(quit, runtime, mapping), InputTranslator::Outcome::Quit);
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

// The runtime knows whether its window is on the screen: each event, in this order, from
// a window that starts shown.
TEST_F(WindowInput, MinimisingOrHidingTheWindowTellsTheRuntime) {
  struct Case {
    const char* name;
    SDL_WindowEventID event;
    bool shownAfter;
    InputTranslator::Outcome outcome;
  };
  // The rows depend on their order, because each event meets the state left by the one before. An
  // exposed event asks for a redraw but does not make a minimised window count as shown, and
  // losing the focus changes nothing either way.
  const Case cases[] = {
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, false, InputTranslator::Outcome::Ignored},
      {"exposed while minimised", SDL_WINDOWEVENT_EXPOSED, false, InputTranslator::Outcome::Exposed},
      {"focus lost while minimised", SDL_WINDOWEVENT_FOCUS_LOST, false, InputTranslator::Outcome::Ignored},
      {"restored", SDL_WINDOWEVENT_RESTORED, true, InputTranslator::Outcome::Exposed},
      {"focus lost on screen", SDL_WINDOWEVENT_FOCUS_LOST, true, InputTranslator::Outcome::Ignored},
      {"hidden", SDL_WINDOWEVENT_HIDDEN, false, InputTranslator::Outcome::Ignored},
      {"shown", SDL_WINDOWEVENT_SHOWN, true, InputTranslator::Outcome::Exposed},
      {"minimised again", SDL_WINDOWEVENT_MINIMIZED, false, InputTranslator::Outcome::Ignored},
      {"maximised", SDL_WINDOWEVENT_MAXIMIZED, true, InputTranslator::Outcome::Exposed},
  };
  EXPECT_TRUE(runtime.WindowShown());
  for (const auto& c : cases) {
    EXPECT_EQ(translator.Handle(WindowEvent(c.event), runtime, mapping), c.outcome) << c.name;
    EXPECT_EQ(runtime.WindowShown(), c.shownAfter) << c.name;
  }
}

// Draws nothing; with a renderer attached the runtime forgets its changes once drawn.
struct NoRenderer : ui::Renderer {
  void Render(const ui::Element&) override {}
};

TEST(FrameLoop, SleepsLongOnlyWhenNothingMoves) {
  FrameLoopOptions options;
  ui::Runtime runtime(400);
  NoRenderer none;
  runtime.SetRenderer(&none);
  runtime.Step(1.0f / 60);  // the first frame consumes the initial change
  // The second argument says whether the last frame drew. With no draw, no tween and no pending
  // work, the loop may take its long sleep.
  EXPECT_FALSE(NeedsFrames(runtime, false, options));
  EXPECT_TRUE(NeedsFrames(runtime, true, options)) << "the last frame drew (a spring may be moving)";
  ui::Element& e = runtime.Root().CreateChild("e");
  runtime.Step(1.0f / 60);
  ui::MoveX(e, 100, 1);
  EXPECT_TRUE(NeedsFrames(runtime, false, options)) << "a tween runs";
  // Killing the tween is not enough by itself: the step after it uses up the changes still
  // waiting, so that the runtime is at rest again.
  runtime.Tweens().KillAll();
  runtime.Step(1.0f / 60);
  EXPECT_FALSE(NeedsFrames(runtime, false, options));
  options.pendingWork = [] { return true; };
  EXPECT_TRUE(NeedsFrames(runtime, false, options)) << "I/O in flight";

  struct Case {
    bool busy;
    int since, wait;
  };
  // The wait is what remains of the frame time, 16 ms when busy and 100 ms when idle. After 10 ms
  // busy it is 16 - 10 = 6, after 30 ms idle 100 - 30 = 70, and once the time has passed it is 0,
  // not negative.
  const Case cases[] = {{true, 0, 16}, {true, 10, 6}, {true, 40, 0}, {false, 0, 100}, {false, 30, 70}, {false, 500, 0}};
  for (const auto& c : cases) EXPECT_EQ(WaitMilliseconds(c.busy, c.since, FrameLoopOptions{}), c.wait);
}

// A window on SDL's dummy video driver, or null with the reason.
std::unique_ptr<WindowRenderer> DummyWindow(std::string& problem) {
  // This has to come before the window is created, because SDL picks its video driver when its
  // video part starts.
  UseNoDisplay();
  try {
    return std::make_unique<WindowRenderer>(2400);
  } catch (const std::exception& e) {
    // The reason goes out through the parameter, so a machine without the dummy driver skips the
    // test with an explanation and does not fail it.
    problem = e.what();
    return nullptr;
  }
}

// The hook a bridge uses to take up what arrived between frames runs once right before
// each frame is stepped, never after the last.
TEST(FrameLoop, BeforeStepRunsRightBeforeEveryFrame) {
  std::string problem;
  std::unique_ptr<WindowRenderer> window = DummyWindow(problem);
  if (window == nullptr) GTEST_SKIP() << "no dummy video driver: " << problem;
  ui::Runtime runtime(2400);
  FrameLoopOptions options;
  // Waits of 1 ms keep the four frames short, whether the loop finds itself busy or idle.
  options.frameMilliseconds = 1;
  options.idleMilliseconds = 1;
  std::vector<long long> seen;
  // The hook notes how many frames are done at that moment. A first entry of 0 shows that it ran
  // before the first step, and the missing 4 that it did not run once the condition had ended the
  // loop.
  options.beforeStep = [&] { seen.push_back(runtime.FrameCount()); };
  RunFrameLoop(runtime, *window, options, [&runtime] { return runtime.FrameCount() < 4; });
  EXPECT_EQ(seen, (std::vector<long long>{0, 1, 2, 3}));
}

TEST(WindowRenderer, DrawsOnTheDummyVideoDriver) {
  std::string problem;
  std::unique_ptr<WindowRenderer> window = DummyWindow(problem);
  if (window == nullptr) GTEST_SKIP() << "no dummy video driver: " << problem;
  EXPECT_FLOAT_EQ(window->Mapping().scale, 0.4f);
  ui::Runtime runtime(2400);
  runtime.SetRenderer(window.get());
  runtime.Step(1.0f / 60);
  // The second step finds nothing changed, so the count must stay at 1.
  runtime.Step(1.0f / 60);
  EXPECT_EQ(window->RenderCount(), 1);
  SDL_Event resized;
  std::memset(&resized, 0, sizeof resized);
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  // The tree itself has not changed, so the extra draw in the next step can come only from this
  // event.
  window->HandleEvent(resized, runtime);
  runtime.Step(1.0f / 60);
  EXPECT_EQ(window->RenderCount(), 2) << "a resize redraws";
  runtime.SetRenderer(nullptr);
}

}  // namespace
}  // namespace vornik::render::testing
