#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vornik::dashboard {

// One tile as a record: size, icon name, title, four data-channel slots, kind and colour
// index. Records are shared (std::shared_ptr<BoxLoaded>) and so is their slot array; a
// dashboard copies the slot values into a tile, so later changes of a record never
// reach a tile.
struct BoxLoaded {
  float width;
  float height;
  std::string spritePath;  // an icon name of BoxData::SpriteNames, not a path
  std::string boxName;
  std::shared_ptr<std::vector<int32_t>> boxData;
  int32_t type;
  int32_t color;

  BoxLoaded(float widthValue, float heightValue, std::string spritePathValue, std::string boxNameValue,
            std::shared_ptr<std::vector<int32_t>> boxDataValue, int32_t typeValue, int32_t colorValue);
};

}  // namespace vornik::dashboard
