// vorn::Text against real glyph atlases: resolution choice, line layout, outline, colour, tween keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "TextTestFont.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "support/Utf8Cases.h"
#include "vorn/Text.h"

using engine::Color3B;
using engine::Node;
using vorn::Text;

namespace {

// Builds labels from atlases with known glyph sizes and reads positions, tags, colours and opacity
// back from their node trees. A label's glyph container holds one child per line, and each line
// holds its glyph and outline images; lineOf and imagesOf walk that tree for the tests. Positions
// inside the container are in atlas pixels, while the content size and the container's own
// position are in label units, so expected values often differ by the container's scale. The fonts
// are made once, before the first test of the suite.
const Color3B WHITE(255, 255, 255);
const Color3B OUTLINE(26, 36, 59);
const Color3B GREEN(26, 187, 91);
constexpr float EPS = 1e-3f;

// Glyph images (tag != 0) and outline images (tag 0) of one line, in child order.
std::vector<Node*> imagesOf(Node* line, bool outlines) {
    std::vector<Node*> images;
    for (Node* child : line->getChildren()) {
        if ((child->getTag() == 0) == outlines) images.push_back(child);
    }
    return images;
}

Node* lineOf(Text* label, size_t index) {
    return label->getGlyphContainer()->getChildren().at(index);
}

// Small generated fonts whose glyph sizes the layout checks know in advance.
class TextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Only the "0" glyph decides the reference heights.
        const std::array<int, 4> ladder = {96, 64, 48, 32};
        // Index r runs from the largest resolution to the smallest, so the names pair with falling
        // heights: large 96, medium 64, small 48, tiny 32.
        for (int r = 0; r < 4; ++r) makeTestFont("ladder", Text::resolutionName(r), ladder[r], "0");
        // This font has no medium or tiny atlas, so a size of 50 must step over the hole: 48 is
        // too small and the next one up is 96.
        makeTestFont("gapped", "large", 96, "0");
        makeTestFont("gapped", "small", 48, "0");
        // Line height 64 with the glyph widths the layout checks use.
        makeTestFont("metrics", "medium", 64, "0AB", {{'0', 40}, {'A', 30}, {'B', 32}});
    }
    void TearDown() override { engine::Director::purge(); }

    static Text* metrics(const std::string& text) {
        // Size 32 on a line height of 64 scales the container by 0.5, and spacing 0 leaves the
        // default gap between glyphs.
        return Text::create(text, "metrics", 32.0f, WHITE, 0.0f);
    }
};

TEST_F(TextTest, ChoosesTheSmallestResolutionThatStillReachesTheSize) {
    struct Case {
        const char* font;
        float size;
        const char* resolution;
        float lineHeight;
    };
    // A resolution whose height equals the size counts as reaching it: 48 takes small, while 50
    // takes medium. Size 120 exceeds them all and falls back to the largest, 96.
    const Case cases[] = {
        {"ladder", 50, "medium", 64}, {"ladder", 48, "small", 48}, {"ladder", 20, "tiny", 32},
        {"ladder", 120, "large", 96}, {"gapped", 50, "large", 96}, {"gapped", 40, "small", 48},
    };
    for (const Case& c : cases) {
        Text* label = Text::create("0", c.font, c.size, WHITE, 0.0f);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getResolutionName(), c.resolution) << c.font << " " << c.size;
        EXPECT_FLOAT_EQ(label->getLineHeight(), c.lineHeight) << c.font << " " << c.size;
        EXPECT_FLOAT_EQ(label->getGlyphContainer()->getScale(), c.size / c.lineHeight);
        EXPECT_NEAR(label->getContentSize().height, c.size, EPS) << "one line is the requested size high";
    }
}

TEST_F(TextTest, ResolutionTableWithoutPreparedResolutions) {
    EXPECT_EQ(Text::chooseResolution({0, 64, 0, 32}, 100), 1) << "the first prepared one when none reaches";
    EXPECT_EQ(Text::chooseResolution({0, 0, 0, 0}, 10), 0);
    EXPECT_EQ(Text::resolutionName(7), std::string("tiny"));
}

