// Reference counting, the autorelease pool, RefPtr and the retaining Vector.
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

using namespace engine;

namespace {

// Counts its own destruction and can run code from its destructor.
class Probe : public Ref {
public:
    // The counter belongs to the test and has to outlive the probe, because the destructor writes
    // through this pointer. The optional callback lets a test act in the middle of a release.
    explicit Probe(int* destroyed, std::function<void()> onDestroy = {})
        : _destroyed(destroyed), _onDestroy(std::move(onDestroy)) {}
    ~Probe() override {
        // The count goes up before the callback runs, so code called from there already sees this
        // probe as destroyed.
        ++*_destroyed;
        if (_onDestroy) {
            _onDestroy();
        }
    }

private:
    int* _destroyed;
    std::function<void()> _onDestroy;
};

// Every test must end with as many live objects as it started with: leaks fail in TearDown.
class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pool is emptied before the baseline is taken. An object left over from earlier would
        // otherwise be counted here and die during the test, which could hide a leak of the same
        // size.
        AutoreleasePool::getInstance()->clear();
        _baseline = Ref::getLiveObjectCount();
    }
    void TearDown() override {
        // Objects waiting in the pool are still alive, so they must go before the counts are
        // compared.
        AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(Ref::getLiveObjectCount(), _baseline);
    }

    size_t _baseline = 0;
    int _destroyed = 0;
};

TEST_F(RefTest, AutoreleasedObjectLivesUntilThePoolIsClearedUnlessRetained) {
    auto* kept = new Probe(&_destroyed);
    auto* dropped = new Probe(&_destroyed);
    kept->autorelease();
    dropped->autorelease();
    // This brings kept to two references. The pool gives up one for each object when cleared, so
    // kept drops from 2 to 1 and survives, while dropped goes from 1 to 0.
    kept->retain();
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(kept));
    EXPECT_EQ(AutoreleasePool::getInstance()->getObjectCount(), 2u);

    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(_destroyed, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(AutoreleasePool::getInstance()->getObjectCount(), 0u);
    kept->release();
    EXPECT_EQ(_destroyed, 2);
}

TEST_F(RefTest, ObjectAutoreleasedDuringClearWaitsForTheNextClear) {
    int laterDestroyed = 0;
    // The callback runs inside clear(), so the new probe enters the pool while the pool is being
    // emptied. It has to stay there as the one remaining object and not be released in the same
    // pass.
    auto* first = new Probe(&_destroyed, [&] { (new Probe(&laterDestroyed))->autorelease(); });
    first->autorelease();
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(_destroyed, 1);
    EXPECT_EQ(laterDestroyed, 0);
    EXPECT_EQ(AutoreleasePool::getInstance()->getObjectCount(), 1u);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(laterDestroyed, 1);
}

TEST_F(RefTest, RefPtrHoldsExactlyOneReference) {
    auto* probe = new Probe(&_destroyed);
    {
        // A new object starts with one reference, which the test keeps until the release() at the
        // end. The RefPtr adds its own, which makes 2.
        RefPtr<Probe> a(probe);
        EXPECT_EQ(probe->getReferenceCount(), 2u);
        RefPtr<Probe> b = a;
        EXPECT_EQ(probe->getReferenceCount(), 3u);
        // Moving hands over the reference b held, so the count stays at 3 and b ends up empty.
        RefPtr<Probe> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(probe->getReferenceCount(), 3u);
        c.reset(probe);  // resetting to the same object must not destroy it
        EXPECT_EQ(probe->getReferenceCount(), 3u);
        a = nullptr;
        EXPECT_EQ(probe->getReferenceCount(), 2u);
    }
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->release();
    EXPECT_EQ(_destroyed, 1);
}

TEST_F(RefTest, VectorRetainsItsElementsAndCopiesShareThem) {
    auto* a = new Probe(&_destroyed);
    auto* b = new Probe(&_destroyed);
    {
        Vector<Probe*> v;
        v.pushBack(a);
        v.pushBack(b);
        // The order is now b, a, b. Each occurrence is retained separately, so b has 1 from new
        // plus 2 from the vector.
        v.insert(0, b);
        EXPECT_EQ(v.size(), 3u);
        EXPECT_EQ(v.getIndex(a), 1);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        Vector<Probe*> copy = v;
        EXPECT_EQ(a->getReferenceCount(), 3u);
        // The copy had raised b from 3 to 5 references. With true as second argument both
        // occurrences of b go, leaving only a in the copy and b back at 3.
        copy.eraseObject(b, true);
        EXPECT_EQ(copy.size(), 1u);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        // The element replaced is the first b, so b falls to 2 and v becomes a, a, b. That is why
        // b is found at index 2 after the move.
        v.replace(0, a);
        EXPECT_EQ(v.at(0), a);
        EXPECT_EQ(b->getReferenceCount(), 2u);
        Vector<Probe*> moved = std::move(v);
        EXPECT_TRUE(v.empty());
        EXPECT_EQ(moved.getIndex(b), 2);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(_destroyed, 2);
}

TEST_F(RefTest, ClearingAVectorFromAnElementsDestructorIsSafe) {
    Vector<Probe*> v;
    // The callback captures v by reference and clears it again while the outer clear() is still
    // destroying owner.
    auto* owner = new Probe(&_destroyed, [&] { v.clear(); });
    v.pushBack(owner);
    v.pushBack(new Probe(&_destroyed));
    v.back()->release();  // only the vector holds it
    // The vector now holds the last reference to both probes, so it is the clear() below that
    // destroys them. Each must die exactly once, giving 2.
    owner->release();
    v.clear();
    EXPECT_EQ(_destroyed, 2);
    EXPECT_TRUE(v.empty());
}

}  // namespace
