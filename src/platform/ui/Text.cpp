/*
 * Each setter hands its field and the new value to Change instead of assigning directly;
 * SetAlignment does so separately for each axis.
 */
#include "platform/ui/Text.h"

namespace vornik::ui {

void Text::SetText(std::string text) { Change(text_, text); }
void Text::SetFontSize(float size) { Change(fontSize_, size); }
void Text::SetColor(Color color) { Change(color_, color); }
void Text::SetBold(bool bold) { Change(bold_, bold); }
void Text::SetWrap(bool wrap) { Change(wrap_, wrap); }

void Text::SetAlignment(HAlign h, VAlign v) {
  Change(hAlign_, h);
  Change(vAlign_, v);
}

}  // namespace vornik::ui
