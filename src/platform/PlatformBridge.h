// The game's only way to the host application: its calls, the two-player connection and the host's events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HostApplication;

// Scenes and the model never talk to the host directly: everything goes through these static calls,
// which add the game's own side effects (settings, loading indicators, Base64 payloads) and skip the
// call when no host is installed. Host events may arrive on any thread; they are copied and run on the
// main thread, where the built-in handling and the subscribed handlers see them in arrival order.
class PlatformBridge {
public:
    // Kinds of loading indicator the host shows.
    static constexpr int LOADING_GAME_SERVICES = 1;
    static constexpr int LOADING_MULTIPLAYER_CONNECTION = 2;
    static constexpr int LOADING_MULTIPLAYER_SEED = 3;
    static constexpr int LOADING_VIDEO_AD = 4;

    // Storage key of the setting that makes the next start log in to the game services silently.
    static constexpr const char* AUTO_LOGIN_KEY = "game_services_auto_login";
    // Message shown when a loaded saved game is refused and the store is kept.
    static constexpr const char* SNAPSHOT_REFUSED_MESSAGE_KEY = "system_snapshot_restore_failure";
    // Storage key of the tracker's user id.
    static constexpr const char* TRACKER_USER_ID_KEY = "tracker_user_id";

    // Hands a function to the main thread (the engine scheduler's thread-safe queue).
    using MainThreadQueue = std::function<void(std::function<void()>)>;
    // Receives the three event arguments on the main thread.
    using EventHandler =
        std::function<void(const std::string& a1, const std::string& a2, const std::string& a3)>;

    // Two-player real-time connection through the host.
    class MultiplayerClient {
    public:
        using ConnectionCallback = std::function<void(bool connected, const std::string& message)>;
        using MessageReceiver =
            std::function<void(const std::string& name, const std::vector<uint8_t>& data)>;

        // Nothing while connected; otherwise asks the host and shows the connection indicator.
        static void connect(bool openInvitations, int maxLevel);
        static void disconnect();
        // Sends only while connected; the bytes travel as standard Base64.
        static void sendMessageWithData(const std::string& name, const std::vector<uint8_t>& data);
        static bool isConnected();

        static void registerConnectionCallback(ConnectionCallback callback);
        static void unregisterConnectionCallback();
        static void registerMessageReceiver(MessageReceiver receiver);
        static void unregisterMessageReceiver();

    private:
        friend class PlatformBridge;

        static void _onConnected(const std::string& result, const std::string& message);
        static void _onReceiveMessage(const std::string& name, const std::string& payload);

        static bool _connected;
        static ConnectionCallback _connectionCallback;
        static MessageReceiver _msgReceiver;
    };

    // Wiring done at launch, before the host may send events. The host is not owned.
    static void setHost(HostApplication* host);
    static HostApplication* getHost();
    static void setMainThreadQueue(MainThreadQueue queue);

    // Subscribes to a host event by name (main thread); handlers run in subscription order after the
    // bridge's own handling. Returns an id for removeEventHandler. Removal during dispatch is safe.
    static int addEventHandler(const std::string& name, EventHandler handler);
    static void removeEventHandler(int id);

    static void showMessage(const std::string& text);
    static void setLoadingAnimationVisible(bool visible, int kind);
    static void openStorePage();
    static void openUrl(const std::string& address);
    static bool offersQuit();
    static bool confirmQuit();
    static void requestKeyboardInput(const std::string& tag);
    static void showStorageCorruptionSupportFeedback(const std::string& word);
    static void playVideoAd(bool withSound);
    static void initTuneTracker(const std::string& userId, bool returningPlayer);
    static void trackTuneLevelAchievedEvent(int level);
    static void requestGameServicesLoginState();
    // remember: an explicit login by the player, kept for the next start; the silent login passes false.
    static void loginToGameServices(bool remember);
    static void logoutOfGameServices();
    static void showLeaderboard();
    static void showAchievements();
    static void uploadScore(int score);
    static void uploadAchievement(const std::string& id, int value);
    // Offers the cloud snapshots, handing over the highest level and the whole store file.
    static void showSnapshots();

    // The locale text of the key; the key itself when the table lacks it, so a gap shows on screen.
    static std::string getLocaleString(const std::string& key);
    // The tracker's user id, made once and kept in the store.
    static std::string getTrackerUserId();

    // Copies the event and queues it for the main thread; returns at once. Any thread.
    static void receiveEvent(const std::string& name, const std::string& a1, const std::string& a2,
                             const std::string& a3);

private:
    struct Subscription {
        int id;
        std::string name;
        EventHandler handler;
    };

    static void _dispatchEvent(const std::string& name, const std::string& a1, const std::string& a2,
                               const std::string& a3);
    static void _runEventHandlers(const std::string& name, const std::string& a1, const std::string& a2,
                                  const std::string& a3);
    // Replaces the store by a saved game's store file when it is one; false (and a message to the
    // player) when the store was kept.
    static bool _installSnapshot(const std::string& storeText);

    static HostApplication* _host;
    static MainThreadQueue _mainThreadQueue;
    static std::vector<Subscription> _subscriptions;
    static int _nextSubscriptionId;
    static std::string _trackerUserId;
};