TEST_F(TextTest, LaysOutGlyphsSpacesAndLines) {
    struct Case {
        const char* text;
        float width;
        float height;
        std::vector<std::vector<float>> glyphX;  // per line, container units
    };
    // Each glyph, the last of a line included, is followed by this gap, so AB is 30 + 2.56 + 32 +
    // 2.56 = 67.12 wide, or 33.56 at scale 0.5.
    const float gap = 0.04f * 64;   // 2.56
    // A space only moves the next glyph along: it adds no image and no gap of its own.
    const float space = 0.3f * 64;  // 19.2
    // The width comes from the widest line even if that line holds only spaces: 2 * 19.2 = 38.4
    // beats the 32.56 of A. In these rows the height is 0 when the last line has no glyph, while a
    // space after a glyph leaves the height as it was. The last literal is split because \xA4B
    // would otherwise be read as a single hex escape.
    const Case cases[] = {
        {"", 0, 0, {{}}},
        {"AB", (30 + gap + 32 + gap) * 0.5f, 32, {{0, 30 + gap}}},
        {"AB\n", (30 + gap + 32 + gap) * 0.5f, 0, {{0, 30 + gap}, {}}},
        {"A\nAB", (30 + gap + 32 + gap) * 0.5f, 64, {{0}, {0, 30 + gap}}},
        {"A  B", (30 + gap + 2 * space + 32 + gap) * 0.5f, 32, {{0, 30 + gap + 2 * space}}},
        {"A ", (30 + gap + space) * 0.5f, 32, {{0}}},
        {"A\n  ", (2 * space) * 0.5f, 0, {{0}, {}}},
        {"A?\xC3\xA4"
         "B",
         (30 + gap + 32 + gap) * 0.5f,
         32,
         {{0, 30 + gap}}},  // no glyph: no advance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        Text* label = metrics(c.text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), c.text);
        EXPECT_NEAR(label->getContentSize().width, c.width, EPS);
        EXPECT_NEAR(label->getContentSize().height, c.height, EPS);
        ASSERT_EQ(label->getGlyphContainer()->getChildrenCount(), c.glyphX.size());
        for (size_t l = 0; l < c.glyphX.size(); ++l) {
            Node* line = lineOf(label, l);
            // A line's y is its vertical middle, measured down from the container's origin: -32
            // for the first line, -96 for the second.
            EXPECT_FLOAT_EQ(line->getPositionY(), -0.5f * 64 - 64.0f * static_cast<float>(l));
            const auto glyphs = imagesOf(line, false);
            ASSERT_EQ(glyphs.size(), c.glyphX[l].size());
            for (size_t g = 0; g < glyphs.size(); ++g) {
                EXPECT_NEAR(glyphs[g]->getPositionX(), c.glyphX[l][g], EPS);
                EXPECT_EQ(glyphs[g]->getAnchorPoint(), engine::Vec2(0, 0.5f));
            }
        }
    }
}

TEST_F(TextTest, GlyphImagesCarryTheirCharacterCode) {
    Text* label = metrics("BA0");
    const auto glyphs = imagesOf(lineOf(label, 0), false);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0]->getTag(), 'B');
    EXPECT_EQ(glyphs[1]->getTag(), 'A');
    EXPECT_EQ(glyphs[2]->getTag(), '0');
}

TEST_F(TextTest, MalformedTextShowsTheGlyphsOfItsReplacement) {
    for (const utf8cases::Case& c : utf8cases::all()) {
        SCOPED_TRACE(c.what);
        const auto tagsOf = [](const std::string& text) {
            std::vector<int> tags;
            // Characters the font lacks leave no tag, so the comparison covers the 0, A and B
            // images of the first line.
            for (Node* glyph : imagesOf(lineOf(metrics(text), 0), false)) tags.push_back(glyph->getTag());
            return tags;
        };
        EXPECT_EQ(tagsOf(c.input), tagsOf(c.sanitized));
    }
}

TEST_F(TextTest, LetterSpacingTightensTheAdvance) {
    Text* label = Text::create("AB", "metrics", 32.0f, WHITE, -0.5f);
    // Spacing is scaled by 0.075 line heights and added to the default gap: (0.04 - 0.0375) * 64 =
    // 0.16, which puts B at 30.16 instead of 32.56.
    const float gap = (0.04f - 0.5f * 0.075f) * 64;
    EXPECT_NEAR(imagesOf(lineOf(label, 0), false)[1]->getPositionX(), 30 + gap, EPS);
    EXPECT_FLOAT_EQ(label->getLetterSpacing(), -0.5f);
}

