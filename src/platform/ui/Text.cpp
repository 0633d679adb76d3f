#include "platform/ui/Text.h"

namespace vornik::ui {

void Text::SetText(std::string text) {
  if (text_ != text) {
    text_ = std::move(text);
    Touch();
  }
}

void Text::SetFontSize(float size) {
  if (fontSize_ != size) {
    fontSize_ = size;
    Touch();
  }
}

void Text::SetColor(Color color) {
  if (!(color_ == color)) {
    color_ = color;
    Touch();
  }
}

void Text::SetBold(bool bold) {
  if (bold_ != bold) {
    bold_ = bold;
    Touch();
  }
}

void Text::SetAlignment(HAlign h, VAlign v) {
  if (hAlign_ != h || vAlign_ != v) {
    hAlign_ = h;
    vAlign_ = v;
    Touch();
  }
}

void Text::SetWrap(bool wrap) {
  if (wrap_ != wrap) {
    wrap_ = wrap;
    Touch();
  }
}

}  // namespace vornik::ui
