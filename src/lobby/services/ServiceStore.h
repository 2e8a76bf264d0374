// ServiceStore: one worker's own connections to the game services' storage (PostgreSQL and Redis).
#pragma once

#include <memory>
#include <string>

#include "lobby/RedisMatchBoard.h"
#include "lobby/services/ServiceCounters.h"
#include "lobby/services/ServiceDatabase.h"

namespace lobby {

struct ServiceStore {
    std::unique_ptr<ServiceDatabase> database;
    std::unique_ptr<ServiceCounters> counters;

    // Both connected (the database migrated), or nullptr with error saying why.
    static std::unique_ptr<ServiceStore> connect(const std::string& databaseUrl,
                                                 const RedisMatchBoard::Address& redis, std::string& error) {
        auto store = std::make_unique<ServiceStore>();
        store->database = ServiceDatabase::connect(databaseUrl, error);
        if (store->database) store->counters = ServiceCounters::connect(redis, error);
        return store->database && store->counters ? std::move(store) : nullptr;
    }
    // Calls made from now on give up at this time.
    void setDeadline(ServiceClock::time_point deadline) {
        database->setDeadline(deadline);
        counters->setDeadline(deadline);
    }
};

}  // namespace lobby
