// The support flow for a damaged store against a real local savegame service: recovery, upload, decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "app/StorageSupport.h"
#include "engine/base/PropertyList.h"
#include "support/FailingFileSystemCalls.h"
#include "support/GameSceneTestSupport.h"
#include "support/LocalHttpServer.h"
#include "util/Base64.h"
#include "vorn/storage/Storage.h"

using engine::Director;

namespace {

const char* const EMAIL = "a+b@example.org";
const char* const ENCODED_EMAIL = "a%2bb%40example%2eorg";
const char* const DEVICE_ID = "AB12CD34EF56GH78";

std::string percentDecode(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::map<std::string, std::string> formFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= body.size()) {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string pair = body.substr(start, end - start);
        const size_t equals = pair.find('=');
        fields[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
        start = end + 1;
    }
    return fields;
}

class StorageSupportTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Director::getInstance()->runWithScene(engine::Scene::create());
        step();
        StorageSupport::listenToHostEvents();
        useService(_service.url("/"));
        // A good store to be repaired into, then the same file edited.
        vorn::Storage::write("num_coins", 1234);
        _repairedStore = vorn::Storage::readRaw();
        corruptStore();
        _damagedStore = vorn::Storage::readRaw();
    }

    static void useService(const std::string& baseAddress) {
        SavegameServiceSettings settings;
        settings.baseAddress = baseAddress;
        settings.gameId = "17";
        StorageSupport::setServiceSettings(settings);
    }

    void answer(int status, const std::string& body) {
        std::lock_guard lock(_mutex);
        _answer = {status, body};
    }

    void writeMarker() const {
        const engine::VariantMap marker{{"email", EMAIL}, {"id", DEVICE_ID}};
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(
            marker, StorageSupport::getMarkerFilePath()));
    }

    static bool markerExists() {
        return engine::FileUtils::getInstance()->isFileExist(StorageSupport::getMarkerFilePath());
    }

    // Waits for the one feedback word the flow ends with.
    std::string feedback() {
        const auto calls = [&] { return _host.callsOf("showStorageCorruptionSupportFeedback"); };
        if (!stepUntil([&] { return !calls().empty(); })) return "(none)";
        EXPECT_EQ(calls().size(), 1u);
        return calls().front().args.at(0);
    }

    std::string storeFileText() const {
        return engine::FileUtils::getInstance()->getStringFromFile(_store.storeFile().string());
    }

    std::mutex _mutex;
    LocalHttpServer::Answer _answer;
    LocalHttpServer _service{[this](const LocalHttpServer::Request&) {
        std::lock_guard lock(_mutex);
        return _answer;
    }};
    std::string _repairedStore;
    std::string _damagedStore;
};

TEST_F(StorageSupportTest, RecoveryInstallsOnlyASignedStoreResetsOrWaits) {
    enum class After { REPAIRED, RESET, UNCHANGED };
    const std::string edited = [this] {
        std::string text = _repairedStore;
        text.replace(text.find("1234"), 4, "9999");
        return text;
    }();
    const std::string emptyStore = engine::PropertyList::serialize(engine::VariantMap{});
    const auto data = [](const std::string& store) {
        return R"({"data": ")" + Base64::encode(store) + "\"}";
    };
    const struct {
        const char* name;
        int status;
        bool reachable;
        std::string body;
        const char* feedback;
        After after;
    } cases[] = {
        {"repaired", 200, true, data(_repairedStore), "responseSuccess", After::REPAIRED},
        {"still processing", 200, true, R"({"errors": {"code": 1}})", "responseProcessing", After::UNCHANGED},
        {"unrepairable", 200, true, R"({"errors": {"code": 2}})", "responseFailure", After::RESET},
        {"server error", 503, true, data(_repairedStore), "responseProcessing", After::UNCHANGED},
        {"no service", 200, false, "", "responseProcessing", After::UNCHANGED},
        {"answer is not a store", 200, true, data("<html>busy</html>"), "responseProcessing",
         After::UNCHANGED},
        {"answer has a stale digest", 200, true, data(edited), "responseProcessing", After::UNCHANGED},
        {"answer is an empty store", 200, true, data(emptyStore), "responseProcessing", After::UNCHANGED},
        {"answer is truncated", 200, true, data(_repairedStore.substr(0, _repairedStore.size() / 2)),
         "responseProcessing", After::UNCHANGED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        corruptStore();
        _damagedStore = vorn::Storage::readRaw();
        writeMarker();
        _host.clearCalls();
        answer(c.status, c.body);
        useService(c.reachable ? _service.url("/") : "http://127.0.0.1:1/");
        const size_t requestsBefore = _service.requests().size();

        StorageSupport::start();
        EXPECT_EQ(feedback(), c.feedback);
        if (c.reachable) {
            ASSERT_EQ(_service.requests().size(), requestsBefore + 1);
            const LocalHttpServer::Request request = _service.requests().back();
            EXPECT_EQ(request.method, "GET");
            EXPECT_EQ(request.path, std::string("/getsavegame?gameId=17&email=") + ENCODED_EMAIL +
                                        "&deviceId=" + DEVICE_ID);
        }
        switch (c.after) {
            case After::REPAIRED:
                EXPECT_EQ(storeFileText(), _repairedStore);
                EXPECT_FALSE(markerExists());
                // Until the game quits nothing may write over the repaired file.
                vorn::Storage::write("num_coins", 1);
                EXPECT_EQ(storeFileText(), _repairedStore);
                _store.reopen();
                EXPECT_FALSE(vorn::Storage::isCorrupted());
                EXPECT_EQ(vorn::Storage::read("num_coins", 0).asInt(), 1234);
                break;
            case After::RESET:
                EXPECT_FALSE(markerExists());
                _store.reopen();
                EXPECT_FALSE(vorn::Storage::isCorrupted());
                EXPECT_TRUE(vorn::Storage::read("num_coins", engine::Variant()).isNull());
                break;
            case After::UNCHANGED:
                EXPECT_TRUE(markerExists());
                EXPECT_TRUE(vorn::Storage::isCorrupted());
                EXPECT_EQ(storeFileText(), _damagedStore);
                break;
        }
    }
}

