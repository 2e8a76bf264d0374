// SchemaMigrations: the game services' tables in PostgreSQL, one numbered step after another.
#pragma once

#include <string>
#include <vector>

namespace lobby {

// Steps are only ever added at the end, never changed once released: a database remembers which
// it has had (schema_migrations) and every service process brings it up to date when it starts,
// one at a time under an advisory lock, so processes starting together do not race.
struct SchemaMigration {
    int version = 0;
    const char* sql = "";
};

class SchemaMigrations {
public:
    SchemaMigrations() = delete;
    static const std::vector<SchemaMigration>& all();
};

}  // namespace lobby
