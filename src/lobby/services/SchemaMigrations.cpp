// SchemaMigrations: the game services' tables in PostgreSQL, one numbered step after another.
#include "lobby/services/SchemaMigrations.h"

namespace lobby {

// Holds the SQL that ServiceDatabase runs at connect, in list order, leaving out versions already
// recorded in schema_migrations. The list is a function-local static, built on the first call;
// later calls return the same one. Step 1 creates accounts before the two tables that reference
// it, and deleting an account takes its secrets and saved games with it.
const std::vector<SchemaMigration>& SchemaMigrations::all() {
    static const std::vector<SchemaMigration> steps = {
        {1, R"sql(
CREATE TABLE accounts (
    id text PRIMARY KEY,
    name text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now()
);
-- Each device of an account has a secret of its own, kept only as its SHA-256, so that signing out
-- on one device (which forgets its secret there) leaves the others signed in.
CREATE TABLE device_secrets (
    account_id text NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    secret_hash bytea NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (account_id, secret_hash)
);
CREATE TABLE saved_games (
    id bigserial PRIMARY KEY,
    account_id text NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    level integer NOT NULL CHECK (level >= 0),
    device text NOT NULL,
    saved_at timestamptz NOT NULL DEFAULT now(),
    store bytea NOT NULL CHECK (octet_length(store) <= 65536)
);
CREATE INDEX saved_games_by_account ON saved_games (account_id, id DESC);
)sql"},
    };
    return steps;
}

}  // namespace lobby
