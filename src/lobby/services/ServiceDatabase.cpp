// ServiceDatabase: accounts, device secrets and saved games in PostgreSQL.
#include "lobby/services/ServiceDatabase.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <memory>

#include "engine/base/Log.h"
#include "lobby/services/SchemaMigrations.h"

namespace lobby {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// One value of a statement: text, or bytes (bytea) sent as they are.
struct Parameter {
    std::string value;
    // Text is parsed by the server into the column's type, so numbers are passed as digits. Hashes
    // and stores go as binary, which spares them bytea escaping and keeps zero bytes.
    bool binary = false;
};

// libpq gives a fatal status for a null result, so callers can pass the outcome of a call that got
// no answer without checking it first. A SELECT that finds no rows still succeeds.
bool _succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Waits until the connection's socket is ready for these events; false once end has passed.
bool _await(PGconn* connection, short events, ServiceClock::time_point end) {
    pollfd descriptor{PQsocket(connection), events, 0};
    int ready = 0;
    do {
        // The time left is worked out anew after each interrupting signal, so signals do not
        // stretch the wait past end.
        ready = ::poll(&descriptor, 1, millisecondsUntil(end));
    } while (ready < 0 && errno == EINTR);
    // An error or hang-up on the socket also counts as ready; the libpq call that follows then
    // reports the failure.
    return ready > 0;
}

// The statement's result; nullptr when no answer came by end or the connection failed on the way.
Result _execute(PGconn* connection, const char* sql, const std::vector<Parameter>& parameters,
                bool binaryResult, ServiceClock::time_point end) {
    // Three parallel arrays, as libpq wants them. The pointers borrow from parameters, and libpq
    // ignores the length of a text value and reads up to its terminating zero, which std::string
    // provides.
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Parameter& parameter : parameters) {
        values.push_back(parameter.value.data());
        lengths.push_back(static_cast<int>(parameter.value.size()));
        formats.push_back(parameter.binary ? 1 : 0);
    }
    Result last(nullptr, &PQclear);
    if (!PQsendQueryParams(connection, sql, static_cast<int>(parameters.size()), nullptr, values.data(),
                           lengths.data(), formats.data(), binaryResult ? 1 : 0))
        return last;
    // PQflush answers 1 while data is unsent and -1 on failure. Input is read in the meantime too,
    // because a server blocked on its own output may not take more of ours.
    for (int unsent = PQflush(connection); unsent != 0; unsent = PQflush(connection)) {
        if (unsent < 0 || !_await(connection, POLLIN | POLLOUT, end) || !PQconsumeInput(connection))
            return last;
    }
    while (true) {
        // PQgetResult would block while the connection is busy, with no regard for end, so the
        // waiting is done here. Running out of time drops any result already received, since the
        // statement had not finished.
        while (PQisBusy(connection)) {
            if (!_await(connection, POLLIN, end) || !PQconsumeInput(connection))
                return Result(nullptr, &PQclear);
        }
        // libpq accepts no new statement until PQgetResult has returned null, so the results are
        // drained and the last one is kept.
        PGresult* next = PQgetResult(connection);
        if (!next) return last;
        last.reset(next);
    }
}

// Copies by length, so a store containing zero bytes comes out whole and the string outlives the
// result.
std::string _field(const PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column),
                       static_cast<size_t>(PQgetlength(result, row, column)));
}

}  // namespace

