// The savegame service's answers and settings: every shape that counts, and the ones that must not.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/SavegameServiceAnswer.h"
#include "app/SavegameServiceSettings.h"

namespace {

using Recovery = SavegameServiceAnswer::Recovery;

TEST(SavegameServiceAnswerTest, RecoveryAnswersInstallOnlyWellFormedStores) {
    const struct {
        int status;
        const char* body;
        Recovery expected;
        const char* storeText;
    } cases[] = {
        {200, R"({"data": "PHBsaXN0Lz4="})", Recovery::REPAIRED, "<plist/>"},
        {200, R"({"data": "PHBsaXN0Lz4=", "errors": {"code": 2}})", Recovery::REPAIRED, "<plist/>"},
        {200, R"({"errors": {"code": 1}})", Recovery::PROCESSING, ""},
        {200, R"({"errors": {"code": 2}})", Recovery::FAILED, ""},
        {200, R"({"data": 5, "errors": {"code": 2}})", Recovery::FAILED, ""},
        {200, R"({"errors": {"code": 3}})", Recovery::PROCESSING, ""},
        {200, R"({"errors": {"code": "2"}})", Recovery::PROCESSING, ""},
        {200, R"({"errors": {"code": 2.0}})", Recovery::PROCESSING, ""},
        {200, R"({"errors": [2]})", Recovery::PROCESSING, ""},
        {200, R"({"data": "not base64!"})", Recovery::PROCESSING, ""},
        {200, R"({"data": "PHBsaXN0Lz4"})", Recovery::PROCESSING, ""},
        {200, R"({"data": ""})", Recovery::PROCESSING, ""},
        {200, R"(["data"])", Recovery::PROCESSING, ""},
        {200, R"({"data": "PHBsaXN0Lz4=")", Recovery::PROCESSING, ""},
        {200, "", Recovery::PROCESSING, ""},
        {500, R"({"errors": {"code": 2}})", Recovery::PROCESSING, ""},
        {0, R"({"data": "PHBsaXN0Lz4="})", Recovery::PROCESSING, ""},
    };
    for (const auto& c : cases) {
        std::string storeText = "left over";
        EXPECT_EQ(SavegameServiceAnswer::readRecovery(c.status, c.body, storeText), c.expected)
            << c.status << " " << c.body;
        EXPECT_EQ(storeText, c.storeText) << c.body;
    }
}

TEST(SavegameServiceAnswerTest, UploadCountsOnlyTheValueTrue) {
    const struct {
        int status;
        const char* body;
        bool accepted;
    } cases[] = {
        {200, R"({"data": true})", true},  {200, R"({"data": "true"})", false},
        {200, R"({"data": 1})", false},    {200, R"({"data": false})", false},
        {200, R"({"errors": {}})", false}, {200, "true", false},
        {201, R"({"data": true})", false}, {200, R"({"data": true)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SavegameServiceAnswer::readUploadAccepted(c.status, c.body), c.accepted) << c.body;
    }
}

TEST(SavegameServiceSettingsTest, EnvironmentOverridesOnlyAcceptableValues) {
    const struct {
        const char* address;
        const char* gameId;
        const char* expectedAddress;
        const char* expectedGameId;
    } cases[] = {
        {"https://saves.example.org/api", "42", "https://saves.example.org/api/", "42"},
        {"http://127.0.0.1:8080/", "7", "http://127.0.0.1:8080/", "7"},
        {"http://saves.example.org/", "4x", SavegameServiceSettings::DEFAULT_BASE_ADDRESS,
         SavegameServiceSettings::DEFAULT_GAME_ID},
        {"https:///", "", SavegameServiceSettings::DEFAULT_BASE_ADDRESS,
         SavegameServiceSettings::DEFAULT_GAME_ID},
        {"https://saves.example.org/?x=1", "-1", SavegameServiceSettings::DEFAULT_BASE_ADDRESS,
         SavegameServiceSettings::DEFAULT_GAME_ID},
        {"file:///etc/", "1 ", SavegameServiceSettings::DEFAULT_BASE_ADDRESS,
         SavegameServiceSettings::DEFAULT_GAME_ID},
        // What precedes an '@' is a login, not the host.
        {"http://localhost:8080@127.0.0.1:48123/", "1", SavegameServiceSettings::DEFAULT_BASE_ADDRESS, "1"},
        {"http://localhost@saves.example.org/", "1", SavegameServiceSettings::DEFAULT_BASE_ADDRESS, "1"},
        {"https://player:secret@saves.example.org/", "1", SavegameServiceSettings::DEFAULT_BASE_ADDRESS, "1"},
        {"http://localhost:48123/", "1", "http://localhost:48123/", "1"},
    };
    for (const auto& c : cases) {
        setenv(SavegameServiceSettings::BASE_ADDRESS_VARIABLE, c.address, 1);
        setenv(SavegameServiceSettings::GAME_ID_VARIABLE, c.gameId, 1);
        const SavegameServiceSettings settings = SavegameServiceSettings::fromEnvironment();
        EXPECT_EQ(settings.baseAddress, c.expectedAddress) << c.address;
        EXPECT_EQ(settings.gameId, c.expectedGameId) << c.gameId;
    }
    unsetenv(SavegameServiceSettings::BASE_ADDRESS_VARIABLE);
    unsetenv(SavegameServiceSettings::GAME_ID_VARIABLE);
    EXPECT_EQ(SavegameServiceSettings::fromEnvironment().urlFor("getsavegame"),
              std::string(SavegameServiceSettings::DEFAULT_BASE_ADDRESS) + "getsavegame");
}

}  // namespace
