/*
 * Keeps an input field's text as UTF-8 and grows or cuts it by whole code points, so neither a
 * limit nor a deletion splits one. Setting, typing and deleting each build a complete new string
 * and pass it to Replace, which stores it and raises OnValueChanged on a change. Setting and
 * typing ask Fits before each code point and raise OnLimitReached only after Replace has run.
 */
#include "platform/ui/TextInput.h"

#include "common/Utf8.h"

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

void TextInput::Replace(std::string text) {
  if (Change(text_, text)) OnValueChanged.Raise(text_);
}

// A limit of zero or less means no limit. With a byte limit of 4, "ab" still takes a two-byte
// character (2 + 2 = 4), then refuses one more byte.
bool TextInput::Fits(const std::string& text, std::size_t count, std::size_t characterBytes) const {
  if (characterLimit_ > 0 && count >= static_cast<std::size_t>(characterLimit_)) return false;
  return byteLimit_ <= 0 || text.size() + characterBytes <= static_cast<std::size_t>(byteLimit_);
}

void TextInput::SetText(std::string_view text) {
  const std::string valid = utf8::Valid(text);
  std::string kept;
  std::size_t count = 0;
  std::string_view rest = valid;
  while (!rest.empty()) {
    const std::size_t length = utf8::SequenceLength(rest);
    if (!Fits(kept, count, length)) break;
    kept.append(rest.substr(0, length));
    ++count;
    rest.remove_prefix(length);
  }
  Replace(std::move(kept));
  if (!rest.empty()) OnLimitReached.Raise();
}

std::string TextInput::DisplayText() const {
  if (contentType_ != ContentType::Password) return text_;
  std::string masked;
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
  // Until a colour is set, the placeholder follows the text colour: alpha 1 gives 0.45.
  if (placeholderColorSet_) return placeholderColor_;
  constexpr float fadedAlpha = 0.45f;
  return {textColor_.r, textColor_.g, textColor_.b, textColor_.a * fadedAlpha};
}
void TextInput::SetFocused(bool focused) { Change(focused_, focused); }

void TextInput::Type(std::string_view typed) {
  std::string next = text_;
  std::size_t count = CodePoints(next);
  bool refused = false;
  while (!typed.empty()) {
    const std::size_t length = utf8::SequenceLength(typed);
    const auto lead = static_cast<unsigned char>(typed[0]);
    // A byte that starts no sequence is dropped singly, so the loop still advances.
    if (length == 0 || lead < 0x20 || lead == 0x7F) {  // no sequence, or a control character
      typed.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    if (!Fits(next, count, length)) {
      // What fitted so far is kept; the remaining input is dropped, even shorter characters that
      // would fit.
      refused = true;
      break;
    }
    next.append(typed.substr(0, length));
    ++count;
    typed.remove_prefix(length);
  }
  Replace(std::move(next));
  if (refused) OnLimitReached.Raise();
}

void TextInput::Backspace() {
  if (text_.empty()) return;
  // Steps back over continuation bytes to the lead byte: for 61 C3 A9, end goes from 2 to 1 and
  // only 61 stays.
  std::size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  Replace(text_.substr(0, end));
}

}  // namespace vornik::ui