// The common path for the statements of ServiceDatabase, using its connection, deadline and
// pacing. An SQL error on a working connection is logged and returned without a second try; a
// missing result or a bad connection leads to reconnecting. Callers tell success from both with
// _succeeded.
class ServiceQuery {
public:
    // Runs the statement; once more on a fresh connection when the old one broke on the way.
    static Result run(ServiceDatabase& database, const char* sql, const std::vector<Parameter>& parameters,
                      bool binaryResult = false) {
        // One end for the whole run: connecting, the first try, reconnecting and the second try
        // all draw on the same time.
        const ServiceClock::time_point end = database._deadline.end();
        if (ServiceClock::now() >= end) {
            // The request's time is up: the connection stays as it is, for the next one.
            engine::log("pyravel-lobby: database: no time left");
            return Result(nullptr, &PQclear);
        }
        if (!database._ready(end)) {
            engine::log("pyravel-lobby: database: not reached, tried again shortly");
            return Result(nullptr, &PQclear);
        }
        // Still valid after _reconnect, because libpq resets a connection within the same PGconn.
        PGconn* connection = database._connection;
        Result result = _execute(connection, sql, parameters, binaryResult, end);
        if (result && PQstatus(connection) != CONNECTION_BAD) {
            if (!_succeeded(result.get()))
                engine::log("pyravel-lobby: database: %s", PQerrorMessage(connection));
            return result;
        }
        // Lost (the server restarted) or in an unknown state after a time-out: made again at once
        // while there is time, else by a later call once the pacing allows.
        database._broken = true;
        if (ServiceClock::now() >= end) {
            // A time-out counts as a failed connection, so the next calls fail at once until the
            // pacing allows a try, instead of each waiting for a silent server.
            database._retries.failed();
            engine::log("pyravel-lobby: database: no answer in time");
            return Result(nullptr, &PQclear);
        }
        // The pacing is not asked here, as this connection had been in use until now. If it fails,
        // _reconnect itself notes that for later calls.
        if (!database._reconnect(end)) {
            engine::log("pyravel-lobby: database: %s", PQerrorMessage(connection));
            return Result(nullptr, &PQclear);
        }
        result = _execute(connection, sql, parameters, binaryResult, end);
        // There is no third try: the mark makes the next call go through _ready and reconnect
        // first.
        if (!result || PQstatus(connection) == CONNECTION_BAD) database._broken = true;
        if (!_succeeded(result.get()))
            engine::log("pyravel-lobby: database: %s",
                        result ? PQerrorMessage(connection) : "no answer in time");
        return result;
    }
};

std::unique_ptr<ServiceDatabase> ServiceDatabase::connect(const std::string& conninfo, std::string& error) {
    // libpq returns an object even for a failed connection, and that has to be finished too. The
    // message belongs to it and is therefore copied before PQfinish.
    PGconn* connection = PQconnectdb(conninfo.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        error = std::string("cannot reach the database: ") + PQerrorMessage(connection);
        PQfinish(connection);
        return nullptr;
    }
    // The migrations' "already exists" notices are expected at every start.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    // From here on the database object owns the connection, so a failed migration closes it
    // through the destructor.
    std::unique_ptr<ServiceDatabase> database(new ServiceDatabase(connection));
    if (!database->_migrate(error)) return nullptr;
    // Set after the migrations, so that CALL_TIMEOUT does not apply to their wait for a lock held
    // by another process.
    database->_deadline.setPerCall(CALL_TIMEOUT);
    // From here on no call blocks past its time-out, however much is to be sent.
    PQsetnonblocking(connection, 1);
    return database;
}

// Costs nothing while the connection is whole. With a broken one it answers false straight away
// until the pacing permits a try, so calls do not queue up behind a database that is down.
bool ServiceDatabase::_ready(ServiceClock::time_point end) {
    return !_broken || (_retries.mayTry() && _reconnect(end));
}

bool ServiceDatabase::_reconnect(ServiceClock::time_point end) {
    // libpq's own loop: wait for what the last step asked for (first: writable), then take the next.
    bool connected = PQresetStart(_connection) == 1;
    for (PostgresPollingStatusType status = PGRES_POLLING_WRITING; connected && status != PGRES_POLLING_OK;) {
        connected = _await(_connection, status == PGRES_POLLING_READING ? POLLIN : POLLOUT, end);
        if (connected) status = PQresetPoll(_connection);
        if (status == PGRES_POLLING_FAILED) connected = false;
    }
    // libpq returns to blocking mode when it resets a connection, so non-blocking mode is set
    // again; without it a large save could block in sending, past its end.
    _broken = !connected || PQsetnonblocking(_connection, 1) != 0;
    if (_broken) {
        _retries.failed();
        return false;
    }
    _retries.succeeded();
    return true;
}

