/*
 * Draws a tree of UI elements through SDL and repaints just the areas that differ from the last
 * frame. DrawChanges walks the tree with Record, which notes the version, transform, opacity, clip
 * and pixel bounds of what would be drawn; comparing these notes with the previous ones gives the
 * damage rectangles. Rows moved by scrolling are shifted first, then DrawArea walks the tree once
 * for each damage rectangle. Record and DrawElement must agree on opacity, transforms and bounds,
 * because pixels drawn outside the recorded bounds would be left behind by a later partial redraw.
 * The mapping, text scale and palette are members both walks read, so they must not change between
 * the two.
 */
#include "platform/render/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/render/AssetPaths.h"
#include "platform/render/FrameDamage.h"
#include "platform/render/Shapes.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Plot.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::render {
namespace {

// Half a step of an 8-bit channel: a smaller opacity rounds to alpha 0 in ToSdl, so the element
// and everything below it can be skipped.
constexpr float MinVisibleAlpha = 0.5f / 255;
// A control that cannot be used is drawn faded, with everything inside it.
constexpr float DisabledAlpha = 0.45f;

// The first control found on the element decides. An element with none of these three counts as
// usable and is not dimmed.
bool Interactable(const ui::Element& e) {
  if (const ui::Button* button = e.GetButton()) return button->Interactable();
  if (const ui::Toggle* toggle = e.GetToggle()) return toggle->Interactable();
  if (const ui::TextInput* input = e.GetTextInput()) return input->Interactable();
  return true;
}

// The opacity an element is drawn with: its parent's, its fade group's, dimmed when it
// cannot be used. Recording and drawing take the same, so damage follows what is drawn.
float DrawnAlpha(const ui::Element& element, float parentAlpha) {
  float alpha = parentAlpha;
  if (const ui::FadeGroup* fade = element.GetFadeGroup()) alpha *= fade->Alpha();
  if (!Interactable(element)) alpha *= DisabledAlpha;
  return alpha;
}

constexpr float ToggleCheckMinSide = 60;
constexpr int MaxPixelSize = 1024;
// How far (local units) a fitted text's lines may pass its box: rounding, not overflow.
constexpr float FitSlack = 0.5f;
// The smallest share of its size a text is drawn at to fit its box.
constexpr float MinShrink = 0.5f;
// When the map reaches this many entries it is emptied whole rather than trimmed, so the sizes are
// searched again as they are needed.
constexpr std::size_t MaxFittedSizes = 4096;
// The record key of the focus ring; elements' serials start at 1.
constexpr std::uint64_t FocusRingSerial = 0;
// The focus ring's bands outside the control, in logical units, and their least pixels.
constexpr float FocusRingInnerUnits = 3;
constexpr float FocusRingOuterUnits = 6;
// At a scale of 0.1 the bands would round to 0 and 1 pixels; these minimums make them 1 and 2, so
// the ring stays visible on a small output.
constexpr float FocusRingInnerMinPixels = 1;
constexpr float FocusRingOuterMinPixels = 2;

// Pixels per local unit along the element's x and y axes.
float ScaleX(const ui::Affine& m) { return std::hypot(m.a, m.b); }
// The length of the transformed unit vector, so a turn or a flip does not change it: c = 0, d = -2
// gives 2.
float ScaleY(const ui::Affine& m) { return std::hypot(m.c, m.d); }

// The small subtraction absorbs float error: 10.004 pixels stays 10 instead of becoming 11, while
// 10.2 still rounds up to 11. The result is at least 1, so it can serve as a texture size.
int PixelCount(float units, float pixelsPerUnit) {
  return std::max(1, static_cast<int>(std::ceil(units * pixelsPerUnit - 0.01f)));
}

// Roughly one segment for three pixels of radius: 3 pixels gives the minimum of 2, 30 gives 10,
// and 60 is held at 16.
int CornerSegments(float radiusPixels) { return std::clamp(static_cast<int>(radiusPixels / 3), 2, 16); }

// The largest rect of the picture's aspect centred in rect.
ui::Rect FitAspect(ui::Rect rect, ui::Vec2 natural) {
  if (natural.x <= 0 || natural.y <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
  // The smaller ratio wins: a 50 by 50 picture in a 200 by 100 rect gets min(4, 2) = 2, so it is
  // 100 by 100 with 50 units free on the left and right.
  float scale = std::min(rect.width / natural.x, rect.height / natural.y);
  float w = natural.x * scale;
  float h = natural.y * scale;
  return {rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2, w, h};
}

}  // namespace

namespace {

// The far edges are rounded from their own positions, not from the width: x 10.3 with width 5
// spans 9 to 17, a width of 8.
SDL_Rect OutwardPixels(SDL_FRect b) {
  // One pixel more on every side: anti-aliased edges and rounding reach that far.
  int x0 = static_cast<int>(std::floor(b.x)) - 1;
  int y0 = static_cast<int>(std::floor(b.y)) - 1;
  int x1 = static_cast<int>(std::ceil(b.x + b.w)) + 1;
  int y1 = static_cast<int>(std::ceil(b.y + b.h)) + 1;
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// The cast comes before the multiplication, so a large area does not overflow int.
long long Area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

bool SameMapping(const ViewMapping& p, const ViewMapping& q) {
  return p.screenHeight == q.screenHeight && p.outputWidth == q.outputWidth && p.outputHeight == q.outputHeight &&
         p.scale == q.scale && p.offsetX == q.offsetX && p.offsetY == q.offsetY;
}

// Elements for which this is false get no record, though their children are still walked. A new
// kind of drawn component must be added here too, or its changes cause no damage.
bool DrawsItself(const ui::Element& e) {
  return e.GetImage() || e.GetSlider() || e.GetToggle() || e.GetText() || e.GetTextInput() || e.GetMeshRenderer() ||
         e.GetPlot();
}

// Many scattered rectangles cost a walk of the tree each: the list is kept this short.
constexpr std::size_t MaxDamageRects = 8;

// A plain rect of one colour: an image of no picture, border or fill amount and nothing
// else drawn by the element.
bool PlainRect(const ui::Element& e) {
  // Record uses this to note a solid fill, so anything that could leave a hole in the rect or
  // paint over it on the same element rules it out.
  const ui::Image* image = e.GetImage();
  return image != nullptr && image->GetKind() == ui::Image::Kind::Simple && image->GetSprite().Empty() &&
         image->OutlineWidth() <= 0 && !e.GetSlider() && !e.GetToggle() && !e.GetText() && !e.GetTextInput() &&
         !e.GetMeshRenderer() && !e.GetPlot();
}

// The transform from a descendant's local units to an ancestor's.
ui::Affine BelowAncestor(const ui::Element& ancestor, const ui::Element& descendant) {
  // Multiplies upwards through the parents and leaves out the ancestor's own transform. The
  // ancestor must really be above the descendant, otherwise the loop runs on to the root; Record
  // checks this before it calls.
  ui::Affine m = descendant.LocalToParent();
  for (const ui::Element* e = descendant.Parent(); e != nullptr && e != &ancestor; e = e->Parent()) {
    m = e->LocalToParent() * m;
  }
  return m;
}

}  // namespace

// The asset folder is read from options_, since the parameter has been moved from by then. Members
// are initialised in the order the class declares them, so options_ has to be declared before
// pictures_.
TreeRenderer::TreeRenderer(SDL_Renderer* renderer, RenderOptions options)
    : options_(std::move(options)),
      canvas_(renderer),
      fonts_(FontLibrary::Locate()),
      pictures_(renderer, options_.assetDir.empty() ? AssetDirectory() : options_.assetDir),
      texts_(renderer, fonts_) {}

// The caller names the wanted colour by a pointer to member. The fallback is used when there is no
// palette or when the palette leaves that colour unset.
ui::Color TreeRenderer::LookOf(std::optional<ui::Color> ui::Palette::Look::*part, ui::Color fallback) const {
  if (palette_ == nullptr) return fallback;
  return (palette_->look.*part).value_or(fallback);
}

// The palette resolves the colour first and the opacity is applied after that. Channels are
// clamped before rounding, so 0.5 gives 128 and a value above 1 gives 255 instead of wrapping
// round.
SDL_Color TreeRenderer::ToSdl(ui::Color c, float alpha) const {
  if (palette_ != nullptr) c = palette_->Resolve(c);
  auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return SDL_Color{channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

// Goes through DrawChanges after the invalidation, so this frame leaves records behind for the
// next partial redraw.
void TreeRenderer::Draw(const ui::Element& root) {
  Invalidate();
  DrawChanges(root);
}

// The result lists the moved parts and then the repainted ones. It refers to a member that the
// next call clears, so it must be used or copied before then.
const std::vector<SDL_Rect>& TreeRenderer::DrawChanges(const ui::Element& root) {
  const SDL_Rect output{0, 0, mapping_.outputWidth, mapping_.outputHeight};
  current_.clear();
  current_.reserve(previous_.size());
  currentScrolls_.clear();
  // Text scale and palette are set before Record runs, because the recorded bounds depend on the
  // fitted text size and the opaque flag on the resolved colour.
  textScale_ = root.GetRuntime().TextScale();
  palette_ = &root.GetRuntime().GetPalette();
  const std::uint64_t paletteVersion = root.GetRuntime().PaletteVersion();
  const bool newPalette = paletteVersion != recordedPalette_;
  if (newPalette) pictures_.SetColourSwaps(palette_->PictureSwaps());
  recordedCount_ = 0;
  Record(root, mapping_.LogicalToPixel(), 1, output, 0, current_);
  if (SDL_FRect inner, outer; FocusRingBounds(root, inner, outer)) {
    Drawn& ring = current_[FocusRingSerial];
    // The ring is recorded like an element, with the focus version as its version, so a change of
    // focus damages both its old and its new place.
    ring = Drawn{root.GetRuntime().Input().FocusVersion(), ui::Affine{}, 1, output,
                 Canvas::Intersect(OutwardPixels(outer), output)};
    ring.order = recordedCount_;  // over everything
  }
  damage_.clear();
  changed_.clear();
  moved_ = 0;
  // Without earlier records, or with records made under another mapping, text scale or palette,
  // the pixels on screen cannot be compared with this frame, so the whole output is repainted.
  if (previous_.empty() || !SameMapping(mapping_, recordedMapping_) || textScale_ != recordedTextScale_ || newPalette) {
    damage_.push_back(output);
  } else {
    std::vector<ScrollShift> shifts;
    // If the canvas cannot move pixels the list stays empty, and scrolled content is repainted as
    // ordinary damage.
    if (canvas_.CanMovePixels()) shifts = FindShifts(previousScrolls_, currentScrolls_, ScreenPixels());
    FindDamage(previous_, current_, shifts, damage_);
    // Cutting to the output comes first: a rectangle wholly outside becomes empty, is dropped by
    // the next step and does not count towards the limit on rectangles.
    for (SDL_Rect& r : damage_) r = Canvas::Intersect(r, output);
    std::erase_if(damage_, Empty);
    ShortenDamage(damage_, MaxDamageRects);
    // The moves need the final damage list, to know which parts will be repainted anyway, and must
    // run before the painting, since they copy pixels of the last frame that the painting would
    // overwrite.
    for (const ScrollShift& shift : shifts) {
      for (const SDL_Rect& part : shift.MovedParts(damage_)) {
        canvas_.MoveRows(part, shift.dy);
        changed_.push_back(part);
        moved_ += Area(part);
      }
    }
  }
  for (const SDL_Rect& r : damage_) DrawArea(root, &r);
  changed_.insert(changed_.end(), damage_.begin(), damage_.end());
  // This frame's records become the ones the next call compares with. Swapping avoids a copy, and
  // the old records left in current_ are cleared when the next call starts.
  std::swap(previous_, current_);
  std::swap(previousScrolls_, currentScrolls_);
  recordedMapping_ = mapping_;
  recordedTextScale_ = textScale_;
  recordedPalette_ = paletteVersion;
  return changed_;
}

// The logical screen in whole output pixels, without the letterbox bars around it. Scroll shifts
// are searched for within this area.
SDL_Rect TreeRenderer::ScreenPixels() const {
  return Canvas::Intersect(Canvas::ClipPixels(SDL_FRect{mapping_.offsetX, mapping_.offsetY,
                                                        static_cast<float>(ui::Runtime::ScreenWidth) * mapping_.scale,
                                                        static_cast<float>(mapping_.screenHeight) * mapping_.scale}),
                           SDL_Rect{0, 0, mapping_.outputWidth, mapping_.outputHeight});
}

// Counts the repainted rectangles; pixels that were moved for a scroll are added up separately in
// moved_.
long long TreeRenderer::LastDrawnPixels() const {
  long long pixels = 0;
  for (const SDL_Rect& r : damage_) pixels += Area(r);
  return pixels;
}

void TreeRenderer::DrawArea(const ui::Element& root, const SDL_Rect* area) {
  SDL_FRect screen{mapping_.offsetX, mapping_.offsetY, static_cast<float>(ui::Runtime::ScreenWidth) * mapping_.scale,
                   static_cast<float>(mapping_.screenHeight) * mapping_.scale};
  // The flag before the area asks for the background fill, which is not needed when the first
  // image drawn hides the whole screen.
  canvas_.Begin(mapping_.outputWidth, mapping_.outputHeight, screen, ToSdl(options_.letterbox, 1),
                ToSdl(LookOf(&ui::Palette::Look::background, options_.background), 1), !FirstDrawnCovers(root, screen),
                area);
  // A push that fails leaves nothing to draw and must not be matched by a pop. The other PushClip
  // calls here follow the same rule.
  if (!canvas_.PushClip(screen)) return;
  DrawElement(root, mapping_.LogicalToPixel(), 1);
  DrawFocusRing(root);
  canvas_.PopClip();
}

// Makes the same visibility tests as DrawElement. A hidden element and its subtree simply get no
// record, and its absence from the new records is what shows that it vanished.
void TreeRenderer::Record(const ui::Element& element, const ui::Affine& parentToPixel, float parentAlpha, SDL_Rect clip,
                          std::uint64_t scroller, DrawnRecords& out) {
  if (!element.ActiveSelf()) return;
  const float alpha = DrawnAlpha(element, parentAlpha);
  if (alpha < MinVisibleAlpha) return;
  ui::Affine m = parentToPixel * element.LocalToParent();
  if (DrawsItself(element)) {
    Drawn& drawn = out[element.Serial()];
    drawn = Drawn{element.Version(), m, alpha, clip, Canvas::Intersect(OutwardPixels(DrawnBounds(element, m)), clip),
                  scroller};
    // Numbers the records in drawing order, parents before their children, which is also the order
    // in which they cover one another.
    drawn.order = recordedCount_++;
    // A turned rect does not fill its bounding box, so a solid area is noted for upright ones
    // alone. The opaque flag uses the final alpha, with palette and fades applied.
    if (PlainRect(element) && Canvas::AxisAligned(m)) {
      drawn.fill = Canvas::Intersect(Canvas::FilledPixels(Canvas::Bounds(m, element.LocalRect())), clip);
      drawn.opaque = ToSdl(element.GetImage()->GetColor(), alpha).a == 255;
    }
  }
  if (const ui::ScrollView* view = element.GetScrollView(); view != nullptr) {
    // The view's own record above keeps the outer clip; the narrower one applies to its children,
    // as in DrawElement.
    clip = Canvas::Intersect(clip, Canvas::ClipPixels(Canvas::Bounds(m, element.LocalRect())));
    if (Empty(clip)) return;
    scroller = element.Serial();
    if (const ui::Element* content = view->Content(); content != nullptr && element.IsAncestorOf(*content)) {
      // Notes where the content lies in pixels and the window it shows through, so that the next
      // frame can tell a plain scroll from other changes.
      currentScrolls_[scroller] = Scrolled{clip, m * BelowAncestor(element, *content)};
    }
  }
  for (std::size_t i = 0; i < element.ChildCount(); ++i) Record(element.Child(i), m, alpha, clip, scroller, out);
}

// Starts from the element's rect and widens it for text and meshes, which may reach beyond it. The
// result may be too large at the cost of extra repainting, but if it is too small, stale pixels
// stay on screen.
SDL_FRect TreeRenderer::DrawnBounds(const ui::Element& element, const ui::Affine& m) {
  ui::Rect rect = element.LocalRect();
  SDL_FRect bounds = Canvas::Bounds(m, rect);
  auto add = [&bounds](SDL_FRect b) {
    // The far edges are worked out before x and y move, because they are derived from the old
    // position and size.
    float x1 = std::max(bounds.x + bounds.w, b.x + b.w);
    float y1 = std::max(bounds.y + bounds.h, b.y + b.h);
    bounds.x = std::min(bounds.x, b.x);
    bounds.y = std::min(bounds.y, b.y);
    bounds.w = x1 - bounds.x;
    bounds.h = y1 - bounds.y;
  };
  // A text is laid out as DrawText lays it out; its lines may be wider or taller than the rect.
  if (const ui::Text* text = element.GetText(); text != nullptr) {
    // The same fitting as in DrawText, so the bounds describe the size the text will really have,
    // and the cached layout serves both.
    FittedText fit = FitText(*text, rect, ScaleY(m));
    if (fit.pixelSize > 0) {
      float lineHeight = static_cast<float>(texts_.LineSkip(fit.pixelSize)) / fit.k;
      // Centred and right-aligned lines wider than the box reach past its left side; a
      // line's glyphs may reach half a line past the block above and below.
      // Upright lines keep the font's pixels along x too, which a scale that differs
      // between x and y makes wider or narrower in local units (see DrawLines).
      float widest = fit.widest;
      float block = fit.blockHeight;
      // Multiplying by k turns the sizes back into font pixels, and dividing by the axis scale
      // gives local units. With k and the y scale at 2 and the x scale at 1, a widest line of 50
      // units really covers 100.
      if (Canvas::AxisAligned(m)) {
        widest = std::max(widest, fit.widest * fit.k / ScaleX(m));
        block = std::max(block, fit.blockHeight * fit.k / ScaleY(m));
        lineHeight = std::max(lineHeight, static_cast<float>(texts_.LineSkip(fit.pixelSize)) / ScaleY(m));
      }
      // With a box 100 wide and a line of 130, reach is 30 and the bounds become 160 wide, enough
      // for left, centred and right alignment alike.
      float reach = std::max(0.0f, widest - rect.width);
      add(Canvas::Bounds(m, ui::Rect{rect.x - reach, rect.y - block - lineHeight, rect.width + 2 * reach,
                                     rect.height + 2 * block + 2 * lineHeight}));
    }
  }
  if (const ui::MeshRenderer* mesh = element.GetMeshRenderer(); mesh != nullptr && !mesh->GetMesh().vertices.empty()) {
    // The extreme start values are replaced by the first vertex; the test for an empty mesh above
    // keeps them from being used as bounds.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const ui::Vec3& v : mesh->GetMesh().vertices) {
      ui::Vec2 p = m.Apply({v.x, v.y});
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    add(SDL_FRect{x0, y0, x1 - x0, y1 - y0});
  }
  return bounds;
}

// Follows the first active child down a few levels until it meets an image, and tells whether that
// image hides the whole screen. Answering false costs just a background fill, so unclear cases end
// that way.
bool TreeRenderer::FirstDrawnCovers(const ui::Element& root, SDL_FRect screen) const {
  constexpr int maxDepth = 8;
  const ui::Element* e = &root;
  ui::Affine m = mapping_.LogicalToPixel();
  for (int depth = 0; depth < maxDepth && e != nullptr; ++depth) {
    if (const ui::FadeGroup* fade = e->GetFadeGroup(); fade != nullptr && fade->Alpha() < 1) return false;
    m = m * e->LocalToParent();
    if (const ui::Image* image = e->GetImage()) {
      SDL_FRect b = Canvas::Bounds(m, e->LocalRect());
      // A picture may have clear pixels, a sliced image has rounded corners, and the bounds of a
      // turned rect are larger than the rect, so none of these can stand in for the background.
      return image->GetKind() == ui::Image::Kind::Simple && image->GetSprite().Empty() &&
             ToSdl(image->GetColor(), 1).a == 255 && Canvas::AxisAligned(m) && b.x <= screen.x && b.y <= screen.y &&
             b.x + b.w >= screen.x + screen.w && b.y + b.h >= screen.y + screen.h;
    }
    // Such an element draws something that does not cover the screen before its children are
    // reached, so the background has to be there.
    if (e->GetText() || e->GetTextInput() || e->GetMeshRenderer() || e->GetSlider() || e->GetToggle()) return false;
    const ui::Element* next = nullptr;
    for (std::size_t i = 0; i < e->ChildCount() && next == nullptr; ++i) {
      if (e->Child(i).ActiveSelf()) next = &e->Child(i);
    }
    e = next;
  }
  return false;
}

// Paints the element first and its children over it in order, so later siblings lie on top.
// Culling applies to the element's own content alone: children may lie outside their parent's rect
// and are visited regardless.
void TreeRenderer::DrawElement(const ui::Element& element, const ui::Affine& parentToPixel, float parentAlpha) {
  if (!element.ActiveSelf()) return;
  const float alpha = DrawnAlpha(element, parentAlpha);
  if (alpha < MinVisibleAlpha) return;

  ui::Affine m = parentToPixel * element.LocalToParent();
  ui::Rect rect = element.LocalRect();
  SDL_FRect bounds = Canvas::Bounds(m, rect);
  if (DrawsItself(element) && canvas_.Visible(DrawnBounds(element, m))) {
    if (const ui::Image* image = element.GetImage()) DrawImage(*image, m, rect, alpha);
    if (const ui::Slider* slider = element.GetSlider()) DrawSlider(element, *slider, m, rect, alpha);
    if (const ui::Toggle* toggle = element.GetToggle()) DrawToggle(element, *toggle, m, rect, alpha);
    if (const ui::Text* text = element.GetText()) DrawText(*text, m, rect, alpha);
    if (const ui::TextInput* input = element.GetTextInput()) DrawTextInput(*input, m, rect, alpha);
    if (const ui::Plot* plot = element.GetPlot()) DrawPlot(*plot, m, rect, alpha);
  }
  // A mesh may reach outside its element's rect, so it is not culled by it.
  if (const ui::MeshRenderer* mesh = element.GetMeshRenderer()) DrawMesh(*mesh, m, alpha);

  bool clips = element.GetScrollView() != nullptr;
  // The clip is set after the view has drawn itself, so it cuts the children and not the view's
  // own image. When nothing of the area is visible, the whole subtree is skipped.
  if (clips && !canvas_.PushClip(bounds)) return;
  for (std::size_t i = 0; i < element.ChildCount(); ++i) DrawElement(element.Child(i), m, alpha);
  if (clips) canvas_.PopClip();
}

// ---- images ----

void TreeRenderer::DrawImage(const ui::Image& image, const ui::Affine& m, ui::Rect rect, float alpha) {
  SDL_Color tint = ToSdl(image.GetColor(), alpha);
  if (rect.width <= 0 || rect.height <= 0) return;
  const ui::Sprite& sprite = image.GetSprite();
  // This comes before the test for a clear tint, because an image with a transparent fill can
  // still have a visible border.
  if (sprite.Empty() && image.OutlineWidth() > 0 && image.GetKind() != ui::Image::Kind::Filled) {
    DrawOutlined(image, m, rect, alpha);
    return;
  }
  if (tint.a == 0) return;
  // Pictures alone have a natural size to keep. The shrunken rect replaces the element's for the
  // fill and slice cases as well.
  if (!sprite.Empty() && image.PreserveAspect()) rect = FitAspect(rect, sprite.naturalSize);
  switch (image.GetKind()) {
    case ui::Image::Kind::Filled:
      DrawFilled(image, m, rect, tint);
      return;
    case ui::Image::Kind::Sliced:
      if (sprite.Empty()) {
        DrawRounded(m, rect, sprite.sliceBorder > 0 ? sprite.sliceBorder : options_.cornerRadius, tint);
      } else {
        DrawSlicedPicture(image, m, rect, tint);
      }
      return;
    case ui::Image::Kind::Simple:
      if (sprite.Empty()) {
        canvas_.FillRect(m, rect, tint);
      } else {
        DrawPicture(image, m, rect, tint);
      }
      return;
  }
}

// A plain rectangle with a border inside its edge: four strips around the fill, or for a
// rounded one the border's shape with the fill's shape inset over it.
void TreeRenderer::DrawOutlined(const ui::Image& image, const ui::Affine& m, ui::Rect rect, float alpha) {
  SDL_Color fill = ToSdl(image.GetColor(), alpha);
  SDL_Color line = ToSdl(image.OutlineColor(), alpha);
  // The border is at most half of each side: 8 on a rect 10 wide becomes 5, which leaves an inner
  // width of 0 rather than a negative one.
  float w = std::min({image.OutlineWidth(), rect.width / 2, rect.height / 2});
  ui::Rect inner{rect.x + w, rect.y + w, rect.width - 2 * w, rect.height - 2 * w};
  if (image.GetKind() == ui::Image::Kind::Sliced) {
    float radius = options_.cornerRadius;
    if (line.a > 0) DrawRounded(m, rect, radius, line);
    // Taking the border off the radius keeps both arcs around the same centre: 12 with a border of
    // 3 gives 9.
    if (fill.a > 0) DrawRounded(m, inner, std::max(radius - w, 0.0f), fill);
    return;
  }
  if (line.a > 0) {
    canvas_.FillRect(m, {rect.x, rect.y, rect.width, w}, line);
    canvas_.FillRect(m, {rect.x, rect.yMax() - w, rect.width, w}, line);
    // The side strips span just the inner height. If they ran into the corners, a translucent
    // border would be blended twice there.
    canvas_.FillRect(m, {rect.x, inner.y, w, inner.height}, line);
    canvas_.FillRect(m, {inner.xMax(), inner.y, w, inner.height}, line);
  }
  if (fill.a > 0) canvas_.FillRect(m, inner, fill);
}

void TreeRenderer::DrawRounded(const ui::Affine& m, ui::Rect rect, float radius, SDL_Color color) {
  // The smaller scale is used, so corners stay circular in pixels when the two axes are scaled
  // differently.
  float radiusPixels = radius * std::min(ScaleX(m), ScaleY(m));
  if (radiusPixels < 0.75f) {
    canvas_.FillRect(m, rect, color);
    return;
  }
  // Upright rects are filled directly in output pixels; a turned one needs a polygon built in
  // local units and then transformed.
  if (Canvas::AxisAligned(m)) {
    canvas_.FillRoundedPixels(Canvas::Bounds(m, rect), radiusPixels, color);
    return;
  }
  auto outline = RoundedRectOutline(rect, radius, CornerSegments(radiusPixels));
  canvas_.FillConvex(m, outline, color);
}

void TreeRenderer::DrawPicture(const ui::Image& image, const ui::Affine& m, ui::Rect rect, SDL_Color tint) {
  // Upright, the picture is rasterised at the very pixels it is copied into, so it is
  // drawn as the SVG renders at that size, not a copy squeezed by a pixel.
  int w = PixelCount(rect.width, ScaleX(m));
  int h = PixelCount(rect.height, ScaleY(m));
  // The estimates above serve turned pictures. An upright one takes its exact target size, which
  // depends on how both edges round and can differ by a pixel.
  if (Canvas::AxisAligned(m)) {
    SDL_Rect target = Canvas::TargetPixels(m, rect);
    if (target.w <= 0 || target.h <= 0) return;
    w = target.w;
    h = target.h;
  }
  auto picture = pictures_.Get(image.GetSprite().path, w, h, image.ThemedPicture());
  canvas_.TexturedRect(m, rect, picture.texture, UvRect{}, tint);
}

void TreeRenderer::DrawSlicedPicture(const ui::Image& image, const ui::Affine& m, ui::Rect rect, SDL_Color tint) {
  const ui::Sprite& sprite = image.GetSprite();
  // Limited to half the natural size, so opposite borders cannot overlap within the picture.
  float border = std::min({sprite.sliceBorder, sprite.naturalSize.x / 2, sprite.naturalSize.y / 2});
  if (border <= 0) {
    DrawPicture(image, m, rect, tint);
    return;
  }
  // The picture at its natural size in pixels: the corners keep that size on screen.
  auto picture = pictures_.Get(sprite.path, PixelCount(sprite.naturalSize.x, ScaleX(m)),
                               PixelCount(sprite.naturalSize.y, ScaleY(m)), image.ThemedPicture());
  if (picture.texture == nullptr) return;
  // The border on screen is limited by the rect, the one in the picture is not. For a border of 20
  // in a rect 30 wide, the corners shrink to 15 each and still show their whole part of the
  // picture, while the middle column gets no width.
  float b = std::min({border, rect.width / 2, rect.height / 2});
  float xs[4] = {rect.x, rect.x + b, rect.xMax() - b, rect.xMax()};
  float ys[4] = {rect.yMax(), rect.yMax() - b, rect.y + b, rect.y};  // top to bottom, as v grows
  float bu = border / sprite.naturalSize.x;
  float bv = border / sprite.naturalSize.y;
  float us[4] = {0, bu, 1 - bu, 1};
  float vs[4] = {0, bv, 1 - bv, 1};
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(16);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      // Builds a grid of four by four points, numbered row by row, so a point and the one below it
      // are four apart.
      ui::Vec2 p = m.Apply({xs[col], ys[row]});
      vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, tint, SDL_FPoint{us[col], vs[row]}});
    }
  }
  std::vector<int> indices;
  indices.reserve(54);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Two triangles for each of the nine cells, 54 indices in all. Row 1, column 2 starts at 6
      // and gives 6, 7, 11 and 6, 11, 10.
      int i = row * 4 + col;
      indices.insert(indices.end(), {i, i + 1, i + 5, i, i + 5, i + 4});
    }
  }
  canvas_.Triangles(picture.texture, vertices, indices);
}

