// Frame lookups with an empty sprite in place of a missing picture.
#include "scenes/common/FrameSprite.h"

#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/Log.h"

// Asks the cache first, so a sprite is requested only for a known frame; an unknown name and a
// failed creation both end in the logged, empty sprite.
engine::Sprite* FrameSprite::create(const std::string& frame) {
    engine::Sprite* sprite = nullptr;
    if (engine::SpriteFrameCache::getInstance()->hasSpriteFrame(frame)) {
        sprite = engine::Sprite::createWithSpriteFrameName(frame);
    }
    if (!sprite) {
        engine::log("missing frame %s", frame.c_str());
        sprite = engine::Sprite::create();
    }
    return sprite;
}

engine::Sprite* FrameSprite::createScaled(const std::string& frame, float height) {
    engine::Sprite* sprite = create(frame);
    const float contentHeight = sprite->getContentSize().height;
    // A sprite without height keeps its scale, which avoids a division by zero. Height 50 on a
    // picture 200 high gives 0.25.
    if (contentHeight > 0.0f) sprite->setScale(height / contentHeight);
    return sprite;
}
