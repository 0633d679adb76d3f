/*
 * Builds a page record by taking over the tile records and serial number; BoxManager stays null.
 */
#include "pages/Page.h"

namespace vornik::pages {

std::shared_ptr<Page> Page::Create(std::vector<std::shared_ptr<dashboard::BoxLoaded>> boxes, std::string layoutName) {
  auto page = std::make_shared<Page>();
  page->AllPageBoxes = std::move(boxes);
  page->LayoutName = std::move(layoutName);
  return page;
}

}  // namespace vornik::pages