void TreeRenderer::DrawFilled(const ui::Image& image, const ui::Affine& m, ui::Rect rect, SDL_Color tint) {
  float amount = image.FillAmount();
  if (amount <= 0) return;
  const ui::Sprite& sprite = image.GetSprite();
  SDL_Texture* texture = nullptr;
  if (!sprite.Empty()) {
    // The picture is requested at the size of the whole rect, not of the filled part, so a
    // changing amount needs no new rasterising.
    texture = pictures_
                  .Get(sprite.path, PixelCount(rect.width, ScaleX(m)), PixelCount(rect.height, ScaleY(m)),
                       image.ThemedPicture())
                  .texture;
    if (texture == nullptr) return;
  }
  if (image.GetFillMethod() == ui::Image::FillMethod::Radial360) {
    auto fan = RadialFillFan(rect, amount);
    if (texture != nullptr) {
      // The fan covers part of the rect, but the rect itself is passed along as the frame for
      // texture coordinates, so the picture stays in place while more of it is uncovered.
      canvas_.TexturedFan(m, fan, rect, texture, UvRect{}, tint);
    } else {
      canvas_.FillConvex(m, fan, tint);
    }
    return;
  }
  bool vertical = image.GetFillMethod() == ui::Image::FillMethod::Vertical;
  ui::Rect part = LinearFill(rect, vertical, amount);
  if (texture == nullptr) {
    canvas_.FillRect(m, part, tint);
    return;
  }
  // The vertical fill grows from the bottom while v grows downwards, so an amount of 0.25 takes v
  // from 0.75 to 1.
  UvRect uv = vertical ? UvRect{0, 1 - amount, 1, 1} : UvRect{0, 0, amount, 1};
  canvas_.TexturedRect(m, part, texture, uv, tint);
}

