#include "cloud/SqliteSchema.h"

namespace vornik::cloud {

const std::vector<std::string>& SqliteMigrations() {
  static const std::vector<std::string> migrations = {
      R"sql(
CREATE TABLE accounts (
  entity_id     TEXT PRIMARY KEY,
  entity_type   TEXT NOT NULL,
  email         TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  created_at_ms INTEGER NOT NULL
);
CREATE TABLE sessions (
  token_hash    TEXT PRIMARY KEY,
  entity_id     TEXT NOT NULL REFERENCES accounts(entity_id),
  expires_at_ms INTEGER NOT NULL
);
CREATE INDEX sessions_expiry ON sessions(expires_at_ms);
CREATE TABLE objects (
  seq           INTEGER PRIMARY KEY AUTOINCREMENT,
  entity_id     TEXT NOT NULL REFERENCES accounts(entity_id),
  name          TEXT NOT NULL,
  data          TEXT NOT NULL,
  updated_at_ms INTEGER NOT NULL,
  UNIQUE (entity_id, name)
);
CREATE TABLE characters (
  character_id TEXT PRIMARY KEY,
  entity_id    TEXT NOT NULL REFERENCES accounts(entity_id)
);
CREATE TABLE statistics (
  character_id  TEXT NOT NULL REFERENCES characters(character_id),
  name          TEXT NOT NULL,
  value         INTEGER NOT NULL,
  update_seq    INTEGER NOT NULL,
  updated_at_ms INTEGER NOT NULL,
  PRIMARY KEY (character_id, name)
);
CREATE INDEX statistics_board ON statistics(name, value DESC, update_seq);
CREATE INDEX statistics_update_seq ON statistics(update_seq);
CREATE TABLE sign_in_failures (
  key             TEXT PRIMARY KEY,
  window_start_ms INTEGER NOT NULL,
  count           INTEGER NOT NULL
);
CREATE INDEX sign_in_failures_window ON sign_in_failures(window_start_ms);
)sql",
  };
  return migrations;
}

}  // namespace vornik::cloud