ServiceDatabase::ServiceDatabase(PGconn* connection) : _connection(connection) {}

ServiceDatabase::~ServiceDatabase() {
    PQfinish(_connection);
}

// Takes the lock, makes the table of versions, applies the steps it lacks and unlocks. A second
// process waits at the lock and then finds the steps recorded. PostgreSQL holds the lock for the
// session, so it is also released when a process dies halfway.
bool ServiceDatabase::_migrate(std::string& error) {
    // Any number: it only has to be the same for every process of this service.
    static constexpr const char* LOCK = "SELECT pg_advisory_lock(7493001)";
    static constexpr const char* UNLOCK = "SELECT pg_advisory_unlock(7493001)";
    if (!_succeeded(ServiceQuery::run(*this, LOCK, {}).get())) {
        error = "cannot lock the database for its migrations";
        return false;
    }
    bool fine = _succeeded(ServiceQuery::run(*this,
                                             "CREATE TABLE IF NOT EXISTS schema_migrations (version integer "
                                             "PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now())",
                                             {})
                               .get());
    for (const SchemaMigration& step : SchemaMigrations::all()) {
        if (!fine) break;
        const Result known = ServiceQuery::run(*this, "SELECT 1 FROM schema_migrations WHERE version = $1",
                                               {{std::to_string(step.version)}});
        if (!_succeeded(known.get())) fine = false;
        // A recorded version is passed over; after a failure the check at the top of the loop
        // stops the remaining steps, which may build on this one.
        if (!fine || PQntuples(known.get()) > 0) continue;
        // The step and its record commit together, or neither does.
        const std::string sql = std::string("BEGIN;") + step.sql +
                                ";INSERT INTO schema_migrations (version) VALUES (" +
                                std::to_string(step.version) + ");COMMIT;";
        // Run with PQexec because a statement with parameters may hold just one command, while a
        // step holds several. PQexec stops at the first that fails and returns its error,
        // otherwise the result of the COMMIT.
        const Result applied(PQexec(_connection, sql.c_str()), &PQclear);
        if (!_succeeded(applied.get())) {
            error = "migration " + std::to_string(step.version) + " failed: " + PQerrorMessage(_connection);
            // A failed step leaves its transaction open and aborted, and PostgreSQL would refuse
            // the unlock below until it is rolled back. The error text is taken before this, since
            // another command replaces it.
            Result(PQexec(_connection, "ROLLBACK"), &PQclear);
            fine = false;
        }
    }
    ServiceQuery::run(*this, UNLOCK, {});
    if (!fine && error.empty()) error = std::string("migrations failed: ") + PQerrorMessage(_connection);
    return fine;
}

// Both rows are inserted by one statement, so no account is left without a secret. An id already
// in use breaks the primary key and gives false, just as an unreachable database does.
bool ServiceDatabase::createAccount(const std::string& id, const std::string& name,
                                    const std::string& secretHash) {
    const Result result =
        ServiceQuery::run(*this,
                          "WITH account AS (INSERT INTO accounts (id, name) VALUES ($1, $2) RETURNING id) "
                          "INSERT INTO device_secrets (account_id, secret_hash) SELECT id, $3 FROM account",
                          {{id}, {name}, {secretHash, true}});
    return _succeeded(result.get());
}

// The table's keys refuse an unknown account or a hash the account already has; either gives
// false.
bool ServiceDatabase::addDeviceSecret(const std::string& account, const std::string& secretHash) {
    const Result result =
        ServiceQuery::run(*this, "INSERT INTO device_secrets (account_id, secret_hash) VALUES ($1, $2)",
                          {{account}, {secretHash, true}});
    return _succeeded(result.get());
}