// ---- meshes ----

// Each span is one rectangle, cut to the element's rect (a chart's line reaching past its
// top stays inside what the damage tracking knows of it).
void TreeRenderer::DrawPlot(const ui::Plot& plot, const ui::Affine& m, ui::Rect rect, float alpha) {
  const SDL_Color color = ToSdl(plot.GetColor(), alpha);
  if (color.a == 0 || rect.width <= 0 || rect.height <= 0) return;
  for (const ui::PlotSpan& span : plot.Spans()) {
    // Span edges are fractions of the rect: 0.25 to 0.5 on a rect 200 wide is a bar 50 wide that
    // starts 50 from the left.
    const float left = std::clamp(span.left, 0.0f, 1.0f);
    const float right = std::clamp(span.right, 0.0f, 1.0f);
    const float bottom = std::clamp(span.bottom, 0.0f, 1.0f);
    const float top = std::clamp(span.top, 0.0f, 1.0f);
    // A span wholly outside the rect has both edges clamped to the same value and is dropped here.
    if (right <= left || top <= bottom) continue;
    canvas_.FillRect(m,
                     {rect.x + left * rect.width, rect.y + bottom * rect.height, (right - left) * rect.width,
                      (top - bottom) * rect.height},
                     color);
  }
}

void TreeRenderer::DrawMesh(const ui::MeshRenderer& renderer, const ui::Affine& m, float alpha) {
  const ui::Mesh& mesh = renderer.GetMesh();
  const ui::Material& material = renderer.GetMaterial();
  SDL_Color color = ToSdl(material.color, alpha);
  // Fewer than three indices cannot form a triangle, and a clear colour would change no pixels.
  if (mesh.vertices.empty() || mesh.triangles.size() < 3 || color.a == 0) return;

  std::vector<SDL_Vertex> vertices;
  vertices.reserve(mesh.vertices.size());
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const ui::Vec3& v : mesh.vertices) {
    // The z coordinate is ignored. Vertices are turned into pixels here, so the triangles go to
    // the canvas without a further transform.
    ui::Vec2 p = m.Apply({v.x, v.y});
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
    vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, color, SDL_FPoint{0, 0}});
  }
  SDL_Texture* texture = nullptr;
  // The texture needs one coordinate for each vertex; when the counts differ, the mesh is drawn in
  // its plain colour.
  if (!material.texture.Empty() && mesh.uv.size() == mesh.vertices.size()) {
    // The extents are already in pixels, hence the factor of 1.
    texture = pictures_.Get(material.texture.path, PixelCount(x1 - x0, 1), PixelCount(y1 - y0, 1)).texture;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      // Texture coordinates with v up, as the mesh gives them; SDL's v grows downwards.
      vertices[i].tex_coord = SDL_FPoint{mesh.uv[i].x, 1 - mesh.uv[i].y};
    }
  }
  // Only whole triangles whose indices name real vertices are drawn.
  std::vector<int> indices;
  indices.reserve(mesh.triangles.size());
  auto count = static_cast<int>(vertices.size());
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    // One bad index skips its own triangle and leaves the others, which prevents reads past the
    // vertex array.
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    indices.insert(indices.end(), {a, b, c});
  }
  canvas_.Triangles(texture, vertices, indices);
}

