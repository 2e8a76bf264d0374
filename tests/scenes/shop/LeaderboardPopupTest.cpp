// The shop's leaderboard on the real engine headless: the host's rows drawn page by page, opening on
// the player's own place, and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShopSceneTestSupport.h"
#include "engine/Director.h"
#include "scenes/shop/LeaderboardPopup.h"
#include "vorn/Button.h"
#include "vorn/Text.h"

namespace {

// Drives the leaderboard inside a complete shop scene. Each scene test enters the shop, sends the
// host's event with tab-separated rows and the player's rank, and steps until the popup has
// opened. It then looks up labels and buttons by node name, and leaves by the OK button or the
// back key. The row parser is also tested alone, without a scene.
class LeaderboardPopupTest : public ShopSceneTest {
protected:
    // The first node of that name below root, depth first.
    static engine::Node* find(engine::Node* root, const std::string& name) {
        // A child is compared before its own children, and the root itself is not compared. A name
        // found nowhere gives null.
        for (engine::Node* child : root->getChildren()) {
            if (child->getName() == name) return child;
            if (engine::Node* found = find(child, name)) return found;
        }
        return nullptr;
    }
    // Null both for a missing name and for a node that is not a text, as dynamic_cast passes null
    // through.
    static vorn::Text* label(const std::string& name) {
        return dynamic_cast<vorn::Text*>(find(engine::Director::getInstance()->getRunningScene(), name));
    }
    // A node with its own flag set still does not show below a hidden parent, so the whole chain
    // up to the root is checked. For null the loop does not run and the answer is true.
    static bool isVisible(const engine::Node* node) {
        for (; node; node = node->getParent()) {
            if (!node->isVisible()) return false;
        }
        return true;
    }
    // The top hundred, then the player at 131 between its neighbours.
    static std::string board() {
        // Gives 103 rows of rank, name and level. The ranks jump from 100 to 130, so a row's place
        // in the list and its rank differ from there on.
        std::string rows;
        for (int rank = 1; rank <= 100; ++rank)
            rows += std::to_string(rank) + "\tPlayer " + std::to_string(rank) + "\t" +
                    std::to_string(500 - rank) + "\n";
        for (int rank = 130; rank <= 132; ++rank)
            rows += std::to_string(rank) + "\t" + (rank == 131 ? "Ann" : "Neighbour") + "\t9\n";
        return rows;
    }
};

}  // namespace

TEST_F(LeaderboardPopupTest, RowsAreReadAsTheHostWritesThemAndNothingElse) {
    // Four rows are dropped: one without tabs, one with an empty level, one with a negative rank
    // and one with tabs inside the name. The last row counts although no line break ends it, and
    // the UTF-8 bytes of a name pass through unchanged.
    const auto rows = LeaderboardPopup::parseRows(
        "1\tBob\t30\n2\tJ\xC3\xB6rg der Zweite\t12\nbroken\n3\tNo "
        "level\t\n-4\tNegative\t1\n5\tTabs\tin\tname\t2\n6\tCid\t7");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Bob");
    EXPECT_EQ(rows[1].name, "J\xC3\xB6rg der Zweite");
    EXPECT_EQ((std::vector<int>{rows[0].rank, rows[1].rank, rows[2].rank}), (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(rows[2].level, 7);
}

TEST_F(LeaderboardPopupTest, OpensOnThePlayersOwnPageAndTurnsPages) {
    ShopScene* shop = enterShopAndSettle();
    ASSERT_TRUE(shop);
    LeaderboardPopup* popup = shop->getLeaderboardPopup();
    // "131" is the player's rank, not the row's index, so the popup has to search the rows for it.
    sendEvent(LeaderboardPopup::EVENT, board(), "131");
    step(framesFor(0.6f));
    ASSERT_TRUE(popup->isShown());
    EXPECT_TRUE(shop->isModalPopupShown());
    // 103 rows, seven a page: Ann's row (the 102nd) is on the last page, after 99, 100 and 130.
    EXPECT_EQ(popup->getPageCount(), 15);
    // Pages and rows count from 0: the player's index 101 is 14 x 7 + 3, hence page 14 and row 3.
    EXPECT_EQ(popup->getPage(), 14);
    EXPECT_EQ(label(LeaderboardPopup::rowName(3) + "_name")->getText(), "Ann");
    EXPECT_EQ(label(LeaderboardPopup::rowName(3) + "_rank")->getText(), "131.");
    // The player's own row has its own colour; the others stay white.
    EXPECT_EQ(label(LeaderboardPopup::rowName(3) + "_rank")->getColor(), engine::Color3B(26, 187, 91));
    EXPECT_EQ(label(LeaderboardPopup::rowName(0) + "_name")->getColor(), engine::Color3B::WHITE);
    EXPECT_FALSE(isVisible(find(popup, "leaderboard_next")));
    EXPECT_FALSE(isVisible(find(popup, "leaderboard_offline")));

    tap(find(popup, "leaderboard_previous"));
    EXPECT_EQ(popup->getPage(), 13);
    // Page 13 begins at index 13 x 7 = 91, which is rank 92.
    EXPECT_EQ(label(LeaderboardPopup::rowName(0) + "_name")->getText(), "Player 92");
    EXPECT_TRUE(isVisible(find(popup, "leaderboard_next")));

    tap(find(popup, "leaderboard_ok"));
    step(framesFor(0.6f));
    EXPECT_FALSE(popup->isShown());
    EXPECT_FALSE(shop->isModalPopupShown());
}

TEST_F(LeaderboardPopupTest, OfflineTheBoardSaysSoAndTheBackKeyClosesIt) {
    ShopScene* shop = enterShopAndSettle();
    ASSERT_TRUE(shop);
    // The fourth argument brings up the offline notice; the rows are still shown. A single row
    // makes a single page, so there is no way back to offer.
    _host.sendEvent(LeaderboardPopup::EVENT, "1\tAnn\t7\n", "1", "offline");
    step(framesFor(0.6f));
    LeaderboardPopup* popup = shop->getLeaderboardPopup();
    ASSERT_TRUE(popup->isShown());
    EXPECT_TRUE(isVisible(find(popup, "leaderboard_offline")));
    EXPECT_EQ(popup->getPageCount(), 1);
    EXPECT_FALSE(isVisible(find(popup, "leaderboard_previous")));
    releaseBackKey();
    // Closing takes time as well, so isShown() is asked after the same 0.6 seconds as for opening.
    step(framesFor(0.6f));
    EXPECT_FALSE(popup->isShown());
}
