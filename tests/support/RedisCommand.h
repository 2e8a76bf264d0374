// RedisCommand: one command to the Redis on a loopback port, as an operator would give it.
#pragma once

#include <hiredis/hiredis.h>

#include <string>
#include <vector>

// Arguments may hold spaces or any bytes. False when Redis cannot be reached or answers with an
// error; an array's string elements (or a lone string) land in values.
inline bool redisCommandOnPort(int port, const std::vector<std::string>& arguments,
                               std::vector<std::string>* values = nullptr) {
    redisContext* context = redisConnect("127.0.0.1", port);
    if (!context || context->err) {
        if (context) redisFree(context);
        return false;
    }
    std::vector<const char*> pointers;
    std::vector<size_t> lengths;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
        lengths.push_back(argument.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context, static_cast<int>(arguments.size()), pointers.data(), lengths.data()));
    const bool ok = reply && reply->type != REDIS_REPLY_ERROR;
    if (values && reply && reply->type == REDIS_REPLY_STRING) values->emplace_back(reply->str, reply->len);
    for (size_t i = 0; values && reply && reply->type == REDIS_REPLY_ARRAY && i < reply->elements; ++i) {
        if (reply->element[i]->type == REDIS_REPLY_STRING)
            values->emplace_back(reply->element[i]->str, reply->element[i]->len);
    }
    if (reply) freeReplyObject(reply);
    redisFree(context);
    return ok;
}
