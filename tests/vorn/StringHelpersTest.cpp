// The toolkit's string helpers: trimming by signed byte value and printf-style number texts.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "util/StringHelpers.h"

namespace {

TEST(StringHelpers, TrimRemovesBytesUpToSpaceAndAllHighBytesAtBothEnds) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  \t hello  world \r\n", "hello  world"},
        {"\xEF\xBB\xBF#;en", "#;en"},  // byte-order mark
        {"caf\xC3\xA9", "caf"},        // non-ASCII end
        {"\x01x\x7F", "x\x7F"},        // DEL is above 32 as a signed byte
        {" \n\t\xFF ", ""},
        {"", ""},
    };
    for (auto [text, expected] : cases) {
        vorn::trimString(text);
        EXPECT_EQ(text, expected);
    }
}

TEST(StringHelpers, NumberTextsFollowPrintf) {
    EXPECT_EQ(vorn::intToString(INT_MIN), "-2147483648");
    EXPECT_EQ(vorn::intToString(0), "0");
    EXPECT_EQ(vorn::floatToString(2.5f, 0), "2");  // round half to even
    EXPECT_EQ(vorn::floatToString(0.125f, 2), "0.12");
    EXPECT_EQ(vorn::floatToString(1.0f, -1), "1.000000");
    EXPECT_EQ(vorn::floatToString(-3.14159f, 3), "-3.142");
    // Longer texts are cut at 31 characters.
    EXPECT_EQ(vorn::floatToString(1e30f, -1), std::string("1000000015047466219876688855040"));
}

}  // namespace
