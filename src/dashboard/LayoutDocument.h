#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/LayoutLimits.h"

namespace vornik::dashboard {

struct BoxLoaded;

// One tile's four data-channel slots. It refers to the array it was made from (a tile's
// own slot array when writing, the decoded array when reading); it does not copy it.
struct DataArray {
  std::shared_ptr<std::vector<int32_t>> dI;
  explicit DataArray(std::shared_ptr<std::vector<int32_t>> dataIntegers);
};

// The stored form of one page's dashboard: seven parallel columns, one entry per tile in
// layout order. The number of tiles is the length of `heights`. Member order here is the
// member order of the JSON text.
struct CloudBox {
  std::vector<int32_t> widths;   // index into BoxData::XSize
  std::vector<int32_t> heights;  // index into BoxData::YSize
  std::vector<int32_t> icons;    // index into BoxData::SpriteNames, -1 for a name outside it
  std::vector<std::string> names;
  std::vector<DataArray> boxData;
  std::vector<int32_t> types;
  std::vector<int32_t> colors;

  std::size_t TileCount() const { return heights.size(); }
};

// The document every newly added page starts from, character for character.
inline constexpr std::string_view StandardLayout =
    R"({"widths":[3,3,3,3,3,3],"heights":[1,0,1,1,1,1],"icons":[5,0,1,4,3,2],)"
    R"("names":[" "," ","Mein Auto","Score","Navigation"," "],)"
    R"("boxData":[{"dI":[-1,-1,-1,-1]},{"dI":[-1,-1,-1,-1]},{"dI":[5,2,1,0]},{"dI":[-1,-1,-1,-1]},)"
    R"({"dI":[3,-1,-1,-1]},{"dI":[-1,-1,-1,-1]}],"types":[3,2,-1,4,0,1],"colors":[-1,-1,-1,-1,-1,1]})";

// Limits on documents, shared with the backend service (common/LayoutLimits.h): the
// reader rejects anything beyond them as a whole.
using layout::MaxDocumentBytes;
using layout::MaxTilesPerPage;
using layout::MaxTitleBytes;
// The reader's own bound on a "dI" array; a tile uses its first four slots.
inline constexpr std::size_t MaxSlotsPerTile = 16;

// Appends one tile to the columns of a document being written. Width, height and icon
// name become their table positions (-1 when not in the table); the slots are referred
// to, not copied. A document that holds MaxTilesPerPage tiles takes no more: false, and
// nothing is appended.
bool AppendTile(CloudBox& document, const std::string& boxName, float width, float height,
                const std::string& spritePath, std::shared_ptr<std::vector<int32_t>> slots, int32_t type,
                int32_t color);

// Compact JSON: no white space, members in declaration order, titles escaped (quote,
// backslash, control characters; invalid UTF-8 bytes become U+FFFD) and cut at the last
// whole character within MaxTitleBytes as read back, so that the text always reads back.
std::string ToCompactJson(const CloudBox& document);

struct CloudBoxParse {
  std::optional<CloudBox> document;
  std::string error;  // one English line when document is empty
};

// Reads a stored document. White space and member order are free, unknown members are
// ignored. Rejected as a whole (no document, an error line) when it is not JSON, a
// member is missing or of the wrong type, or ValidateCloudBox finds a fault.
CloudBoxParse ParseCloudBox(std::string_view text);

// Checks that every tile of the document can be turned into a tile view:
//
//   fault                                                    | error names
//   ---------------------------------------------------------|-------------------
//   more than MaxTilesPerPage tiles                          | the tile count
//   a column shorter than "heights"                          | the column
//   width index outside 0..3, height index outside 0..1      | tile and value
//   icon index outside 0..10 and not -1                      | tile and value
//   "dI" missing, fewer than 4 or more than MaxSlotsPerTile  | tile and count
//   kind outside -1..7, colour outside 0..3 and not -1       | tile and value
//   title longer than MaxTitleBytes                          | tile
// Returns the empty text for a good document.
std::string ValidateCloudBox(const CloudBox& document);

enum class IconRule {
  SubstituteMissing,  // a stored document: icon -1 becomes index 10 ("icon_0")
  AsIs,               // the standard layout: indices are used unchanged
};

struct RecordsDecode {
  std::vector<std::shared_ptr<BoxLoaded>> records;
  std::size_t substitutedIcons = 0;  // how many -1 icons became "icon_0"
  std::string error;                 // set (and records empty) for a document ValidateCloudBox rejects
};

// Turns a document into tile records, in tile order. Each record refers to the
// document's own slot array of its tile.
RecordsDecode DecodeRecords(const CloudBox& document, IconRule rule);

}  // namespace vornik::dashboard