// ---- controls ----

void TreeRenderer::DrawSlider(const ui::Element& element, const ui::Slider& slider, const ui::Affine& m, ui::Rect rect,
                              float alpha) {
  // An image on the slider is its track and has been drawn by DrawImage before this runs; without
  // one, a rounded track is drawn here.
  const ui::Image* track = element.GetImage();
  bool rounded = track == nullptr || track->GetKind() == ui::Image::Kind::Sliced;
  float radius = track != nullptr && track->GetSprite().sliceBorder > 0 ? track->GetSprite().sliceBorder
                                                                        : std::min(rect.width, rect.height) / 2;
  if (track == nullptr) DrawRounded(m, rect, radius, ToSdl(LookOf(&ui::Palette::Look::track, options_.track), alpha));
  // A slider taller than it is wide fills from the bottom, others from the left.
  ui::Rect filled = LinearFill(rect, rect.height > rect.width, slider.Normalized());
  if (filled.width <= 0 || filled.height <= 0) return;
  SDL_Color color = ToSdl(LookOf(&ui::Palette::Look::accent, options_.accent), alpha);
  // The filled part follows the track's shape, so square corners do not stick out of a rounded
  // track.
  if (rounded) {
    DrawRounded(m, filled, radius, color);
  } else {
    canvas_.FillRect(m, filled, color);
  }
}

