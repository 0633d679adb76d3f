// Feeds arbitrary bytes to the layout-document reader, which reads stored documents from
// the backend. Besides crashes and sanitizer reports it checks:
//   - it accepts only JSON (a general JSON parser must accept every text it accepts);
//   - an accepted document passes validation, decodes into one record per tile, and
//     writes back to a text that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "dashboard/LayoutDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornik::dashboard;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CloudBoxParse parse = ParseCloudBox(text);
  if (parse.document.has_value() == !parse.error.empty()) std::abort();
  if (!parse.document) return 0;
  if (!nlohmann::json::accept(text)) std::abort();
  if (!ValidateCloudBox(*parse.document).empty()) std::abort();
  RecordsDecode decoded = DecodeRecords(*parse.document, IconRule::SubstituteMissing);
  if (!decoded.error.empty() || decoded.records.size() != parse.document->TileCount()) std::abort();
  std::string written = ToCompactJson(*parse.document);
  CloudBoxParse again = ParseCloudBox(written);
  if (!again.document || ToCompactJson(*again.document) != written) std::abort();
  return 0;
}
