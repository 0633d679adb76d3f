/*
 * Edits a UTF-8 text by whole code points, so typing and deleting do not split a character. Type
 * and Backspace build the new text and pass it to SetText, which raises OnValueChanged on a
 * change. The character and byte limits are applied in Type, not in SetText.
 */
#include "platform/ui/TextInput.h"

namespace vornik::ui {
namespace {

// Number of code points of a UTF-8 text (continuation bytes are not counted).
std::size_t CodePoints(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    n += (c & 0xC0) != 0x80 ? 1 : 0;
  }
  return n;
}

}  // namespace

void TextInput::SetText(std::string text) {
  if (Change(text_, text)) OnValueChanged.Raise(text_);
}

std::string TextInput::DisplayText() const {
  if (contentType_ != ContentType::Password) return text_;
  std::string masked;
  // One bullet per code point, not per byte: a two-byte letter shows as one.
  for (std::size_t i = 0, n = CodePoints(text_); i < n; ++i) masked += "\xE2\x80\xA2";  // bullet
  return masked;
}

void TextInput::SetPlaceholder(std::string text) { Change(placeholder_, text); }
void TextInput::SetContentType(ContentType type) { Change(contentType_, type); }
void TextInput::SetInteractable(bool interactable) { Change(interactable_, interactable); }
void TextInput::SetFontSize(float size) { Change(fontSize_, size); }
void TextInput::SetTextColor(Color color) { Change(textColor_, color); }
void TextInput::SetPlaceholderColor(Color color) {
  placeholderColorSet_ = true;
  Change(placeholderColor_, color);
}
Color TextInput::PlaceholderColor() const {
  // Until a colour is set, the placeholder follows the text colour at 0.45 of its alpha.
  if (placeholderColorSet_) return placeholderColor_;
  constexpr float FadedAlpha = 0.45f;
  return {textColor_.r, textColor_.g, textColor_.b, textColor_.a * FadedAlpha};
}
void TextInput::SetFocused(bool focused) { Change(focused_, focused); }

void TextInput::Type(std::string_view utf8) {
  std::string next = text_;
  std::size_t count = CodePoints(next);
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t len = 1;
    auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    if (i + len > utf8.size()) break;  // a cut sequence is dropped
    if (lead < 0x20 || lead == 0x7F) {  // control characters are not text
      i += len;
      continue;
    }
    if (characterLimit_ > 0 && count >= static_cast<std::size_t>(characterLimit_)) break;
    // Typing stops at the first character that does not fit; what was accepted before it is kept.
    // With a limit of 4 bytes and 3 used, a two-byte letter ends the input.
    if (byteLimit_ > 0 && next.size() + len > static_cast<std::size_t>(byteLimit_)) break;
    next.append(utf8.substr(i, len));
    ++count;
    i += len;
  }
  SetText(std::move(next));
}

void TextInput::Backspace() {
  if (text_.empty()) return;
  // Steps back over continuation bytes to the lead byte: for 61 C3 A9, end goes from 2 to 1 and 61
  // remains.
  std::size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  SetText(text_.substr(0, end));
}

}  // namespace vornik::ui
