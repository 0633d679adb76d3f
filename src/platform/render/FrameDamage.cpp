/*
 * Compares what was drawn in two frames and works out the pixel rectangles to draw again.
 * FindShifts comes first and picks the scroll views whose pixels can be moved; FindDamage takes
 * those shifts together with both sets of records, and MovedParts then uses the damage to leave
 * out rows that will be redrawn anyway. FindDamage sends its rectangles through AddDamage, which
 * merges those that meet. Nothing is kept between calls: the caller owns the records, the shifts
 * and the damage list.
 */
#include "platform/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/render/Canvas.h"

namespace vornik::render {
namespace {

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// The bounding box of both, so it may take in pixels that lie in neither.
SDL_Rect UnionRects(const SDL_Rect& a, const SDL_Rect& b) {
  int x0 = std::min(a.x, b.x);
  int y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.w, b.x + b.w);
  int y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

long long Area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return !Empty(outer) && outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
         outer.y + outer.h >= inner.y + inner.h;
}

// Compared exactly: a difference of one rounding step counts as a change, which costs a redraw but
// never leaves old pixels standing.
bool SameAffine(const ui::Affine& p, const ui::Affine& q) {
  return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}

// The same transform but for a vertical move, and the move in pixels (exact: the
// difference of two floats is exact in double).
bool MovedVertically(const ui::Affine& p, const ui::Affine& q, double& dy) {
  if (p.a != q.a || p.b != q.b || p.c != q.c || p.d != q.d || p.tx != q.tx) return false;
  dy = static_cast<double>(q.ty) - static_cast<double>(p.ty);
  return true;
}

// The order is not compared, so an element whose place in the order moved because others came or
// went still counts as unchanged.
bool SameDrawing(const Drawn& was, const Drawn& now) {
  return was.version == now.version && was.alpha == now.alpha && SameAffine(was.m, now.m) &&
         SameRect(was.clip, now.clip) && SameRect(was.area, now.area);
}

// Whether the element's pixels are its last frame's moved by the shift: drawn alike, in the
// shifted clip, by the same transform dy rows further.
bool MovedWith(const Drawn& was, const Drawn& now, const ScrollShift& shift) {
  double dy = 0;
  // The scroller is checked in both frames, so an element that has just entered or left the scroll
  // view is not taken for moved content.
  return was.scroller == shift.scroller && now.scroller == shift.scroller && was.version == now.version &&
         was.alpha == now.alpha && SameRect(was.clip, shift.clip) && SameRect(now.clip, shift.clip) &&
         MovedVertically(was.m, now.m, dy) && dy == shift.dy;
}

SDL_Rect MovedBy(SDL_Rect r, int dy) { return {r.x, r.y + dy, r.w, r.h}; }

// A moved clip with, in each frame, the order of the last unchanged opaque rect of one
// colour over all of it: what is drawn before it is not seen in the clip.
struct ShiftCover {
  // A reference into the caller's shifts, which must outlive the covers.
  const ScrollShift& shift;
  // Below every real order (they start at 0), so without a cover no element counts as hidden. The
  // signed 64 bits hold both -1 and any 32-bit order.
  std::int64_t coverBefore = -1;
  std::int64_t coverNow = -1;
};

// Inside a moved clip: where the element's old pixels went and its new ones.
void DamageInside(const ShiftCover& c, const Drawn* was, const Drawn* now, std::vector<SDL_Rect>& damage) {
  const ScrollShift& shift = c.shift;
  if (was != nullptr && was->order > c.coverBefore) {
    // Clipped before the move because only pixels inside copied were carried along, and after it
    // because those pushed past the edge are gone. With copied rows 100 to 300 and dy -30, an old
    // area in rows 110 to 150 lands on 80 to 120 and damages 100 to 120.
    AddDamage(damage, Canvas::Intersect(MovedBy(Canvas::Intersect(was->area, shift.copied), shift.dy), shift.copied));
  }
  if (now != nullptr && now->order > c.coverNow) AddDamage(damage, Canvas::Intersect(now->area, shift.copied));
}

// Inside a moved clip, an unchanged plain rect of one colour: the same wherever it and its
// moved place overlap, so only the rows where one of them lies without the other.
void DamageEdges(const ShiftCover& c, const Drawn& drawn, std::vector<SDL_Rect>& damage) {
  const ScrollShift& shift = c.shift;
  // Strictly lower, so the cover itself goes on; filling the whole clip, it damages no more than
  // the strip that comes into view.
  if (drawn.order < c.coverNow) return;  // the cover hides it in both frames (it is unchanged)
  const SDL_Rect fill = Canvas::Intersect(drawn.fill, shift.copied);
  if (Empty(fill)) return;
  const SDL_Rect moved = MovedBy(fill, shift.dy);
  const int top = std::min(fill.y, moved.y);
  const int bottom = std::max(fill.y + fill.h, moved.y + moved.h);
  const int overlapTop = std::max(fill.y, moved.y);
  const int overlapBottom = std::min(fill.y + fill.h, moved.y + moved.h);
  // The shift is at least as long as the fill is high: rows 40 to 50 moved by 20 land on 60 to 70,
  // so both places are damaged whole.
  if (overlapTop >= overlapBottom) {
    AddDamage(damage, fill);
    AddDamage(damage, Canvas::Intersect(moved, shift.copied));
    return;
  }
  // Rows 40 to 100 moved by 20 land on 60 to 120: 40 to 60 lack the fill after the copy, and 100
  // to 120 show it where it does not belong.
  AddDamage(damage, Canvas::Intersect(SDL_Rect{fill.x, top, fill.w, overlapTop - top}, shift.copied));
  AddDamage(damage, Canvas::Intersect(SDL_Rect{fill.x, overlapBottom, fill.w, bottom - overlapBottom}, shift.copied));
}

std::vector<ShiftCover> Covers(const DrawnRecords& before, const DrawnRecords& now,
                               std::span<const ScrollShift> shifts) {
  std::vector<ShiftCover> covers;
  for (const ScrollShift& shift : shifts) covers.push_back({shift});
  for (const auto& [serial, drawn] : now) {
    if (!drawn.opaque || Empty(drawn.fill)) continue;
    auto it = before.find(serial);
    // A cover must hide what is below it in both frames, so a rect that is new or changed does not
    // qualify.
    if (it == before.end() || !SameDrawing(it->second, drawn)) continue;
    for (ShiftCover& c : covers) {
      if (!Contains(drawn.fill, c.shift.copied)) continue;
      // Taking the highest order makes the result independent of the map's iteration order.
      c.coverBefore = std::max<std::int64_t>(c.coverBefore, it->second.order);
      c.coverNow = std::max<std::int64_t>(c.coverNow, drawn.order);
    }
  }
  return covers;
}

}  // namespace

