// ImageHeader: the size a PNG or JPEG claims, from its first bytes.
#include <gtest/gtest.h>

#include "engine/ImageHeader.h"
#include "engine/ImageTestSupport.h"

using engine::ImageHeader;

TEST(ImageHeaderTest, ReadsTheClaimedSizeOrNothing) {
    using Bytes = std::vector<uint8_t>;
    Bytes truncatedPng = imagetest::pngClaiming(300, 200);
    // In a PNG the width fills bytes 16 to 19 and the height bytes 20 to 23, so 20 bytes hold a
    // complete width but no height. The reader must then give nothing, not half a size.
    truncatedPng.resize(20);
    Bytes jpegWithoutFrame = imagetest::jpegClaiming(300, 200);
    jpegWithoutFrame.resize(jpegWithoutFrame.size() - 10);
    // Starts as a JPEG but reaches its scan before any frame has stated a size, so the reader must
    // give up there.
    Bytes scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<std::pair<int, int>> size;
    };
    // The huge PNG is reported as it stands: the reader only tells the claimed size and sets no
    // upper limit, while a side of 0 counts as no size.
    const std::vector<Case> cases = {
        {"png", imagetest::pngClaiming(300, 200), std::pair{300, 200}},
        {"huge png", imagetest::pngClaiming(60000, 60000), std::pair{60000, 60000}},
        {"jpeg after other segments and fill bytes", imagetest::jpegClaiming(640, 480), std::pair{640, 480}},
        {"png cut in its header", truncatedPng, std::nullopt},
        {"png of no pixels", imagetest::pngClaiming(0, 5), std::nullopt},
        {"jpeg cut before its frame", jpegWithoutFrame, std::nullopt},
        {"jpeg scan before a frame", scanFirst, std::nullopt},
        {"another format", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, std::nullopt},
        {"nothing", Bytes{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // For the empty case data() may be null, so the length has to be checked before any byte
        // is read.
        const std::optional<ImageHeader> header = ImageHeader::read(c.bytes.data(), c.bytes.size());
        // Has to be an ASSERT: past this point a header implies an expected size, which makes the
        // dereference of c.size below valid.
        ASSERT_EQ(header.has_value(), c.size.has_value()) << c.what;
        if (header) {
            EXPECT_EQ(std::pair(header->width, header->height), *c.size) << c.what;
        }
    }
}
