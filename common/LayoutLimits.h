#pragma once

#include <cstddef>

namespace vornik::layout {

// The limits of a page's layout document. The app writes and reads the document, the
// backend service stores it as an object's data; one set of limits for both sides, so
// that every document the app can write is stored and reads back:
//
//   limit            | value  | kept by
//   -----------------|--------|--------------------------------------------------------
//   MaxTilesPerPage  | 64     | the reader refuses more tiles, the writer adds no more
//   MaxTitleBytes    | 200    | the reader refuses a longer title, the writer cuts one
//                    |        | at the last whole character that fits (counted as read back)
//   MaxDocumentBytes | 80 KiB | the reader refuses a longer text; the service's limit on
//                    |        | an object's data is at least this
//
// The longest text the writer can make within the first two limits is below the third
// (checked below, and against the real writer by its tests).
inline constexpr std::size_t MaxTilesPerPage = 64;
inline constexpr std::size_t MaxTitleBytes = 200;
inline constexpr std::size_t MaxDocumentBytes = 80 * 1024;

// The longest compact text of `tiles` tiles whose titles read back as at most
// `titleBytes` bytes each. Widest form of every entry:
//
//   entry                  | widest text          | bytes
//   -----------------------|----------------------|-------------------------
//   the seven empty arrays | {"widths":[],...}    | 84
//   width, height index    | 0..3, 0..1           | 1 each
//   icon index             | -1 or 10             | 2
//   kind, colour index     | -1..7, -1..3         | 2 each
//   title                  | every byte \u00XX    | 2 + 6 per byte
//   four slots             | {"dI":[-1,-1,-1,-1]} | 20
//   separators             | a comma in each of the seven arrays after the first tile
constexpr std::size_t LongestDocumentBytes(std::size_t tiles, std::size_t titleBytes) {
  const std::size_t perTile = 1 + 1 + 2 + 2 + 2 + (2 + 6 * titleBytes) + 20;
  return 84 + tiles * perTile + (tiles > 0 ? 7 * (tiles - 1) : 0);
}

static_assert(LongestDocumentBytes(MaxTilesPerPage, MaxTitleBytes) <= MaxDocumentBytes,
              "a page at the tile and title limits must fit the document limit");

}  // namespace vornik::layout
