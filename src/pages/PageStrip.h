#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "pages/Page.h"
#include "platform/ui/HandlerList.h"

namespace vornik::ui {
class Element;
class Toggle;
}  // namespace vornik::ui

namespace vornik::dashboard {
class BoxManager;
}

namespace vornik::pages {

// Everything that belongs to one page of the strip.
struct PageSlot {
  std::shared_ptr<Page> page;
  ui::Element* view = nullptr;      // the page view the strip slides along x
  ui::Toggle* indicator = nullptr;  // the page's indicator
  std::string serialNumber;         // the page's serial number, its LayoutName
  dashboard::BoxManager* dashboard = nullptr;
};

// The one owner of the page lists: an ordered list of page slots, and the only code that
// adds, erases and renumbers pages. The lists the rest of the system reads stay under
// their names and are written here only, each change in one function:
//
//   list                           | entry k                      | written by
//   -------------------------------|------------------------------|-----------------------
//   Pages::allPages                | slot k's page                | Add, Erase
//   BoxManager::allBoxManagers     | slot k's dashboard, whose    | Add, Erase (which also
//                                  | PageIndex is k               | renumbers PageIndex)
//   allPageViews, allToggles       | slot k's view and indicator  | Add, Erase
//   serialNumbers                  | slot k's serial number; may  | Add, Erase,
//                                  | run ahead with numbers whose | AppendSerialNumber,
//                                  | pages are not built yet      | DropPendingSerialNumber
//
// A debug build checks after every change that all of them agree (Agrees). One strip
// exists per process: the registries are process-wide, and the strip takes its pages out
// of them when it goes.
class PageStrip {
 public:
  PageStrip() = default;
  ~PageStrip();
  PageStrip(const PageStrip&) = delete;
  PageStrip& operator=(const PageStrip&) = delete;

  const std::vector<PageSlot>& Slots() const { return slots_; }
  std::size_t Count() const { return slots_.size(); }

  const std::vector<ui::Element*>& PageViews() const { return allPageViews_; }
  const std::vector<ui::Toggle*>& Toggles() const { return allToggles_; }
  const std::vector<std::string>& SerialNumbers() const { return serialNumbers_; }

  // A serial number known before its page is built (collected by a load, or entered
  // for a page about to be created).
  void AppendSerialNumber(std::string serialNumber);
  // Takes a serial number that has no page yet back out, as when its page could not be
  // built; the numbers of existing pages are never touched.
  void DropPendingSerialNumber(const std::string& serialNumber);

  // Appends a page with its built view, indicator and dashboard to every list, records
  // the dashboard in the page, numbers it and returns its index. The page's serial number
  // takes its place k in serialNumbers (a waiting entry of the same number is used).
  // Refuses (returns -1, changes nothing) when a part is missing.
  int Add(std::shared_ptr<Page> page, ui::Element* view, ui::Toggle* indicator, dashboard::BoxManager* dashboard);
  // Takes page `index` out of every list and renumbers the dashboards behind it. Returns
  // the removed slot, whose view and indicator the caller destroys.
  PageSlot Erase(std::size_t index);

  // Every list agrees with the slots: same length (serialNumbers at least), entry k of
  // each belongs to slot k, dashboard k has PageIndex k and page k knows dashboard k.
  bool Agrees() const;

  // Raised at the end of Add, once every list holds the new page.
  ui::HandlerList<const PageSlot&> OnPageAdded;

 private:
  void CheckAgreement() const;

  std::vector<PageSlot> slots_;
  std::vector<ui::Element*> allPageViews_;
  std::vector<ui::Toggle*> allToggles_;
  std::vector<std::string> serialNumbers_;
};

}  // namespace vornik::pages