TEST_F(TextTest, AlignmentAnchorAndItalic) {
    Text* label = metrics("AB\nA");
    const float wide = 30 + 2.56f + 32 + 2.56f;
    const float narrow = 30 + 2.56f;
    for (int alignment : {-1, 0, 1}) {
        label->setAlignment(alignment);
        // Alignment -1, 0 and 1 shifts each line left by none, half or all of its own width: the
        // wide line, 67.12, goes to 0, -33.56 and -67.12.
        EXPECT_NEAR(lineOf(label, 0)->getPositionX(), (alignment + 1) * -0.5f * wide, EPS);
        EXPECT_NEAR(lineOf(label, 1)->getPositionX(), (alignment + 1) * -0.5f * narrow, EPS);
    }
    // The container's origin is the top edge of the text, in label units, so the anchor's share of
    // the height lifts it above the label's origin.
    EXPECT_FLOAT_EQ(label->getGlyphContainer()->getPositionY(), 0.5f * 64)
        << "default anchor 0.5 of height 64";
    label->setAnchorPointY(1.0f);
    EXPECT_FLOAT_EQ(label->getGlyphContainer()->getPositionY(), 64);

    // The outline puts images of both kinds into the lines, so the loops below check that outline
    // and glyph are slanted alike.
    label->setOutline(1, OUTLINE, 255);
    label->setItalic(true);
    for (Node* image : lineOf(label, 0)->getChildren()) EXPECT_FLOAT_EQ(image->getSkewX(), 12.0f);
    // A rebuild keeps the stored alignment, anchor and italic.
    label->setText("A\nAB");
    // The loop above left the alignment at 1, and the second line is now the wide one.
    EXPECT_NEAR(lineOf(label, 1)->getPositionX(), -wide, EPS);
    EXPECT_FLOAT_EQ(label->getGlyphContainer()->getPositionY(), 64);
    for (Node* image : lineOf(label, 1)->getChildren()) EXPECT_FLOAT_EQ(image->getSkewX(), 12.0f);
    label->setItalic(false);
    for (Node* image : lineOf(label, 1)->getChildren()) EXPECT_FLOAT_EQ(image->getSkewX(), 0.0f);
}

TEST_F(TextTest, ContentBoxHoldsEveryGlyphAsAlignedAndAnchored) {
    Text* label = metrics("AB\nA");
    for (int alignment : {-1, 0, 1}) {
        for (float anchor : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(std::to_string(alignment) + " " + std::to_string(anchor));
            label->setAlignment(alignment);
            label->setAnchorPointY(anchor);
            engine::Rect glyphs;
            for (Node* line : label->getGlyphContainer()->getChildren()) {
                for (Node* glyph : line->getChildren()) {
                    // Read from right to left: glyph space to world, then world to the label's own
                    // space, which takes in the offsets and scale of line and container.
                    const engine::Rect box =
                        (label->getWorldToNodeTransform() * glyph->getNodeToWorldTransform())
                            .transformRect(glyph->getContentBox());
                    // The first box replaces the empty rectangle, because a union with it would
                    // draw in the point (0, 0).
                    glyphs = glyphs.size.width > 0 ? glyphs.unionWithRect(box) : box;
                }
            }
            const engine::Rect box = label->getContentBox();
            EXPECT_NEAR(box.getMinY(), glyphs.getMinY(), EPS);
            EXPECT_NEAR(box.getMaxY(), glyphs.getMaxY(), EPS);
            EXPECT_NEAR(box.getMinX(), glyphs.getMinX(), EPS);
            // The last glyph's gap to a next one is part of the line's width.
            EXPECT_NEAR(box.getMaxX(), glyphs.getMaxX() + 2.56f * 0.5f, EPS);
        }
    }
}

TEST_F(TextTest, OutlineImagesSitBehindEachGlyph) {
    struct Case {
        int width;
        size_t perGlyph;
    };
    // Width w gives a square of 2w - 1 offsets per side, hence 1, 9 and 25 images.
    for (const Case& c : {Case{1, 1}, Case{2, 9}, Case{3, 25}}) {
        SCOPED_TRACE(c.width);
        Text* label = metrics("AB");
        label->setOutline(c.width, OUTLINE, 0x1C8);  // only the low 8 bits count
        Node* line = lineOf(label, 0);
        const auto glyphs = imagesOf(line, false);
        const auto outlines = imagesOf(line, true);
        ASSERT_EQ(outlines.size(), glyphs.size() * c.perGlyph);
        // The first glyph's outline images: a square of offsets in steps of 0.05 line heights.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (size_t i = 0; i < c.perGlyph; ++i) {
            Node* outline = outlines[i];
            EXPECT_EQ(outline->getLocalZOrder(), -1);
            EXPECT_EQ(outline->getColor(), OUTLINE);
            EXPECT_EQ(outline->getOpacity(), 0xC8);
            EXPECT_EQ(static_cast<engine::Sprite*>(outline)->getSpriteFrame(),
                      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("metrics/medium/_65"));
            minX = std::min(minX, outline->getPositionX());
            maxX = std::max(maxX, outline->getPositionX());
            minY = std::min(minY, outline->getPositionY());
            maxY = std::max(maxY, outline->getPositionY());
        }
        const float reach = static_cast<float>(c.width - 1) * 0.05f * 64;
        // Outlines are centred on the glyph, half of A's width of 30 from its left edge. Width 3
        // reaches 2 * 3.2 = 6.4, so x runs from 8.6 to 21.4.
        EXPECT_NEAR(minX, 15 - reach, EPS);
        EXPECT_NEAR(maxX, 15 + reach, EPS);
        EXPECT_NEAR(minY, -reach, EPS);
        EXPECT_NEAR(maxY, reach, EPS);
        // Drawn first: after sorting, every outline image precedes every glyph of the line.
        line->sortAllChildren();
        EXPECT_EQ(line->getChildren().at(0)->getTag(), 0);
        EXPECT_NE(line->getChildren().back()->getTag(), 0);
    }
}

