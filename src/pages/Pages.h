#pragma once

#include <memory>
#include <vector>

#include "pages/Page.h"

namespace vornik::pages {

// The page registry: every page in creation order. Only a confirmed deletion removes one.
struct Pages {
  inline static std::vector<std::shared_ptr<Page>> allPages;
};

}  // namespace vornik::pages
