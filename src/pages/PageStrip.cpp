/*
 * Changes the slots, the strip's own lists and the process-wide page and dashboard registries
 * together, so that one index means the same page in each. Serial numbers may wait behind those of
 * the built pages until Add claims them; Erase takes one index out everywhere and numbers the
 * dashboards anew. Add raises OnPageAdded after its agreement check, so handlers find the lists
 * complete.
 */
#include "pages/PageStrip.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "dashboard/BoxManager.h"
#include "pages/Pages.h"

namespace vornik::pages {

PageStrip::~PageStrip() {
  // The views and dashboards go with the screen; only the registry entries are ours.
  for (const PageSlot& slot : slots_) {
    std::erase(Pages::pages_, slot.page);
    dashboard::BoxManager::DropFromRegistry(slot.dashboard);
  }
}

void PageStrip::AppendSerialNumber(std::string serialNumber) {
  serialNumbers_.push_back(std::move(serialNumber));
  CheckAgreement();
}

void PageStrip::DropPendingSerialNumber(const std::string& serialNumber) {
  // The first slots_.size() numbers belong to built pages, so the search starts behind them. With
  // 3 slots, only entries from index 3 on can be dropped.
  auto pending = std::find(serialNumbers_.begin() + static_cast<std::ptrdiff_t>(slots_.size()), serialNumbers_.end(),
                           serialNumber);
  if (pending != serialNumbers_.end()) serialNumbers_.erase(pending);
  CheckAgreement();
}

int PageStrip::Add(std::shared_ptr<Page> page, ui::Element* view, ui::Toggle* indicator,
                   dashboard::BoxManager* dashboard) {
  if (page == nullptr || view == nullptr || indicator == nullptr || dashboard == nullptr) return -1;
  const std::size_t k = slots_.size();
  const auto place = serialNumbers_.begin() + static_cast<std::ptrdiff_t>(k);
  const auto waiting = std::find(place, serialNumbers_.end(), page->LayoutName);
  if (waiting == serialNumbers_.end()) {
    serialNumbers_.insert(place, page->LayoutName);
  } else {
    // Moves the waiting number to place k and keeps the order of the others: with k = 1, A B C D
    // and a page D become A D B C.
    std::rotate(place, waiting, waiting + 1);
  }
  page->BoxManager = dashboard;
  dashboard->SetPageIndex(static_cast<int>(k));
  slots_.push_back({page, view, indicator, page->LayoutName, dashboard});
  allPageViews_.push_back(view);
  allToggles_.push_back(indicator);
  Pages::pages_.push_back(std::move(page));
  dashboard::BoxManager::AppendToRegistry(dashboard);
  CheckAgreement();
  OnPageAdded.Raise(slots_.back());
  return static_cast<int>(k);
}

PageSlot PageStrip::Erase(std::size_t index) {
  // An index out of range gives a slot with null pointers and changes nothing.
  if (index >= slots_.size()) return {};
  const auto at = static_cast<std::ptrdiff_t>(index);
  PageSlot removed = std::move(slots_[index]);
  slots_.erase(slots_.begin() + at);
  allPageViews_.erase(allPageViews_.begin() + at);
  allToggles_.erase(allToggles_.begin() + at);
  serialNumbers_.erase(serialNumbers_.begin() + at);
  Pages::pages_.erase(Pages::pages_.begin() + at);
  dashboard::BoxManager::EraseFromRegistry(index);
  const auto& dashboards = dashboard::BoxManager::allBoxManagers;
  // Runs after the registry erase, so that each dashboard gets its new position: erasing index 1
  // of 4 turns 2 and 3 into 1 and 2.
  for (std::size_t k = 0; k < dashboards.size(); ++k) dashboards[k]->SetPageIndex(static_cast<int>(k));
  CheckAgreement();
  return removed;
}

bool PageStrip::Agrees() const {
  const std::size_t n = slots_.size();
  const auto& pages = Pages::allPages;
  const auto& dashboards = dashboard::BoxManager::allBoxManagers;
  // The lengths are compared first because the loop below indexes every list up to n.
  if (pages.size() != n || dashboards.size() != n || allPageViews_.size() != n || allToggles_.size() != n ||
      serialNumbers_.size() < n) {
    return false;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const PageSlot& slot = slots_[k];
    if (pages[k] != slot.page || dashboards[k] != slot.dashboard || allPageViews_[k] != slot.view ||
        allToggles_[k] != slot.indicator || serialNumbers_[k] != slot.serialNumber ||
        slot.page->LayoutName != slot.serialNumber || slot.page->BoxManager != slot.dashboard ||
        slot.dashboard->PageIndex() != static_cast<int>(k)) {
      return false;
    }
  }
  return true;
}

// With NDEBUG defined, Agrees is not even called here, so it must stay free of side effects.
void PageStrip::CheckAgreement() const { assert(Agrees() && "the page lists disagree"); }

}  // namespace vornik::pages