// The join gives one row per device secret, each repeating the name. No value with reachable true
// means no such account, or one without secrets; with reachable false the query itself failed.
// Binary results give the hashes as raw bytes, the form AccountSecret::hash returns.
std::optional<ServiceDatabase::Account> ServiceDatabase::account(const std::string& id, bool& reachable) {
    const Result result = ServiceQuery::run(*this,
                                            "SELECT a.name, s.secret_hash FROM accounts a JOIN "
                                            "device_secrets s ON s.account_id = a.id WHERE a.id = $1",
                                            {{id}}, true);
    reachable = _succeeded(result.get());
    if (!reachable || PQntuples(result.get()) == 0) return std::nullopt;
    Account account;
    account.name = _field(result.get(), 0, 0);
    for (int row = 0; row < PQntuples(result.get()); ++row)
        account.secretHashes.push_back(_field(result.get(), row, 1));
    return account;
}

// With keep 10, the 9 newest older games stay beside the new one. keep has to be at least 1, since
// LIMIT takes no negative number. The DELETE is carried out although nothing selects from pruned.
std::optional<long> ServiceDatabase::save(const std::string& account, int level, const std::string& device,
                                          const std::string& store, int keep) {
    // One statement is one transaction; its parts all see the table as it was before, so the
    // older saved games kept are the keep - 1 newest.
    const Result result = ServiceQuery::run(
        *this,
        "WITH inserted AS (INSERT INTO saved_games (account_id, level, device, store) "
        "VALUES ($1, $2, $3, $4) RETURNING id), "
        "pruned AS (DELETE FROM saved_games WHERE account_id = $1 AND id NOT IN "
        "(SELECT id FROM saved_games WHERE account_id = $1 ORDER BY id DESC LIMIT $5)) "
        "SELECT id FROM inserted",
        {{account}, {std::to_string(level)}, {device}, {store, true}, {std::to_string(keep - 1)}});
    if (!_succeeded(result.get()) || PQntuples(result.get()) != 1) return std::nullopt;
    return std::stol(_field(result.get(), 0, 0));
}

// Lists the newest first, by id, and leaves the store out, so listing does not transfer the saved
// data itself. An account without saved games gives an empty list, a failed query no value.
std::optional<std::vector<ServiceDatabase::SavedGame>> ServiceDatabase::savedGames(const std::string& account,
                                                                                   int limit) {
    const Result result = ServiceQuery::run(*this,
                                            "SELECT id, level, to_char(saved_at AT TIME ZONE 'UTC', "
                                            "'YYYY-MM-DD HH24:MI'), device FROM saved_games "
                                            "WHERE account_id = $1 ORDER BY id DESC LIMIT $2",
                                            {{account}, {std::to_string(limit)}});
    if (!_succeeded(result.get())) return std::nullopt;
    std::vector<SavedGame> games;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        SavedGame game;
        game.id = std::stol(_field(result.get(), row, 0));
        game.level = std::stoi(_field(result.get(), row, 1));
        game.savedAt = _field(result.get(), row, 2);
        game.device = _field(result.get(), row, 3);
        games.push_back(std::move(game));
    }
    return games;
}

// The account is part of the condition, so an id belonging to another account looks the same as
// one that does not exist: no value, with reachable true.
std::optional<ServiceDatabase::SavedGame> ServiceDatabase::load(const std::string& account, long id,
                                                                bool& reachable) {
    // Binary results: the store's bytes as they are; the other columns as text, whose binary form
    // is the text itself.
    const Result result = ServiceQuery::run(*this,
                                            "SELECT id::text, level::text, to_char(saved_at AT TIME ZONE "
                                            "'UTC', 'YYYY-MM-DD HH24:MI'), device, store "
                                            "FROM saved_games WHERE id = $1 AND account_id = $2",
                                            {{std::to_string(id)}, {account}}, true);
    reachable = _succeeded(result.get());
    if (!reachable || PQntuples(result.get()) != 1) return std::nullopt;
    SavedGame game;
    game.id = id;
    // The level is cast to text in the query because a binary integer would arrive as raw bytes,
    // which stoi cannot read.
    game.level = std::stoi(_field(result.get(), 0, 1));
    game.savedAt = _field(result.get(), 0, 2);
    game.device = _field(result.get(), 0, 3);
    game.store = _field(result.get(), 0, 4);
    return game;
}

}  // namespace lobby
