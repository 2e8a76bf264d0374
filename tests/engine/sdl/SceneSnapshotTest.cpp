// The scene as data: depth-first nodes with kind, effective visibility, world bounds, text and frame.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SceneSnapshot.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/SystemFontLabel.h"
#include "engine/Texture2D.h"

using namespace engine;

namespace {

// Builds a small scene of known layout and checks the flat node list that SceneSnapshot::take()
// makes from it, read directly, through findVisible() and as JSON. The fixture makes the scene
// anew for each test, so a test may add nodes of its own. Three nodes share the name "button", two
// of them below a parent that can't be seen, which tells a node's own state from its effective
// visibility. The checks address nodes by list index, so a change to the tree shifts them.
Node* namedNode(const std::string& name, const Vec2& position, const Size& size) {
    Node* node = Node::create();
    node->setName(name);
    node->setPosition(position);
    node->setContentSize(size);
    return node;
}

// scene
//   panel (scaled 2 at 10, 20)      icon (sprite "icon.png"), title (label "Hello")
//   hidden (invisible)              button
//   faded (opacity 0, cascading)    button
//   button (visible)
class SceneSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::purge();
        // 8 x 4 pixels of 4 bytes each make 128 bytes, all opaque white.
        std::vector<uint8_t> pixels(8 * 4 * 4, 255);
        _texture = new Texture2D();
        ASSERT_TRUE(_texture->initWithRGBA(pixels.data(), 8, 4));
        // The frame must be in the cache before the sprite below asks for it by name.
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(_texture, Rect(0, 0, 8, 4)), "icon.png");

        _scene = Scene::create();
        // This reference belongs to the fixture and is given back in TearDown().
        _scene->retain();
        Node* panel = namedNode("panel", Vec2(10, 20), Size(30, 10));
        panel->setScale(2.0f);
        Sprite* icon = Sprite::createWithSpriteFrameName("icon.png");
        icon->setName("icon");
        icon->setPosition(5, 5);
        panel->addChild(icon);
        SystemFontLabel* title = SystemFontLabel::create("Hello", "", 10.0f);
        title->setName("title");
        panel->addChild(title, -1);
        _scene->addChild(panel);
        Node* hidden = namedNode("hidden", Vec2(), Size());
        hidden->setVisible(false);
        hidden->addChild(namedNode("button", Vec2(1, 1), Size(5, 5)));
        _scene->addChild(hidden);
        Node* faded = namedNode("faded", Vec2(), Size());
        // With cascading on, the zero opacity reaches the button below, whose own opacity is left
        // alone.
        faded->setCascadeOpacityEnabled(true);
        faded->setOpacity(0);
        faded->addChild(namedNode("button", Vec2(2, 2), Size(5, 5)));
        _scene->addChild(faded);
        _scene->addChild(namedNode("button", Vec2(100, 50), Size(20, 10)));
    }
    void TearDown() override {
        _scene->release();
        // Gives back the fixture's reference from the new in SetUp().
        _texture->release();
        SpriteFrameCache::destroyInstance();
        Director::purge();
    }

    Texture2D* _texture = nullptr;
    Scene* _scene = nullptr;
};

}  // namespace

