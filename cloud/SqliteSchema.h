#pragma once

#include <string>
#include <vector>

namespace vornik::cloud {

// The SQLite schema as a list of migrations; entry k brings a database from version k
// to version k + 1 (the version lives in PRAGMA user_version).
const std::vector<std::string>& SqliteMigrations();

}  // namespace vornik::cloud
