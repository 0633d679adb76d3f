#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vornik::dashboard {
class BoxManager;
struct BoxLoaded;
}  // namespace vornik::dashboard

namespace vornik::pages {

// One product page: the serial number, the tile records it is built from and, once it
// has been added, its dashboard. The records are read only while the page is added.
// A page joins the registry (Pages::allPages) when the page strip adds it, so a page
// whose view could not be built is never registered.
struct Page {
  std::vector<std::shared_ptr<dashboard::BoxLoaded>> AllPageBoxes;
  std::string LayoutName;
  dashboard::BoxManager* BoxManager = nullptr;

  // Makes a page record from the tile records and the serial number.
  static std::shared_ptr<Page> Create(std::vector<std::shared_ptr<dashboard::BoxLoaded>> boxes, std::string layoutName);
};

}  // namespace vornik::pages
