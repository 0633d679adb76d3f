#pragma once

#include <nlohmann/json.hpp>

#include "cloud/Store.h"

namespace vornik::cloud {

// An account's export as the person gets it (docs/api.md, `account/export`): times in
// milliseconds since the epoch, no hashes.
nlohmann::json AccountExportJson(const AccountExport& data);

}  // namespace vornik::cloud