// Sweeps down the target and keeps the gaps between full-width damage. With copied rows 0 to 100
// and dy 30 the target is 30 to 100; damage over rows 40 to 50 leaves the parts 30 to 40 and 50 to
// 100.
std::vector<SDL_Rect> ScrollShift::MovedParts(std::span<const SDL_Rect> damage) const {
  // Rows of the target that damage across its whole width draws, as [first, end) pairs.
  std::vector<std::pair<int, int>> drawn;
  const SDL_Rect target = Target();
  for (const SDL_Rect& d : damage) {
    // Damage over part of the width saves nothing, as the rest of those rows still has to be
    // moved.
    if (d.x <= target.x && d.x + d.w >= target.x + target.w) drawn.emplace_back(d.y, d.y + d.h);
  }
  std::sort(drawn.begin(), drawn.end());
  std::vector<SDL_Rect> parts;
  int y = target.y;
  const int end = target.y + target.h;
  for (const auto& [first, last] : drawn) {
    if (first > y) parts.push_back({target.x, y, target.w, std::min(first, end) - y});
    // Never steps back, so a short span inside a longer one, or one that ends above the target,
    // changes nothing.
    y = std::max(y, last);
    if (y >= end) break;
  }
  if (y < end) parts.push_back({target.x, y, target.w, end - y});
  std::erase_if(parts, Empty);
  // In the example above the lower part reads rows 20 to 70; moving the upper part first would
  // overwrite 30 to 40 before they are read.
  if (dy > 0) std::reverse(parts.begin(), parts.end());
  return parts;
}

SDL_Rect ScrollShift::Target() const { return Canvas::Intersect(copied, MovedBy(copied, dy)); }

// Together with Target this makes up copied: for rows 0 to 100, dy 30 uncovers 0 to 30 and dy -30
// uncovers 70 to 100.
SDL_Rect ScrollShift::Uncovered() const {
  const int rows = std::min(std::abs(dy), copied.h);
  if (dy > 0) return {copied.x, copied.y, copied.w, rows};
  return {copied.x, copied.y + copied.h - rows, copied.w, rows};
}

