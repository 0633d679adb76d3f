#pragma once

#include <string>

#include "platform/ui/Facet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HandlerList.h"

namespace vornik::ui {

// A one-line text entry. Every change of its text raises OnValueChanged, whether the
// user typed it or the program set it; setting the same text again raises nothing.
// The text is always well-formed UTF-8 within the limits:
//
//   path      | a byte that starts no sequence | past a limit
//   ----------|--------------------------------|------------------------------------
//   Type      | dropped (a keyboard never      | not taken, OnLimitReached raised
//             | means it)                      |
//   SetText   | replaced by U+FFFD             | cut after the last whole character
//             |                                | that fits, OnLimitReached raised
class TextInput : public Facet {
 public:
  enum class ContentType { Standard, Password };

  using Facet::Facet;

  const std::string& GetText() const { return text_; }
  void SetText(std::string_view text);
  // The text as it is drawn: one bullet per character for a password.
  std::string DisplayText() const;
  const std::string& Placeholder() const { return placeholder_; }
  void SetPlaceholder(std::string text);
  ContentType GetContentType() const { return contentType_; }
  void SetContentType(ContentType type);
  int CharacterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit) { characterLimit_ = limit; }
  // The most UTF-8 bytes typing may make the text (0: no byte limit); a character that
  // would cross it is not taken, so the text never ends in a cut sequence.
  int ByteLimit() const { return byteLimit_; }
  void SetByteLimit(int limit) { byteLimit_ = limit; }
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  Color TextColor() const { return textColor_; }
  void SetTextColor(Color color);
  // The placeholder's colour: the one set, else the text colour at 45 % alpha.
  Color PlaceholderColor() const;
  void SetPlaceholderColor(Color color);
  bool Focused() const { return focused_; }

  // Editing as the keyboard does it: appends text within the limit, removes the last
  // character (a whole UTF-8 sequence).
  void Type(std::string_view utf8);
  void Backspace();
  void Submit() { OnSubmit.Raise(text_); }

  HandlerList<const std::string&> OnValueChanged;
  HandlerList<const std::string&> OnSubmit;
  // Raised when a limit kept some of what was typed or set out of the text.
  HandlerList<> OnLimitReached;

 private:
  friend class InputDispatcher;
  void SetFocused(bool focused);
  void Replace(std::string text);
  // Whether a character of `characterBytes` bytes may follow `text`, which holds `count`
  // characters, within both limits.
  bool Fits(const std::string& text, std::size_t count, std::size_t characterBytes) const;

  std::string text_;
  std::string placeholder_;
  ContentType contentType_ = ContentType::Standard;
  int characterLimit_ = 256;
  int byteLimit_ = 0;
  bool interactable_ = true;
  bool focused_ = false;
  float fontSize_ = 44;
  Color textColor_{0.1f, 0.1f, 0.12f, 1};
  Color placeholderColor_{};
  bool placeholderColorSet_ = false;
};

}  // namespace vornik::ui
