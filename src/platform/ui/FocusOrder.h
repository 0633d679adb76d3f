#pragma once

#include <vector>

namespace vornik::ui {

class Element;
class InputDispatcher;

// Which controls the keyboard focus reaches now, and in which order. A control is a
// button, toggle or text input:
//
//   control                                                  | in the order
//   ---------------------------------------------------------|--------------------------
//   inactive, below an inactive element, faded to alpha 0     | no
//   not interactable                                         | no
//   a tap reaches it at none of five points (its centre and   | no: off the screen (another
//   the middles of its quarters) that lie on the screen       | page of the strip, a closed
//                                                            | panel), covered by a panel,
//                                                            | outside a scroll view's viewport
//   otherwise                                                | yes
//
// Reading order: rows from the top of the screen down, each row from left to right. A
// control joins the row of the first control above it when its top edge lies above that
// control's vertical middle; the rows' first controls are taken by their top edge.
std::vector<Element*> ReachableControls(const InputDispatcher& input, const Element& root);
void SortReadingOrder(std::vector<Element*>& controls);

}  // namespace vornik::ui