TEST_F(TextTest, ColourSparesTheOutlineAndSurvivesRebuilds) {
    Text* label = metrics("AB");
    label->setOutline(1, OUTLINE, 255);
    label->setColor(GREEN);
    EXPECT_EQ(label->getColor(), GREEN);
    for (Node* glyph : imagesOf(lineOf(label, 0), false)) EXPECT_EQ(glyph->getColor(), GREEN);
    for (Node* outline : imagesOf(lineOf(label, 0), true)) EXPECT_EQ(outline->getColor(), OUTLINE);

    // New text: new glyphs in the stored colour, and the outline is rebuilt for them.
    label->setText("BAB");
    EXPECT_EQ(imagesOf(lineOf(label, 0), false).size(), 3u);
    EXPECT_EQ(imagesOf(lineOf(label, 0), true).size(), 3u);
    for (Node* glyph : imagesOf(lineOf(label, 0), false)) EXPECT_EQ(glyph->getColor(), GREEN);
}

TEST_F(TextTest, OutlineWidthZeroKeepsTheOutline) {
    Text* label = metrics("AB");
    label->setOutline(0, OUTLINE, 255);
    EXPECT_TRUE(imagesOf(lineOf(label, 0), true).empty()) << "no outline to begin with";
    label->setOutline(2, OUTLINE, 255);
    // Colour and opacity differ from the stored ones, so taking over only part of this call would
    // show in the checks below.
    label->setOutline(0, GREEN, 10);
    auto outlines = imagesOf(lineOf(label, 0), true);
    ASSERT_EQ(outlines.size(), 18u);
    EXPECT_EQ(outlines[0]->getColor(), OUTLINE);
    EXPECT_EQ(outlines[0]->getOpacity(), 255);
    // A positive width replaces it.
    label->setOutline(1, GREEN, 10);
    outlines = imagesOf(lineOf(label, 0), true);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0]->getColor(), GREEN);
    EXPECT_EQ(outlines[0]->getOpacity(), 10);
}

TEST_F(TextTest, OpacityReachesEveryImage) {
    Text* label = metrics("A\nB");
    label->setOutline(1, OUTLINE, 128);
    label->setOpacity(128);
    for (size_t l = 0; l < 2; ++l) {
        for (Node* glyph : imagesOf(lineOf(label, l), false)) EXPECT_EQ(glyph->getDisplayedOpacity(), 128);
        // An image's own opacity is multiplied by the label's: 128 * 128 / 255 is about 64.25,
        // shown as 64, while a glyph at 255 gets 128.
        for (Node* outline : imagesOf(lineOf(label, l), true)) EXPECT_EQ(outline->getDisplayedOpacity(), 64);
    }
}

TEST_F(TextTest, TweenKeysFormatTheNumber) {
    struct Case {
        const char* key;
        float value;
        const char* text;
    };
    // After the # comes the format, i for a whole number or f with a count of decimals, and after
    // > a suffix. The i format rounds halves away from zero, 2.5 to 3 and -2.5 to -3, but f1 turns
    // the exact tie 0.25 into 0.2. A key without a format gives a whole number too.
    const Case cases[] = {
        {"digits#f2", 2.718f, "2.72"}, {"digits#i", 2.5f, "3"},        {"digits#i", -2.5f, "-3"},
        {"digits#i>%", 42.0f, "42%"},  {"digits#f1>s", 0.25f, "0.2s"}, {"digits#f0", 7.6f, "8"},
        {"digits", 9.4f, "9"},
    };
    for (const Case& c : cases) {
        Text* label = metrics("0");
        label->updateTweenAction(c.value, c.key);
        EXPECT_EQ(label->getText(), c.text) << c.key << " " << c.value;
    }
    Text* label = metrics("AB");
    label->updateTweenAction(12.0f, "x");
    label->updateTweenAction(0.5f, "scaleY");
    label->updateTweenAction(3.0f, "other");
    EXPECT_FLOAT_EQ(label->getPositionX(), 12.0f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 0.5f);
    EXPECT_EQ(label->getText(), "AB") << "position keys leave the text alone";
}

}  // namespace