std::vector<ScrollShift> FindShifts(const ScrolledRecords& before, const ScrolledRecords& now, SDL_Rect screen) {
  std::vector<ScrollShift> found;
  for (const auto& [serial, scrolled] : now) {
    auto it = before.find(serial);
    if (it == before.end() || !SameRect(it->second.clip, scrolled.clip)) continue;
    double dy = 0;
    if (!MovedVertically(it->second.content, scrolled.content, dy)) continue;
    const SDL_Rect copied = Canvas::Intersect(scrolled.clip, screen);
    // Only the difference has to be whole: content going from 12.5 to 42.5 moves by 30. A shift as
    // long as the clip or longer leaves no row to reuse.
    if (dy == 0 || dy != std::floor(dy) || std::abs(dy) >= copied.h) continue;
    found.push_back({serial, scrolled.clip, copied, static_cast<int>(dy)});
  }
  // The map has no fixed order; sorting lets the lower serial win in the greedy choice below.
  std::sort(found.begin(), found.end(),
            [](const ScrollShift& a, const ScrollShift& b) { return a.scroller < b.scroller; });
  std::vector<ScrollShift> shifts;
  for (const ScrollShift& shift : found) {
    const bool overlaps = std::any_of(shifts.begin(), shifts.end(), [&shift](const ScrollShift& s) {
      return !Empty(Canvas::Intersect(s.copied, shift.copied));
    });
    if (!overlaps) shifts.push_back(shift);
  }
  return shifts;
}

void FindDamage(const DrawnRecords& before, const DrawnRecords& now, std::span<const ScrollShift> shifts,
                std::vector<SDL_Rect>& damage) {
  const std::vector<ShiftCover> covers = Covers(before, now, shifts);
  for (const auto& [serial, drawn] : now) {
    auto it = before.find(serial);
    const Drawn* was = it == before.end() ? nullptr : &it->second;
    const bool same = was != nullptr && SameDrawing(*was, drawn);
    bool movedByCopy = false;
    for (const ShiftCover& c : covers) {
      if (was != nullptr && MovedWith(*was, drawn, c.shift)) {
        movedByCopy = true;
      } else if (same && !Empty(drawn.fill)) {
        DamageEdges(c, drawn, damage);
      } else {
        // This also takes unchanged elements drawn over the scrolled content: the copy carried
        // their image away, so both that image and their own place need drawing.
        DamageInside(c, was, &drawn, damage);
      }
    }
    // Outside the moved clips these elements look as before; what they need inside has been added
    // above.
    if (same || movedByCopy) continue;
    if (was != nullptr) AddDamage(damage, was->area);
    AddDamage(damage, drawn.area);
  }
  for (const auto& [serial, was] : before) {
    if (now.find(serial) != now.end()) continue;
    AddDamage(damage, was.area);
    // The copy also carried along the pixels of an element that is now gone.
    for (const ShiftCover& c : covers) DamageInside(c, &was, nullptr, damage);
  }
  for (const ScrollShift& shift : shifts) AddDamage(damage, shift.Uncovered());
}

void AddDamage(std::vector<SDL_Rect>& damage, SDL_Rect r) {
  if (Empty(r)) return;
  bool merged = true;
  // A grown rectangle can reach others it missed before, so the scan restarts after each merge;
  // every merge removes an entry, so it ends.
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < damage.size(); ++i) {
      const SDL_Rect& d = damage[i];
      // Shared edges count: columns 0 to 10 and 10 to 20 become one.
      bool touch = r.x <= d.x + d.w && d.x <= r.x + r.w && r.y <= d.y + d.h && d.y <= r.y + r.h;
      if (touch) {
        r = UnionRects(r, d);
        damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(i));
        merged = true;
        break;
      }
    }
  }
  damage.push_back(r);
}

void ShortenDamage(std::vector<SDL_Rect>& damage, std::size_t most) {
  while (damage.size() > most) {
    std::size_t bestI = 0;
    std::size_t bestJ = 1;
    long long bestWaste = -1;
    for (std::size_t i = 0; i < damage.size(); ++i) {
      for (std::size_t j = i + 1; j < damage.size(); ++j) {
        // Two 10 by 10 rectangles side by side with a gap of 5 have a union of 250 pixels and
        // waste 50.
        long long waste = Area(UnionRects(damage[i], damage[j])) - Area(damage[i]) - Area(damage[j]);
        if (bestWaste < 0 || waste < bestWaste) {
          bestWaste = waste;
          bestI = i;
          bestJ = j;
        }
      }
    }
    SDL_Rect joined = UnionRects(damage[bestI], damage[bestJ]);
    // bestJ is the larger index, so erasing it first keeps bestI valid.
    damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(bestJ));
    damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(bestI));
    // The union may now meet other entries, so it is merged in and not just appended.
    AddDamage(damage, joined);
  }
}

}  // namespace vornik::render
