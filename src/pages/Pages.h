#pragma once

#include <memory>
#include <vector>

#include "pages/Page.h"

namespace vornik::pages {

class PageStrip;

// The page registry: every page of the page strip, in page order.
class Pages {
  // The storage behind allPages. The page strip, which adds and removes the pages, is
  // the only code that writes it.
  inline static std::vector<std::shared_ptr<Page>> pages_;
  friend class PageStrip;

 public:
  inline static const std::vector<std::shared_ptr<Page>>& allPages = pages_;
};

}  // namespace vornik::pages