void TreeRenderer::DrawToggle(const ui::Element& element, const ui::Toggle& toggle, const ui::Affine& m, ui::Rect rect,
                              float alpha) {
  if (element.ChildCount() > 0) return;  // its children show the state
  float side = std::min(rect.width, rect.height);
  // The largest square centred in the rect: 100 by 40 gives a box of 40 that starts 30 from the
  // left.
  ui::Rect box{rect.x + (rect.width - side) / 2, rect.y + (rect.height - side) / 2, side, side};
  // An image on the element replaces the box, and DrawImage has already drawn it. On such an
  // element the check mark is added just when the side reaches the minimum.
  if (element.GetImage() == nullptr) {
    DrawRounded(m, box, side * 0.2f,
                ToSdl(toggle.IsOn() ? LookOf(&ui::Palette::Look::accent, options_.accent)
                                    : LookOf(&ui::Palette::Look::track, options_.track),
                      alpha));
  } else if (side < ToggleCheckMinSide) {
    return;  // a small marker (a page dot) is shown by its own colour
  }
  if (!toggle.IsOn()) return;
  // A check mark: a short and a long stroke, in white.
  auto at = [&](float fx, float fy) { return ui::Vec2{box.x + box.width * fx, box.y + box.height * fy}; };
  float thickness = side * 0.12f;
  SDL_Color white = ToSdl(ui::Color{1, 1, 1, 1}, alpha);
  // The points are fractions of the box with y up. The strokes overlap near the lowest point, so
  // that no gap shows at the bend.
  auto shortStroke = ThickSegment(at(0.24f, 0.52f), at(0.43f, 0.32f), thickness);
  auto longStroke = ThickSegment(at(0.40f, 0.32f), at(0.77f, 0.70f), thickness);
  canvas_.FillConvex(m, shortStroke, white);
  canvas_.FillConvex(m, longStroke, white);
}

