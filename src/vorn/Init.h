// The toolkit's one-time initialisation: random seed, screen size and units, storage, search path.
#pragma once

#include <string>

#include "engine/base/Size.h"

namespace vorn {

// Called once at launch. A second call keeps the screen size and layout unit of the first one but
// sets the design resolution and the UI unit again. referenceSize is accepted for the callers'
// sake and not used.
void init(const std::string& packageId, const std::string& appName, bool portrait,
          const engine::Size& referenceSize);

// Runs that must repeat exactly (tests of whole play-throughs, bug reports) fix the seed that init
// would otherwise take from the clock.
void setLaunchSeed(long seed);

}  // namespace vorn
