// Named constants of Vec3.
#include "engine/base/Vec3.h"

namespace engine {

const Vec3 Vec3::ZERO(0.0f, 0.0f, 0.0f);
const Vec3 Vec3::ONE(1.0f, 1.0f, 1.0f);

}  // namespace engine