// ---- text ----

void TreeRenderer::DrawLines(const std::vector<LaidLine>& lines, ui::Vec2 topLeft, float k, int pixelSize,
                             ui::Text::HAlign align, float boxWidth, const ui::Affine& m, SDL_Color color) {
  // Upright text is copied one texel a pixel at whole pixels, so its local units per font
  // pixel are the output's own along each axis.
  const bool upright = Canvas::AxisAligned(m);
  // The factor k comes from the y scale. If the x scale differs, using k here would put the runs
  // of a line too close together or too far apart for their real pixel widths.
  const float kx = upright ? ScaleX(m) : k;
  const float ky = upright ? ScaleY(m) : k;
  float lineHeight = static_cast<float>(texts_.LineSkip(pixelSize)) / ky;
  float top = topLeft.y;
  // The run's texture already holds the text colour, so white leaves it as it is and just the
  // opacity is applied.
  SDL_Color alphaOnly{255, 255, 255, color.a};
  for (const LaidLine& line : lines) {
    float lineWidth = line.width / kx;
    float left = topLeft.x;
    if (align == ui::Text::HAlign::Center) left += (boxWidth - lineWidth) / 2;
    if (align == ui::Text::HAlign::Right) left += boxWidth - lineWidth;
    for (const PlacedRun& run : line.runs) {
      const TextCache::RunTexture* texture = texts_.Run(run.text, run.bold, pixelSize, color);
      if (texture == nullptr) continue;
      DrawRun(*texture, {left + run.x / kx, top}, k, m, alphaOnly);
    }
    // Local y points up, so the next line has a smaller y.
    top -= lineHeight;
  }
}

void TreeRenderer::DrawRun(const TextCache::RunTexture& run, ui::Vec2 topLeft, float k, const ui::Affine& m,
                           SDL_Color tint) {
  if (Canvas::AxisAligned(m)) {
    ui::Vec2 p = m.Apply(topLeft);
    // The position is rounded once for the run and the pieces are placed at whole offsets from it.
    // Rounding each piece by itself could leave a gap or an overlap of a pixel between neighbours.
    int x = Canvas::NearestPixel(p.x);
    int y = Canvas::NearestPixel(p.y);
    for (const TextCache::RunTexture::Piece& piece : run.pieces) {
      SDL_FRect bounds{static_cast<float>(x + piece.x), static_cast<float>(y), static_cast<float>(piece.width),
                       static_cast<float>(run.height)};
      if (canvas_.Visible(bounds)) canvas_.TextureAt(x + piece.x, y, piece.texture.get(), tint);
    }
    return;
  }
  // Turned text is drawn as quads in local units. A rect starts at its lower edge, so the height
  // is subtracted from the top.
  float h = static_cast<float>(run.height) / k;
  for (const TextCache::RunTexture::Piece& piece : run.pieces) {
    ui::Rect quad{topLeft.x + static_cast<float>(piece.x) / k, topLeft.y - h, static_cast<float>(piece.width) / k, h};
    if (canvas_.Visible(Canvas::Bounds(m, quad))) canvas_.TexturedRect(m, quad, piece.texture.get(), UvRect{}, tint);
  }
}

void TreeRenderer::DrawText(const ui::Text& text, const ui::Affine& m, ui::Rect rect, float alpha) {
  SDL_Color color = ToSdl(text.GetColor(), alpha);
  if (color.a == 0) return;
  FittedText fit = FitText(text, rect, ScaleY(m));
  if (fit.pixelSize == 0) return;
  // The block as drawn: upright text keeps the font's pixels along both axes (see DrawLines).
  const bool upright = Canvas::AxisAligned(m);
  float block = upright ? fit.blockHeight * fit.k / ScaleY(m) : fit.blockHeight;
  float widest = upright ? fit.widest * fit.k / ScaleX(m) : fit.widest;
  float top = rect.yMax();
  // In a box from 0 to 100 a block of 40 gets its top at 70 and ends at 30, with equal room above
  // and below.
  if (text.GetVAlign() == ui::Text::VAlign::Middle) top = rect.y + (rect.height + block) / 2;
  if (text.GetVAlign() == ui::Text::VAlign::Bottom) top = rect.y + block;
  // A line wider than its box (a long word, a run with no room) is cut at the box's sides
  // rather than drawn over what stands beside it.
  const bool cut = widest > rect.width + FitSlack;
  if (cut) {
    // The height of one line, with the count held to at least one so that an empty layout does not
    // divide by zero.
    float line = block / static_cast<float>(std::max<std::size_t>(fit.lines->size(), 1));
    // The clip reaches one line beyond the box and the block at top and bottom, so overhanging
    // glyphs stay whole and the text is cut at the sides alone.
    ui::Rect sides{rect.x, std::min(rect.y, top - block) - line, rect.width, std::max(rect.height, block) + 2 * line};
    if (!canvas_.PushClip(Canvas::Bounds(m, sides))) return;
  }
  DrawLines(*fit.lines, {rect.x, top}, fit.k, fit.pixelSize, text.GetHAlign(), rect.width, m, color);
  if (cut) canvas_.PopClip();
}

