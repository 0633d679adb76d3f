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
      // Slow-down counters, case-insensitive character reservation (the account's own id
      // keeps its place over a look-alike, else the earliest claim), per-entity lookups
      // for the per-account caps.
      R"sql(
ALTER TABLE sign_in_failures ADD COLUMN next_allowed_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE characters ADD COLUMN folded_id TEXT;
UPDATE characters SET folded_id = lower(character_id) WHERE rowid IN (
  SELECT (SELECT c2.rowid FROM characters c2 WHERE lower(c2.character_id) = lower(c1.character_id)
          ORDER BY c2.character_id = c2.entity_id DESC, c2.rowid LIMIT 1)
  FROM characters c1 GROUP BY lower(c1.character_id));
CREATE UNIQUE INDEX characters_folded ON characters(folded_id);
CREATE INDEX characters_entity ON characters(entity_id);
CREATE INDEX sessions_entity ON sessions(entity_id);
)sql",
      // An account's objects in the order they were first stored: `seq` is the rowid, and
      // an index's entries sort by rowid after their columns, so a read walks this index
      // in order instead of sorting the rows of (entity_id, name).
      R"sql(
CREATE INDEX objects_entity ON objects(entity_id);
)sql",
      // Device marks: a device that has signed in to an account before.
      R"sql(
CREATE TABLE device_marks (
  mark_hash TEXT PRIMARY KEY,
  entity_id TEXT NOT NULL REFERENCES accounts(entity_id)
);
CREATE INDEX device_marks_entity ON device_marks(entity_id);
)sql",
      // Object versions (every change counts one up; the objects stored so far are at 1)
      // and the tombstones deletions leave, by entity and name, purged by their age.
      R"sql(
ALTER TABLE objects ADD COLUMN version INTEGER NOT NULL DEFAULT 1;
CREATE TABLE tombstones (
  entity_id     TEXT NOT NULL REFERENCES accounts(entity_id),
  name          TEXT NOT NULL,
  version       INTEGER NOT NULL,
  deleted_at_ms INTEGER NOT NULL,
  PRIMARY KEY (entity_id, name)
);
CREATE INDEX tombstones_age ON tombstones(deleted_at_ms);
)sql",
      // Remembered sessions (they live from their last use on) and each session's times,
      // for the account's export.
      R"sql(
ALTER TABLE sessions ADD COLUMN remembered INTEGER NOT NULL DEFAULT 0;
ALTER TABLE sessions ADD COLUMN created_at_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE sessions ADD COLUMN last_used_ms INTEGER NOT NULL DEFAULT 0;
)sql",
      // The account's change mark (it grows with every change of its objects; each object
      // and tombstone keeps the mark of its last change), the highest mark of a tombstone
      // purged since, and the kept versions of each object with their bytes counted per
      // account (the objects' current versions to begin with).
      R"sql(
ALTER TABLE accounts ADD COLUMN change_mark INTEGER NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN forgotten_mark INTEGER NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN history_bytes INTEGER NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN history_rows INTEGER NOT NULL DEFAULT 0;
ALTER TABLE objects ADD COLUMN change_mark INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tombstones ADD COLUMN change_mark INTEGER NOT NULL DEFAULT 0;
CREATE INDEX objects_marks ON objects(entity_id, change_mark);
CREATE INDEX tombstones_marks ON tombstones(entity_id, change_mark);
CREATE TABLE object_history (
  entity_id     TEXT NOT NULL REFERENCES accounts(entity_id),
  name          TEXT NOT NULL,
  version       INTEGER NOT NULL,
  changed_at_ms INTEGER NOT NULL,
  data          TEXT,
  bytes         INTEGER NOT NULL,
  PRIMARY KEY (entity_id, name, version)
);
CREATE INDEX object_history_age ON object_history(entity_id, changed_at_ms);
INSERT INTO object_history (entity_id, name, version, changed_at_ms, data, bytes)
  SELECT entity_id, name, version, updated_at_ms, data, length(CAST(data AS BLOB)) FROM objects;
UPDATE accounts SET history_rows = (SELECT COUNT(*) FROM object_history h WHERE h.entity_id = accounts.entity_id),
  history_bytes = (SELECT COALESCE(SUM(h.bytes), 0) FROM object_history h WHERE h.entity_id = accounts.entity_id);
)sql",
  };
  return migrations;
}

}  // namespace vornik::cloud
