#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/FrameDamage.h"
#include "platform/render/PictureCache.h"
#include "platform/render/TextCache.h"
#include "platform/render/ViewMapping.h"
#include "platform/ui/Element.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Text.h"

namespace vornik::ui {
class Image;
class TextInput;
class Slider;
class Toggle;
class MeshRenderer;
class Plot;
}  // namespace vornik::ui

namespace vornik::render {

// The look the tree does not say itself. Its colours may be bound to palette roles, as
// the tree's are.
struct RenderOptions {
  ui::Color background = ui::Color::Rgba8(255, 255, 255);  // the screen behind the tree
  ui::Color letterbox = ui::Color::Rgba8(0, 0, 0);         // output outside the screen
  float cornerRadius = 36;                                 // sliced plain images without a border
  ui::Color accent = ui::Color::Rgba8(38, 92, 190);        // slider fill, toggle "on"
  ui::Color track = ui::Color::Rgba8(190, 196, 206);       // slider track without an image
  // The keyboard focus ring: a dark band outside a light one, so that one of them stands
  // out from whatever surrounds the control (light screens and dark overlays alike).
  ui::Color focusRing = ui::Color::Rgba8(28, 32, 40);
  ui::Color focusRingInner = ui::Color::Rgba8(255, 255, 255);
  std::string assetDir;  // empty: AssetDirectory()
};

// Draws an element tree onto an SDL renderer, the same code for the window and the
// offscreen surface. Each element, parents before children and children in order:
//
//   facet / element       | drawn as
//   ----------------------|----------------------------------------------------------------
//   inactive              | nothing, nor its subtree
//   fade group            | its alpha multiplies everything below; at 0 the subtree is skipped
//   image, no picture     | its colour over the rect; Sliced: a rounded rect (radius =
//                         | sliceBorder, else the corner radius option)
//   image with picture    | the picture rasterised at the drawn size, tinted by the colour;
//                         | Sliced: nine-sliced with sliceBorder; preserve aspect fits it
//   Kind::Filled          | only fillAmount of it: from the left, from the bottom, or
//                         | clockwise from twelve o'clock (Radial360)
//   mesh renderer         | its triangles, local units → screen; material picture or colour
//   plot                  | each span a rectangle of its colour, cut to the rect
//   slider                | a track (the element's image, or a grey bar) and the filled
//                         | part by Normalized(), along the longer side
//   toggle, no children   | on: a check mark over its image (when at least 60 units), or a
//                         | drawn check box when it has no image
//   text                  | rich text, wrapped within the width when Wrap(), aligned
//   text input            | its text (masked), else its placeholder lighter; a caret when focused
//   scroll view           | its subtree clipped to its rect (nested clips intersect)
//   (after the tree)      | the focus ring around the focused control's screen bounds, when the
//                         | focus came from the keyboard and the control is shown
//
// Rotation and scale come from each element's transform; text scales with it.
//
// Text scale (Runtime::TextScale): a text's font size is multiplied by it as far as its
// box holds the text (wrapped when the text wraps): at a scale above 1 the text takes the
// largest size up to the scaled one whose lines fit the box's width and height, never
// less than its own size; below 1 it is simply smaller. Boxes keep their size and place.
// A text its box does not hold at that size is drawn at the largest smaller size that it
// holds, down to half of it; a line still wider is cut at the box's sides.
//
// Damage tracking: every frame records, for each element that draws something, its
// version (Element::Version), drawing transform, alpha, clip and the pixels it covers. An
// element whose record differs from the last frame's (it changed, moved, faded, was
// reclipped), that is new or that is gone damages its old and its new area. DrawChanges
// redraws only the union of the damaged rectangles, each clipped to the output: inside
// them every element is drawn again in order from the background up, so the pixels are
// the same as those of a full redraw. A frame in which nothing differs draws nothing. A new
// palette (Runtime::SetPalette), text scale or mapping redraws everything.
//
// Scrolling by copy: when a scroll view's content has moved by whole pixel rows and the
// surface is ours (Canvas::CanMovePixels), the pixels already drawn in the scroll view's
// clip are moved by as many rows, and only what the move cannot give is drawn: the strip
// that comes into view, and whatever inside the clip did not move with the content (a
// band over it, a header or a fade that stays, a tile that changed) at its new place and
// where its old pixels were moved to (FrameDamage.h). A plain rect of one colour that
// fills the clip is the same everywhere and needs nothing. Pixels are placed so that a
// shape moved by whole pixels fills the same pixels moved, on either side of the output's
// edge (Canvas::FilledPixels, Canvas::NearestPixel).
//
// Colours bound to a palette role are drawn in the runtime's palette (Palette.h), and the
// palette's picture swaps recolour SVG pictures as they are rasterised.
class TreeRenderer {
 public:
  TreeRenderer(SDL_Renderer* renderer, RenderOptions options);