// Lays the text out at one size and converts the result to local units. The lines belong to the
// text cache, so the pointer should be used before further layouts can push that entry out.
TreeRenderer::FittedText TreeRenderer::LayOutAt(const ui::Text& text, ui::Rect rect, int pixelSize, float k) {
  FittedText fit;
  fit.pixelSize = pixelSize;
  fit.k = k;
  // The wrap width is passed in font pixels: 120 units at k = 1.5 are 180. Zero turns wrapping
  // off.
  fit.lines = &texts_.Layout(text.GetText(), text.Bold(), pixelSize, text.Wrap() ? rect.width * k : 0);
  fit.blockHeight = static_cast<float>(texts_.LineSkip(pixelSize) * static_cast<int>(fit.lines->size())) / k;
  for (const LaidLine& line : *fit.lines) fit.widest = std::max(fit.widest, line.width / k);
  return fit;
}

TreeRenderer::FittedText TreeRenderer::FitText(const ui::Text& text, ui::Rect rect, float pixelsPerUnit) {
  if (text.GetText().empty() || text.FontSize() <= 0) return {};
  // The size the text asks for, before the user's text scale. Font size 20 at 1.5 pixels a unit
  // gives 30, and a text scale of 1.4 makes the scaled size 42.
  const int base = std::min(static_cast<int>(std::lround(text.FontSize() * pixelsPerUnit)), MaxPixelSize);
  // Text under two pixels is not drawn; callers recognise this by a pixel size of 0.
  if (base < 2) return {};
  // Pixels per local unit are the output's: the box is measured in the pixels it covers,
  // whatever size the text takes in it, since upright runs are copied one texel a pixel.
  const float k = pixelsPerUnit;
  const int scaled =
      std::min(static_cast<int>(std::lround(text.FontSize() * textScale_ * pixelsPerUnit)), MaxPixelSize);
  if (scaled < 2) return {};
  const auto held = [&](const FittedText& trial) {
    return trial.widest <= rect.width + FitSlack && trial.blockHeight <= rect.height + FitSlack;
  };
  const auto fits = [&](int pixelSize) { return held(LayOutAt(text, rect, pixelSize, k)); };
  // Built only for texts that need a search: most fit at the size they ask for.
  const auto box = [&] {
    // The sizes are rounded to whole pixels, so a tiny change of the box reuses the stored answer.
    // The text comes last, where its content cannot blur the fields before it.
    return std::to_string(std::lround(rect.width * k)) + ':' + std::to_string(std::lround(rect.height * k)) +
           (text.Bold() ? "b" : "r") + (text.Wrap() ? "w" : "n") + '|' + text.GetText();
  };
  int size = scaled;
  // Enlarged text may grow only as far as its box allows: with 30 and 42, a size from 30 to 42 is
  // chosen. Shrinking below that range is left to the second search.
  if (scaled > base) {
    size =
        LargestFitting("up:" + std::to_string(base) + ':' + std::to_string(scaled) + ':' + box(), base, scaled, fits);
  }
  FittedText fit = LayOutAt(text, rect, size, k);
  if (held(fit)) return fit;
  // A text its box does not hold at its size (a value on a narrow tile, a long caption) is
  // drawn smaller, down to MinShrink of it; what still does not fit is cut at the sides.
  const int least = std::max(2, static_cast<int>(std::ceil(static_cast<float>(size) * MinShrink)));
  // At two pixels there is nothing smaller to try.
  if (least >= size) return fit;
  size = LargestFittingDown("down:" + std::to_string(size) + ':' + box(), least, size, fits);
  // Laid out last, so the lines it points to are the cache's newest entry.
  return LayOutAt(text, rect, size, k);
}

// Finds the largest size that fits by halving the range, which assumes that whatever fits at one
// size also fits at smaller ones. From 10 to 20 with 13 as the true limit, it tries 15, 12, 13 and
// 14 and returns 13. The least size is returned untested when nothing larger fits.
int TreeRenderer::LargestFittingDown(std::string key, int least, int size, const std::function<bool(int)>& fits) {
  if (auto it = fittedSizes_.find(key); it != fittedSizes_.end()) return it->second;
  int chosen = size;
  if (!fits(size)) {
    // fits(high) does not hold; low is the answer when nothing fits.
    int low = least;
    int high = size;
    while (high - low > 1) {
      int middle = low + (high - low) / 2;
      (fits(middle) ? low : high) = middle;
    }
    chosen = low;
  }
  // One map serves the three kinds of search; the prefixes "up:", "down:" and "input:" keep their
  // keys apart.
  if (fittedSizes_.size() >= MaxFittedSizes) fittedSizes_.clear();
  fittedSizes_.emplace(std::move(key), chosen);
  return chosen;
}

// Tries the full scaled size first and halves the range only if that fails. With base 30, scaled
// 42 and a limit of 36, it tests 42, 36, 39 and 37 and returns 36. The result is never below base,
// even if base itself does not fit.
int TreeRenderer::LargestFitting(std::string key, int base, int scaled, const std::function<bool(int)>& fits) {
  if (auto it = fittedSizes_.find(key); it != fittedSizes_.end()) return it->second;
  int size = base;
  if (fits(scaled)) {
    size = scaled;
  } else {
    // fits(low) is taken to hold (base: the text's own size stays even when it does not),
    // fits(high) does not.
    int low = base;
    int high = scaled;
    while (high - low > 1) {
      int middle = low + (high - low) / 2;
      (fits(middle) ? low : high) = middle;
    }
    size = low;
  }
  if (fittedSizes_.size() >= MaxFittedSizes) fittedSizes_.clear();
  fittedSizes_.emplace(std::move(key), size);
  return size;
}

int TreeRenderer::InputPixelSize(const ui::TextInput& input, ui::Rect rect, float pixelsPerUnit, float& k) {
  // The factor k is handed back through the reference and is set before the early returns, so the
  // caller has it in every case.
  const int base = std::min(static_cast<int>(std::lround(input.FontSize() * pixelsPerUnit)), MaxPixelSize);
  k = pixelsPerUnit;
  if (base < 2) return 0;
  const int scaled =
      std::min(static_cast<int>(std::lround(input.FontSize() * textScale_ * pixelsPerUnit)), MaxPixelSize);
  // Without enlargement there is nothing to search for: the line keeps its size even in a low box.
  if (scaled <= base) return scaled < 2 ? 0 : scaled;
  // One line that scrolls sideways: only its height must fit.
  std::string key = "input:" + std::to_string(base) + ':' + std::to_string(scaled) + ':' +
                    std::to_string(std::lround(rect.height * k));
  const float unitsPerPixel = 1 / k;
  return LargestFitting(std::move(key), base, scaled, [&](int pixelSize) {
    return static_cast<float>(texts_.LineSkip(pixelSize)) * unitsPerPixel <= rect.height + FitSlack;
  });
}