// A parent comes before its children, siblings follow z and then the order of adding, and depth
// counts up from 0 at the scene. Children of an invisible node are still listed, but as not
// visible.
TEST_F(SceneSnapshotTest, ListsNodesDepthFirstInDrawingOrder) {
    const SceneSnapshot snapshot = SceneSnapshot::take(_scene);
    struct Expected {
        const char* name;
        const char* kind;
        int depth;
        bool visible;
    };
    // The label has a negative z, so it comes before the icon although it was added after it.
    const std::vector<Expected> expected = {
        {"", "Scene", 0, true},      {"panel", "Node", 1, true},   {"title", "SystemFontLabel", 2, true},
        {"icon", "Sprite", 2, true}, {"hidden", "Node", 1, false}, {"button", "Node", 2, false},
        {"faded", "Node", 1, false}, {"button", "Node", 2, false}, {"button", "Node", 1, true},
    };
    // A wrong length ends the test here, since the loop reads the snapshot at every expected
    // index.
    ASSERT_EQ(snapshot.getNodes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const NodeSnapshot& node = snapshot.getNodes()[i];
        EXPECT_EQ(node.name, expected[i].name) << i;
        EXPECT_EQ(node.kind, expected[i].kind) << i;
        EXPECT_EQ(node.depth, expected[i].depth) << i;
        EXPECT_EQ(node.visible, expected[i].visible) << i;
    }
    const NodeSnapshot& icon = snapshot.getNodes()[3];
    EXPECT_EQ(icon.frame, "icon.png");
    // 8 x 4 centred on (5, 5) in the panel, which doubles and moves it by (10, 20).
    EXPECT_EQ(icon.bounds, Rect(12, 26, 16, 8));
    EXPECT_EQ(snapshot.getNodes()[2].text, "Hello");
    EXPECT_TRUE(snapshot.getNodes()[1].text.empty());
    EXPECT_TRUE(snapshot.getNodes()[1].frame.empty());

    const NodeSnapshot* button = snapshot.findVisible("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->bounds, Rect(100, 50, 20, 10)) << "the hidden and the faded namesakes are passed over";
    EXPECT_EQ(snapshot.findVisible("missing"), nullptr);
    // A node that exists but is invisible gives the same null as an unknown name.
    EXPECT_EQ(snapshot.findVisible("hidden"), nullptr);
}

// The JSON keeps the snapshot's order, so the indexes match the list in the test above. The
// top-level "frame" is the number passed to toJson(), while a node's "frame" is the name of its
// sprite frame.
TEST_F(SceneSnapshotTest, JsonCarriesEveryNode) {
    const std::string json = SceneSnapshot::take(_scene).toJson(42);
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(json.c_str()).HasParseError()) << json;
    EXPECT_EQ(document["frame"].GetInt(), 42);
    const auto& nodes = document["nodes"];
    ASSERT_EQ(nodes.Size(), 9u);
    const auto& title = nodes[2];
    EXPECT_STREQ(title["name"].GetString(), "title");
    EXPECT_STREQ(title["kind"].GetString(), "SystemFontLabel");
    EXPECT_STREQ(title["text"].GetString(), "Hello");
    EXPECT_TRUE(title["visible"].GetBool());
    // A node without a sprite frame or text has no such member at all, rather than an empty
    // string.
    EXPECT_FALSE(title.HasMember("frame"));
    const auto& icon = nodes[3];
    EXPECT_STREQ(icon["frame"].GetString(), "icon.png");
    EXPECT_FALSE(icon.HasMember("text"));
    // In the panel the icon's lower left corner is (5 - 4, 5 - 2) = (1, 3); doubled and moved by
    // (10, 20) it becomes (12, 26), and the size 8 x 4 becomes 16 x 8.
    const std::vector<double> bounds = {12, 26, 16, 8};
    ASSERT_EQ(icon["bounds"].Size(), 4u);
    for (rapidjson::SizeType i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(icon["bounds"][i].GetDouble(), bounds[i]);
    // Node 7 is the button below the faded node, node 8 the one directly below the scene.
    EXPECT_FALSE(nodes[7]["visible"].GetBool());
    EXPECT_EQ(nodes[8]["depth"].GetInt(), 1);
}

TEST_F(SceneSnapshotTest, MalformedTextStillMakesValidJson) {
    Node* named = Node::create();
    // C0 AF is an overlong sequence that UTF-8 forbids, so this name is not valid text.
    named->setName("bad\xC0\xAF name");
    _scene->addChild(named);
    const std::string json = SceneSnapshot::take(_scene).toJson(1);
    rapidjson::Document document;
    // RapidJSON checks the encoding of strings only with this flag; without it the bad bytes could
    // pass unnoticed.
    ASSERT_FALSE(document.Parse<rapidjson::kParseValidateEncodingFlag>(json.c_str()).HasParseError()) << json;
    const auto& nodes = document["nodes"];
    // The node was added last with the default z, so it ends the list. Its two bad bytes become a
    // single replacement character U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_STREQ(nodes[nodes.Size() - 1]["name"].GetString(), "bad\xEF\xBF\xBD name");
}
