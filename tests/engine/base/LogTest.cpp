// Log: formatting and delivery of debug lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

// Collects log lines through a handler to check printf-style formatting, then removes the handler,
// so the count of three shows that the fourth line went elsewhere.
TEST(LogTest, FormatsOneLinePerCallForTheHandler) {
    std::vector<std::string> lines;
    engine::setLogHandler([&](const std::string& line) { lines.push_back(line); });
    engine::log("Storage nicht initialisiert!");
    engine::log("%s=%d (%.2f)", "coins", 12, 0.5);
    // Long enough to show that a line is not cut to a small buffer.
    engine::log("%s", std::string(5000, 'x').c_str());
    engine::setLogHandler(nullptr);
    engine::log("to standard error, not to the handler");

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Storage nicht initialisiert!");
    EXPECT_EQ(lines[1], "coins=12 (0.50)");
    EXPECT_EQ(lines[2], std::string(5000, 'x'));
}
