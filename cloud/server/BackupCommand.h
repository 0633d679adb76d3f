#pragma once

namespace vornik::cloud {

// `vornik-server backup`: a consistent copy of a live SQLite database, or a check of one.
//
//   vornik-server backup --db sqlite:PATH --to FILE   copy (exit 0), or one line why not (1)
//   vornik-server backup --check FILE                 verify a copy (0 good, 1 not)
//
// A PostgreSQL database is backed up with pg_dump; the command says so (exit 2), as it
// does for any other bad usage. `argv[0]` is "backup".
int RunBackupCommand(int argc, const char* const* argv);

}  // namespace vornik::cloud