TreeRenderer::TextExtent TreeRenderer::TextLayoutOf(const ui::Element& element, float textScale) {
  TextExtent extent;
  const ui::Text* text = element.GetText();
  if (text == nullptr) return extent;
  // FitText reads the scale from the member, so the requested one is put there for this call. It
  // has to be restored before the first return, or the next drawing would use the wrong size.
  const float previous = textScale_;
  textScale_ = textScale;
  const ui::Affine m = mapping_.LogicalToPixel() * element.LocalToWorld();
  const ui::Rect rect = element.LocalRect();
  FittedText fit = FitText(*text, rect, ScaleY(m));
  textScale_ = previous;
  extent.box = rect;
  // The box is reported even when the text has no drawable size; the other values then keep their
  // defaults.
  if (fit.pixelSize == 0) return extent;
  extent.basePixelSize = std::min(static_cast<int>(std::lround(text->FontSize() * ScaleY(m))), MaxPixelSize);
  extent.pixelSize = fit.pixelSize;
  extent.width = fit.widest;
  extent.height = fit.blockHeight;
  extent.lines = fit.lines->size();
  extent.wrapWidth = text->Wrap() ? rect.width * fit.k : 0;
  return extent;
}

void TreeRenderer::DrawTextInput(const ui::TextInput& input, const ui::Affine& m, ui::Rect rect, float alpha) {
  if (input.FontSize() <= 0) return;
  float k = 1;
  const int pixelSize = InputPixelSize(input, rect, ScaleY(m), k);
  if (pixelSize < 2) return;
  // The padding grows with the font, so a size of 20 leaves 6 units on each side.
  float padding = input.FontSize() * 0.3f;
  float inner = rect.width - 2 * padding;

  std::string shown = input.DisplayText();
  bool placeholder = shown.empty();
  if (placeholder) shown = input.Placeholder();
  ui::Color textColor = input.TextColor();
  SDL_Color color = ToSdl(placeholder ? input.PlaceholderColor() : textColor, alpha);

  // The text's own markup is not interpreted in an input: it is drawn as one plain run.
  // Upright, it keeps the font's pixels (see DrawLines).
  const bool upright = Canvas::AxisAligned(m);
  const float kx = upright ? ScaleX(m) : k;
  float width = texts_.Measure(shown, false, pixelSize) / kx;
  float lineHeight = static_cast<float>(texts_.LineSkip(pixelSize)) / (upright ? ScaleY(m) : k);
  float top = rect.y + (rect.height + lineHeight) / 2;
  // A long text keeps its end (where typing happens) in view.
  float left = rect.x + padding;
  // With 300 units of text and 200 of room, the start moves 100 to the left and the end lands at
  // the right padding. A placeholder is not moved, so its beginning stays readable.
  if (!placeholder && width > inner) left -= width - inner;

  if (!canvas_.PushClip(Canvas::Bounds(m, rect))) return;
  if (!shown.empty()) {
    if (const TextCache::RunTexture* run = texts_.Run(shown, false, pixelSize, color)) {
      DrawRun(*run, {left, top}, k, m, SDL_Color{255, 255, 255, color.a});
    }
  }
  if (input.Focused()) {
    // With a placeholder showing, the input is empty and the caret stands at the start; otherwise
    // it follows the last character.
    float caretX = placeholder ? rect.x + padding : left + width;
    // At least two output pixels wide at whatever scale. The lower limit on the scale prevents a
    // division by zero for a collapsed element.
    float caretWidth = std::max(2.0f / std::max(ScaleX(m), 1e-3f), input.FontSize() * 0.06f);
    float caretHeight = lineHeight * 0.9f;
    ui::Rect caret{caretX + 1, rect.y + (rect.height - caretHeight) / 2, caretWidth, caretHeight};
    canvas_.FillRect(m, caret, ToSdl(textColor, alpha));
  }
  canvas_.PopClip();
}

// ---- focus ring ----

bool TreeRenderer::FocusRingBounds(const ui::Element& root, SDL_FRect& inner, SDL_FRect& outer) const {
  const ui::InputDispatcher& input = root.GetRuntime().Input();
  const ui::Element* control = input.FocusedControl();
  if (!input.FocusVisible() || control == nullptr || !ui::IsShown(*control)) return false;
  // The focused control may lie outside the tree being drawn, and then this tree shows no ring.
  if (control != &root && !root.IsAncestorOf(*control)) return false;
  SDL_FRect b = Canvas::Bounds(mapping_.LogicalToPixel(), control->WorldBounds());
  if (b.w <= 0 || b.h <= 0) return false;
  const float innerBand = std::max(FocusRingInnerMinPixels, std::round(FocusRingInnerUnits * mapping_.scale));
  const float outerBand = std::max(FocusRingOuterMinPixels, std::round(FocusRingOuterUnits * mapping_.scale));
  auto grow = [](SDL_FRect r, float by) { return SDL_FRect{r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; };
  // Both edges are rounded and the size is taken from them: x 10.4 with width 20.4 becomes 10 to
  // 31, a width of 21. Rounding the width alone would give 20 and miss the right edge by a pixel.
  b = SDL_FRect{std::round(b.x), std::round(b.y), std::round(b.x + b.w) - std::round(b.x),
                std::round(b.y + b.h) - std::round(b.y)};
  // At a scale of 1.5 the inner band is 5 pixels (4.5 rounded up) and the outer one 9, so the ring
  // reaches 14 pixels beyond the control.
  inner = grow(b, innerBand);
  outer = grow(inner, outerBand);
  return true;
}

void TreeRenderer::DrawFocusRing(const ui::Element& root) {
  SDL_FRect inner;
  SDL_FRect outer;
  if (!FocusRingBounds(root, inner, outer)) return;
  // A frame of four bars between two rectangles, in output pixels.
  auto frame = [this](SDL_FRect out, SDL_FRect in, SDL_Color color) {
    const ui::Affine pixels;
    // The top and bottom bars take the full width and the side bars fit between them, so a
    // translucent colour is not blended twice in the corners.
    canvas_.FillRect(pixels, ui::Rect{out.x, out.y, out.w, in.y - out.y}, color);
    canvas_.FillRect(pixels, ui::Rect{out.x, in.y + in.h, out.w, out.y + out.h - in.y - in.h}, color);
    canvas_.FillRect(pixels, ui::Rect{out.x, in.y, in.x - out.x, in.h}, color);
    canvas_.FillRect(pixels, ui::Rect{in.x + in.w, in.y, out.x + out.w - in.x - in.w, in.h}, color);
  };
  // Gets the control's rounded rect back by undoing the growth made in FocusRingBounds. The
  // formula must stay the same in both places, or the inner band would leave a gap or cover the
  // control's edge.
  const float innerBandPixels = std::max(FocusRingInnerMinPixels, std::round(FocusRingInnerUnits * mapping_.scale));
  const SDL_FRect control{inner.x + innerBandPixels, inner.y + innerBandPixels, inner.w - 2 * innerBandPixels,
                          inner.h - 2 * innerBandPixels};
  frame(inner, control, ToSdl(LookOf(&ui::Palette::Look::focusRingInner, options_.focusRingInner), 1));
  frame(outer, inner, ToSdl(LookOf(&ui::Palette::Look::focusRing, options_.focusRing), 1));
}

}  // namespace vornik::render
