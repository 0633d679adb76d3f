#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/ui/Geometry.h"

namespace vornik::render {

// What one element drew in a frame, for the damage tracking of TreeRenderer.
struct Drawn {
  std::uint64_t version = 0;
  ui::Affine m;  // its local units → output pixels
  float alpha = 0;
  SDL_Rect clip{};
  SDL_Rect area{};             // the pixels it covers, inside the clip
  std::uint64_t scroller = 0;  // the scroll view whose rect gave the clip (0: none)
  SDL_Rect fill{};             // the pixels of clip it fills in one colour (a plain rect), else empty
  bool opaque = false;         // and whether that colour hides what lies below
  std::uint32_t order = 0;     // drawn after the elements of lower order
};
// By element serial.
using DrawnRecords = std::unordered_map<std::uint64_t, Drawn>;

// A scroll view as drawn in a frame: the clip its content is drawn in and the content's
// local units → output pixels.
struct Scrolled {
  SDL_Rect clip{};
  ui::Affine content;
};
using ScrolledRecords = std::unordered_map<std::uint64_t, Scrolled>;

// A scroll view whose content moved by whole pixel rows since the last frame and nothing
// else: the pixels of its clip (inside the screen: `copied`) are moved by dy rows instead
// of drawn again.
struct ScrollShift {
  std::uint64_t scroller = 0;
  SDL_Rect clip{};
  SDL_Rect copied{};
  int dy = 0;  // rows down (negative: up)

  // The rows of `copied` that receive moved pixels, and the strip that comes into view.
  SDL_Rect Target() const;
  SDL_Rect Uncovered() const;
  // The parts of Target that are worth moving: without the rows that damage across the
  // whole clip draws again anyway. In the order they can be moved in one after the other
  // without overwriting rows still to be moved (the lowest first when moving down).
  std::vector<SDL_Rect> MovedParts(std::span<const SDL_Rect> damage) const;
};

// The scroll views, drawn in both frames with the same clip, whose content's transform
// differs by a whole number of pixel rows and nothing else. Overlapping clips are not
// both moved: of two, the one made first (the lower serial, an outer one) is.
std::vector<ScrollShift> FindShifts(const ScrolledRecords& before, const ScrolledRecords& now, SDL_Rect screen);

// The rectangles to draw again after the shifts' pixels have been moved: every element
// that appeared, went or changed damages its old and its new area. Inside a moved clip
// an element's last pixels now lie dy rows away; there an element damages its new area
// and the moved place of its old one, unless it moved with the content by exactly the
// shift (its pixels are the copy's). An unchanged plain rect of one colour is the same
// wherever it overlaps its moved place: it damages only the rows where one of the two
// lies without the other (nothing when it fills the clip). The strip that comes into view
// is damage too. Every
// pixel of a moved clip outside the damage therefore shows what it showed dy rows away,
// drawn by the same elements in the same way: the pixels of a full redraw. What lies below
// an unchanged opaque rect of one colour over the whole clip is not seen in it, there or
// dy rows away, and damages nothing inside it.
void FindDamage(const DrawnRecords& before, const DrawnRecords& now, std::span<const ScrollShift> shifts,
                std::vector<SDL_Rect>& damage);

// Adds a damaged rectangle, merging it with every one it overlaps or touches, so the
// list stays short and no pixel is drawn twice in a frame.
void AddDamage(std::vector<SDL_Rect>& damage, SDL_Rect r);
// Many scattered rectangles cost a walk of the tree each: past `most`, the two whose
// union wastes the fewest pixels are joined until the list is short again.
void ShortenDamage(std::vector<SDL_Rect>& damage, std::size_t most);

}  // namespace vornik::render
