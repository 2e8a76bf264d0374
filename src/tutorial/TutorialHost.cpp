// TutorialHost: the plain host of a scene without pathways.
#include "tutorial/TutorialHost.h"

namespace {

// Keeps the kind it was built with and answers pathway and layer queries with zero or null,
// whatever the index or kind.
class PlainTutorialHost : public TutorialHost {
public:
    explicit PlainTutorialHost(Kind kind) : _kind(kind) {}
    Kind getKind() const override { return _kind; }
    int getPathwayPosition(int) const override { return 0; }
    int getPathwayHeight() const override { return 0; }
    engine::Node* getEffectsLayer() const override { return nullptr; }

private:
    Kind _kind;
};

}  // namespace

// Accepts any kind unchecked, so even BATTLE yields zero pathways and a null layer.
std::unique_ptr<TutorialHost> TutorialHost::plain(Kind kind) {
    return std::make_unique<PlainTutorialHost>(kind);
}