TEST_F(StorageSupportTest, RepairThatCannotBeWrittenStaysOpenUntilTheNextStart) {
    answer(200, R"({"data": ")" + Base64::encode(_repairedStore) + "\"}");
    for (const FileSystemFailure failure : {FileSystemFailure::OPEN, FileSystemFailure::SHORT_WRITE}) {
        SCOPED_TRACE(static_cast<int>(failure));
        corruptStore();
        _damagedStore = vorn::Storage::readRaw();
        writeMarker();
        _host.clearCalls();
        FailingFileSystemCalls calls(failure);
        vorn::Storage::setFileSystemCalls(&calls);
        StorageSupport::start();
        EXPECT_EQ(feedback(), "responseProcessing");
        vorn::Storage::setFileSystemCalls(nullptr);
        EXPECT_TRUE(markerExists());
        EXPECT_EQ(storeFileText(), _damagedStore);

        // The next start, with a working disk.
        _store.reopen();
        ASSERT_TRUE(vorn::Storage::isCorrupted());
        _host.clearCalls();
        StorageSupport::start();
        EXPECT_EQ(feedback(), "responseSuccess");
        EXPECT_FALSE(markerExists());
        _store.reopen();
        EXPECT_EQ(vorn::Storage::read("num_coins", 0).asInt(), 1234);
    }
}

TEST_F(StorageSupportTest, UploadSendsTheDamagedStoreAndRecordsOnlyAnAcceptedRequest) {
    const struct {
        int status;
        const char* body;
        const char* feedback;
    } cases[] = {
        {200, R"({"data": true})", "requestSuccess"},
        {200, R"({"data": "true"})", "requestFailure"},
        {500, R"({"data": true})", "requestFailure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body + std::to_string(c.status));
        engine::FileUtils::getInstance()->removeFile(StorageSupport::getMarkerFilePath());
        _host.clearCalls();
        answer(c.status, c.body);
        _host.sendEvent("keyboardInput", StorageSupport::KEYBOARD_INPUT_TAG, EMAIL);
        EXPECT_EQ(feedback(), c.feedback);

        const LocalHttpServer::Request request = _service.requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/storesavegame");
        std::map<std::string, std::string> fields = formFields(request.body);
        EXPECT_EQ(fields.size(), 4u);
        EXPECT_EQ(fields["gameId"], "17");
        EXPECT_EQ(fields["email"], ENCODED_EMAIL) << "the plus sign survives";
        const std::string deviceId = fields["deviceId"];
        EXPECT_EQ(deviceId.size(), 16u);
        EXPECT_TRUE(std::all_of(deviceId.begin(), deviceId.end(), [](char ch) { return std::isalnum(ch); }));
        std::string content;
        ASSERT_TRUE(Base64::decode(percentDecode(fields["content"]), content));
        EXPECT_EQ(content, _damagedStore);

        EXPECT_EQ(markerExists(), std::string(c.feedback) == "requestSuccess");
        if (markerExists()) {
            const engine::VariantMap marker =
                engine::FileUtils::getInstance()->getValueMapFromFile(StorageSupport::getMarkerFilePath());
            EXPECT_EQ(marker.at("email").asString(), EMAIL);
            EXPECT_EQ(marker.at("id").asString(), deviceId);
        }
    }
}

TEST_F(StorageSupportTest, PlayersDecisionsResetOrQuitWithoutARequest) {
    _host.sendEvent("keyboardInput", "playerName", "__reset");
    _host.sendEvent("keyboardInput", StorageSupport::KEYBOARD_INPUT_TAG, StorageSupport::RESET_ANSWER);
    step();
    EXPECT_FALSE(vorn::Storage::isCorrupted());
    EXPECT_FALSE(Director::getInstance()->isEnding());
    _store.reopen();
    EXPECT_FALSE(vorn::Storage::isCorrupted()) << "a valid, empty store";
    EXPECT_TRUE(_store.entriesOnDisk().count("num_coins") == 0);

    _host.sendEvent("keyboardInput", StorageSupport::KEYBOARD_INPUT_TAG, StorageSupport::CANCEL_ANSWER);
    step(3);
    EXPECT_TRUE(Director::getInstance()->isEnding());
    EXPECT_TRUE(_service.requests().empty());

    Director::purge();
    _host.sendEvent("storageCorruptionSupportFeedback");
    step();
    EXPECT_TRUE(Director::getInstance()->isEnding()) << "the player confirmed the feedback";
}

TEST_F(StorageSupportTest, MarkerWithoutAddressAsksThePlayerAgain) {
    const engine::VariantMap marker{{"id", DEVICE_ID}};
    ASSERT_TRUE(
        engine::FileUtils::getInstance()->writeValueMapToFile(marker, StorageSupport::getMarkerFilePath()));
    StorageSupport::start();
    EXPECT_EQ(_host.callsOf("requestKeyboardInput"),
              (std::vector<HostCall>{{"requestKeyboardInput", {StorageSupport::KEYBOARD_INPUT_TAG}}}));
    step(3);
    EXPECT_TRUE(_service.requests().empty());
}

}  // namespace
