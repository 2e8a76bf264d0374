// ServiceDatabase: accounts, device secrets and saved games in PostgreSQL.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lobby/services/CallPacing.h"

typedef struct pg_conn PGconn;

namespace lobby {

// Every statement sends its values as parameters, never inside the SQL text. A call that finds the
// connection broken (the server restarted) connects again once and retries; a call that still fails
// answers nothing, and the caller reports the service unavailable. A saved game counts as saved only
// once its transaction committed, which PostgreSQL makes durable before it answers.
//
// Calls block, for at most CALL_TIMEOUT and never past the deadline set for the request they serve:
// the services make them on threads of their own. A call that ran out of time leaves the connection
// to be made again (a later try waits a little longer after each failure: RetryPacing); a statement
// sent before that may still commit once the server answers again.
class ServiceDatabase {
public:
    static constexpr auto CALL_TIMEOUT = std::chrono::milliseconds(2000);
    // A process starting while another migrates waits for the lock that long.
    static constexpr auto MIGRATION_TIMEOUT = std::chrono::seconds(60);

    struct SavedGame {
        long id = 0;
        int level = 0;
        std::string savedAt;  // UTC, "YYYY-MM-DD HH:MM"
        std::string device;
        std::string store;  // only when loaded
    };

    // Connected (libpq's connection string or URI) and migrated, or nullptr with a message.
    static std::unique_ptr<ServiceDatabase> connect(const std::string& conninfo, std::string& error);
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    // Calls made from now on give up at this time.
    void setDeadline(ServiceClock::time_point deadline) { _deadline.setDeadline(deadline); }

    // False when the database cannot be reached.
    bool createAccount(const std::string& id, const std::string& name, const std::string& secretHash);
    bool addDeviceSecret(const std::string& account, const std::string& secretHash);
    // The account's name and the hashes of its devices' secrets; nothing when unknown or unreachable.
    struct Account {
        std::string name;
        std::vector<std::string> secretHashes;
    };
    std::optional<Account> account(const std::string& id, bool& reachable);

    // The new saved game's id after it committed; the oldest beyond keep go in the same transaction.
    std::optional<long> save(const std::string& account, int level, const std::string& device,
                             const std::string& store, int keep);
    std::optional<std::vector<SavedGame>> savedGames(const std::string& account, int limit);
    // Only a saved game of this account; nothing when there is none of that id.
    std::optional<SavedGame> load(const std::string& account, long id, bool& reachable);

private:
    friend class ServiceQuery;
    explicit ServiceDatabase(PGconn* connection);
    bool _migrate(std::string& error);
    // Whether the connection can be used now, making it again when it broke and the pacing allows.
    bool _ready(ServiceClock::time_point end);
    bool _reconnect(ServiceClock::time_point end);

    PGconn* _connection;
    bool _broken = false;
    CallDeadline _deadline{MIGRATION_TIMEOUT};
    RetryPacing _retries;
};

}  // namespace lobby
