/*
 * Stores a tile record's values exactly as passed, with no checks.
 */
#include "dashboard/BoxLoaded.h"

#include <utility>

namespace vornik::dashboard {

// Moving the pointer copies no slots; a null or under-four-slot array is accepted here, but
// BoxManager::AddLoadedBox then logs and skips the record.
BoxLoaded::BoxLoaded(float widthValue, float heightValue, std::string spritePathValue, std::string boxNameValue,
                     std::shared_ptr<std::vector<int32_t>> boxDataValue, int32_t typeValue, int32_t colorValue)
    : width(widthValue),
      height(heightValue),
      spritePath(std::move(spritePathValue)),
      boxName(std::move(boxNameValue)),
      boxData(std::move(boxDataValue)),
      type(typeValue),
      color(colorValue) {}

}  // namespace vornik::dashboard