  void SetMapping(const ViewMapping& mapping) { mapping_ = mapping; }
  // The surface the software renderer draws on (see Canvas::SetSurface).
  void SetSurface(SDL_Surface* surface) { canvas_.SetSurface(surface); }
  const ViewMapping& Mapping() const { return mapping_; }
  RenderOptions& Options() { return options_; }

  // Draws a full frame (without presenting it).
  void Draw(const ui::Element& root);
  // Draws only what changed since the last frame drawn by Draw or DrawChanges and answers
  // the rectangles of the output it changed, moved or drawn (none when nothing changed).
  // The first frame, and the first after Invalidate or a new mapping, is a full one.
  const std::vector<SDL_Rect>& DrawChanges(const ui::Element& root);
  void Invalidate() {
    previous_.clear();
    previousScrolls_.clear();
  }
  // Pixels inside the rectangles the last frame drew, and those it moved instead (scrolling
  // by copy).
  long long LastDrawnPixels() const;
  long long LastMovedPixels() const { return moved_; }

  // How a text element is laid out now, in its local units: what the scale asked for and
  // what fitted (for checks that nothing runs out of its box).
  struct TextExtent {
    int basePixelSize = 0;  // the pixel size without text scale
    int pixelSize = 0;      // the pixel size drawn
    float width = 0;        // the widest line
    float height = 0;       // the lines' block
    ui::Rect box;           // the element's rect
    std::size_t lines = 0;
    float wrapWidth = 0;  // font pixels the lines were wrapped within (0: not wrapped)
  };
  TextExtent TextLayoutOf(const ui::Element& element, float textScale);

  PictureCache& Pictures() { return pictures_; }
  TextCache& Texts() { return texts_; }

 private:
  void DrawElement(const ui::Element& element, const ui::Affine& parentToPixel, float parentAlpha);
  // Whether the first thing drawn is an opaque plain rect over the whole screen (a screen's
  // own background), so that the background fill can be left out.
  bool FirstDrawnCovers(const ui::Element& root, SDL_FRect screen) const;
  void DrawImage(const ui::Image& image, const ui::Affine& m, ui::Rect rect, float alpha);
  void DrawPicture(const ui::Image& image, const ui::Affine& m, ui::Rect rect, SDL_Color tint);
  void DrawSlicedPicture(const ui::Image& image, const ui::Affine& m, ui::Rect rect, SDL_Color tint);
  void DrawFilled(const ui::Image& image, const ui::Affine& m, ui::Rect rect, SDL_Color tint);
  void DrawOutlined(const ui::Image& image, const ui::Affine& m, ui::Rect rect, float alpha);
  void DrawRounded(const ui::Affine& m, ui::Rect rect, float radius, SDL_Color color);
  void DrawMesh(const ui::MeshRenderer& mesh, const ui::Affine& m, float alpha);
  void DrawPlot(const ui::Plot& plot, const ui::Affine& m, ui::Rect rect, float alpha);
  void DrawSlider(const ui::Element& element, const ui::Slider& slider, const ui::Affine& m, ui::Rect rect,
                  float alpha);
  void DrawToggle(const ui::Element& element, const ui::Toggle& toggle, const ui::Affine& m, ui::Rect rect,
                  float alpha);
  void DrawText(const ui::Text& text, const ui::Affine& m, ui::Rect rect, float alpha);
  void DrawTextInput(const ui::TextInput& input, const ui::Affine& m, ui::Rect rect, float alpha);
  // Draws laid-out lines with the block's top-left at (left, top) in local units; k is
  // font pixels per local unit.
  void DrawLines(const std::vector<LaidLine>& lines, ui::Vec2 topLeft, float k, int pixelSize, ui::Text::HAlign align,
                 float boxWidth, const ui::Affine& m, SDL_Color color);
  // One rendered run with its top-left at a local point: upright, one texel a pixel at the
  // nearest whole pixel; rotated or mirrored, scaled by 1/k as a textured quad.
  void DrawRun(const TextCache::RunTexture& run, ui::Vec2 topLeft, float k, const ui::Affine& m, SDL_Color tint);

