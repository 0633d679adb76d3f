#pragma once

#include <functional>
#include <string>

#include "platform/ui/Component.h"

namespace vornik::ui {
class Button;
class Element;
class PartFinder;
class Text;
}  // namespace vornik::ui

namespace vornik::pages {

// What a page's view tells about its layout at the backend, on the elements the dashboard
// template builds (screens/parts/PageNoticeParts.h):
//
//   element                        | shown
//   -------------------------------|--------------------------------------------------------
//   pageNotice                     | above the tiles, when another device changed or deleted
//     noticeText                   | the page: ChangedText or DeletedText, with two choices
//     noticeFirstButton            | "Meine behalten" / "Behalten"
//     noticeSecondButton           | "Andere übernehmen" / "Entfernen"
//     closeButton                  | decide later (Esc presses it); the save state stays
//   headerRow/saveState            | the page's save state in words while it is not saved:
//                                  | a tap runs its action (retry now, the notice again)
//
// The notice is a panel as any other: a dialog for the reader, named by its text, the
// keyboard focus kept inside it while it is open, announced when it opens. It covers only its own band:
// the tiles beneath it stay usable, and their changes wait with the page's save.
//
// The dashboard template attaches it to the page's view with these elements as its parts;
// the static operations reach it there (a page view without it shows no notice).
class PageNotice : public ui::Component {
 public:
  enum class Kind { ChangedElsewhere, DeletedElsewhere };
  static constexpr const char* ChangedText = "Diese Seite wurde auf einem anderen Gerät geändert.";
  static constexpr const char* KeepMineText = "Meine behalten";
  static constexpr const char* TakeOtherText = "Andere übernehmen";
  static constexpr const char* DeletedText = "Diese Seite wurde auf einem anderen Gerät gelöscht.";
  static constexpr const char* KeepText = "Behalten";
  static constexpr const char* RemoveText = "Entfernen";
  // The save state line.
  static constexpr const char* ChangedStateText = "Auf einem anderen Gerät geändert";
  static constexpr const char* DeletedStateText = "Auf einem anderen Gerät gelöscht";
  static std::string RetryStateText(int seconds);  // "Nicht gespeichert – neuer Versuch in N s"
  static constexpr const char* RetryingStateText = "Nicht gespeichert – neuer Versuch läuft";

  // Opens the notice on the page's view with the two choices' actions (each closes it
  // first). Opening it again replaces the choices.
  static void Show(ui::Element& page, Kind kind, std::function<void()> first, std::function<void()> second);
  static void Hide(ui::Element& page);
  static bool IsOpen(const ui::Element& page);
  // The save state line: an empty text hides it.
  static void SetSaveState(ui::Element& page, const std::string& text, std::function<void()> onTap);
  static std::string SaveStateOf(const ui::Element& page);

  // One choice of the notice: the element, its button and its caption.
  struct Choice {
    ui::Element* element = nullptr;
    ui::Button* button = nullptr;
    ui::Text* caption = nullptr;
  };
  struct Parts {
    ui::Element* notice = nullptr;
    ui::Text* text = nullptr;
    Choice first;
    Choice second;
    ui::Button* close = nullptr;
    ui::Element* saveState = nullptr;
    ui::Button* saveStateButton = nullptr;
    ui::Text* saveStateLabel = nullptr;
  };
  static Parts FindParts(ui::PartFinder& find);

  explicit PageNotice(Parts parts) : parts_(parts) {}

 private:
  void Open(Kind kind, std::function<void()> first, std::function<void()> second);
  void Close();
  void ShowSaveState(const std::string& text, std::function<void()> onTap);
  std::string ShownSaveState() const;
  // Replaces the button's actions by one that closes the notice and then runs `action`.
  void Bind(ui::Button& button, std::function<void()> action);

  Parts parts_;
};

}  // namespace vornik::pages
