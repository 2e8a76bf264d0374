// LeaderboardPopup: the shop's leaderboard, page by page: the top players and the player's own place.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace vorn {
class Button;
class Text;
}  // namespace vorn

// The host fetches the board when the panel's leaderboard entry is pressed and hands it over as
// the event "receivedLeaderboard" (rows "RANK\tNAME\tLEVEL" one per line, the player's own rank,
// and "offline" when only this computer's best could be shown); the popup draws it in the shop's
// style, ROWS_PER_PAGE rows a page, opening on the page with the player's own row in green. While
// shown it locks the rest of the scene under its own id, as the achievements list does.
class LeaderboardPopup : public engine::Node {
public:
    static constexpr const char* EVENT = "receivedLeaderboard";
    static constexpr int LOCK_ID = 14;
    static constexpr int SHOW_ACTION_TAG = 3;
    static constexpr int BUTTON_TOUCH_PRIORITY = 1;
    static constexpr int ROWS_PER_PAGE = 7;

    struct Row {
        int rank = 0;
        std::string name;
        int level = 0;
    };

    static LeaderboardPopup* create(engine::Node* scene);
    // The event's rows; malformed lines are left out.
    static std::vector<Row> parseRows(const std::string& text);

    void display(std::vector<Row> rows, int ownRank, bool offline);
    void hide();
    bool isShown() const { return _shown; }
    int getPage() const { return _page; }
    int getPageCount() const;

    // Node names: "leaderboard_row_N" (N from 0 on the page) with its "_rank", "_name" and "_level"
    // labels, "leaderboard_previous", "leaderboard_next", "leaderboard_ok", "leaderboard_offline".
    static std::string rowName(int k) { return "leaderboard_row_" + std::to_string(k); }

private:
    LeaderboardPopup() = default;
    bool _init(engine::Node* scene);
    vorn::Button* _createButton(const std::string& text, const std::string& name,
                                std::function<void()> action);
    void _showPage(int page);
    void _setOwnButtonsLocked(bool locked);

    engine::Node* _scene = nullptr;
    float _width = 0.0f;
    float _height = 0.0f;
    engine::Node* _rowsLayer = nullptr;
    vorn::Text* _offlineLabel = nullptr;
    vorn::Button* _previousButton = nullptr;
    vorn::Button* _nextButton = nullptr;
    vorn::Button* _okButton = nullptr;
    std::vector<Row> _rows;
    int _ownRank = 0;
    int _page = 0;
    bool _shown = false;
};
