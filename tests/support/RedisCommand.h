// redisArgvCommand: one command to a Redis, given word by word, as an operator or a probe gives it.
#pragma once

#include <hiredis/hiredis.h>

#include <string>
#include <vector>

// Runs the command on the connection; false when it fails or Redis answers an error. The strings of
// an array answer are appended to values when given.
inline bool redisArgvCommand(redisContext* context, const std::vector<std::string>& arguments,
                             std::vector<std::string>* values = nullptr) {
    std::vector<const char*> pointers;
    std::vector<size_t> lengths;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
        lengths.push_back(argument.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context, int(arguments.size()), pointers.data(), lengths.data()));
    const bool ok = reply && reply->type != REDIS_REPLY_ERROR;
    for (size_t i = 0; values && reply && reply->type == REDIS_REPLY_ARRAY && i < reply->elements; ++i)
        values->emplace_back(reply->element[i]->str, reply->element[i]->len);
    if (reply) freeReplyObject(reply);
    return ok;
}
