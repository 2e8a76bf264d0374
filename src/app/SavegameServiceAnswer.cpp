// SavegameServiceAnswer: the service's answers read with RapidJSON.
#include "app/SavegameServiceAnswer.h"

#include <rapidjson/document.h>

#include "util/Base64.h"

namespace {

constexpr int HTTP_OK = 200;
constexpr int CODE_PROCESSING = 1;
constexpr int CODE_UNREPAIRABLE = 2;

// The parsed body when it is a JSON object, else nullptr.
const rapidjson::Value* parseObject(rapidjson::Document& document, const std::string& body) {
    document.Parse(body.data(), body.size());
    if (document.HasParseError() || !document.IsObject()) return nullptr;
    // The pointer refers to the caller's document, so the document has to outlive every use of it.
    return &document;
}

}  // namespace

SavegameServiceAnswer::Recovery SavegameServiceAnswer::readRecovery(int status, const std::string& body,
                                                                    std::string& storeText) {
    // Emptied before anything is read, so the early returns below leave no text from an earlier
    // call.
    storeText.clear();
    rapidjson::Document document;
    const rapidjson::Value* answer = status == HTTP_OK ? parseObject(document, body) : nullptr;
    if (!answer) return Recovery::PROCESSING;

    const auto data = answer->FindMember("data");
    // A string under "data" settles the answer without a look at "errors"; "data" of another type
    // falls through to the error code.
    if (data != answer->MemberEnd() && data->value.IsString()) {
        const std::string encoded(data->value.GetString(), data->value.GetStringLength());
        // A repaired store holds at least its digest; nothing at all is not worth installing.
        if (Base64::decode(encoded, storeText) && !storeText.empty()) return Recovery::REPAIRED;
        // Whatever decode wrote before it failed must not reach the caller.
        storeText.clear();
        return Recovery::PROCESSING;
    }
    const auto errors = answer->FindMember("errors");
    if (errors == answer->MemberEnd() || !errors->value.IsObject()) return Recovery::PROCESSING;
    const auto code = errors->value.FindMember("code");
    // IsInt keeps GetInt from meeting another type. A code of "2" or 2.0 is not an int to
    // RapidJSON and counts as still processing.
    if (code == errors->value.MemberEnd() || !code->value.IsInt()) return Recovery::PROCESSING;
    switch (code->value.GetInt()) {
        case CODE_UNREPAIRABLE:
            return Recovery::FAILED;
        case CODE_PROCESSING:
        default:
            return Recovery::PROCESSING;
    }
}

bool SavegameServiceAnswer::readUploadAccepted(int status, const std::string& body) {
    rapidjson::Document document;
    const rapidjson::Value* answer = status == HTTP_OK ? parseObject(document, body) : nullptr;
    if (!answer) return false;
    const auto data = answer->FindMember("data");
    // The type is checked first because GetBool may only be called on a boolean; {"data": 1} and
    // {"data": "true"} are refused.
    return data != answer->MemberEnd() && data->value.IsBool() && data->value.GetBool();
}