  SDL_Color ToSdl(ui::Color c, float alpha) const;
  // A colour the renderer draws of its own: the palette's look, else the option.
  ui::Color LookOf(std::optional<ui::Color> ui::Palette::Look::*part, ui::Color fallback) const;

  // A text laid out at the size its box holds (see the text scale above).
  struct FittedText {
    int pixelSize = 0;  // 0: too small to draw
    float k = 1;        // font pixels per local unit
    const std::vector<LaidLine>* lines = nullptr;
    float blockHeight = 0;  // local units
    float widest = 0;       // local units
  };
  FittedText FitText(const ui::Text& text, ui::Rect rect, float pixelsPerUnit);
  FittedText LayOutAt(const ui::Text& text, ui::Rect rect, int pixelSize, float k);
  // The pixel size of a text input's line: scaled as far as its height holds it.
  int InputPixelSize(const ui::TextInput& input, ui::Rect rect, float pixelsPerUnit, float& k);
  // The largest size from `base` up to `scaled` for which fits() holds (base when none does);
  // answers are kept per key, since the same texts are fitted every frame.
  int LargestFitting(std::string key, int base, int scaled, const std::function<bool(int)>& fits);
  // The largest size from `size` down to `least` for which fits() holds (least when none
  // does), kept per key as LargestFitting's answers are.
  int LargestFittingDown(std::string key, int least, int size, const std::function<bool(int)>& fits);

  // The focus ring's outer bounds in output pixels; false when none is drawn.
  bool FocusRingBounds(const ui::Element& root, SDL_FRect& inner, SDL_FRect& outer) const;
  void DrawFocusRing(const ui::Element& root);
  void Record(const ui::Element& element, const ui::Affine& parentToPixel, float parentAlpha, SDL_Rect clip,
              std::uint64_t scroller, DrawnRecords& out);
  // The output pixels the logical screen covers.
  SDL_Rect ScreenPixels() const;
  // The pixel bounds of what the element's own facets draw (text may reach past its rect).
  SDL_FRect DrawnBounds(const ui::Element& element, const ui::Affine& m);
  // Draws the frame inside one rectangle of the output (all of it without one).
  void DrawArea(const ui::Element& root, const SDL_Rect* area);

  RenderOptions options_;
  Canvas canvas_;
  ViewMapping mapping_;
  FontLibrary fonts_;
  PictureCache pictures_;
  TextCache texts_;
  DrawnRecords previous_;
  DrawnRecords current_;
  ScrolledRecords previousScrolls_;
  ScrolledRecords currentScrolls_;
  std::uint32_t recordedCount_ = 0;  // elements recorded so far in the frame
  ViewMapping recordedMapping_;
  float textScale_ = 1;  // of the frame being drawn
  float recordedTextScale_ = 1;
  const ui::Palette* palette_ = nullptr;  // the runtime's, for the frame being drawn
  std::uint64_t recordedPalette_ = 0;
  std::unordered_map<std::string, int> fittedSizes_;
  std::vector<SDL_Rect> damage_;   // drawn in the last frame
  std::vector<SDL_Rect> changed_;  // moved or drawn in the last frame
  long long moved_ = 0;            // pixels moved in the last frame
};

}  // namespace vornik::render
