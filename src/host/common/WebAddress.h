// isWebAddress: the plain http and https addresses a host may hand to a browser.
#pragma once

#include <string>

// Addresses come from the game's configuration; a browser given another scheme (javascript:, file:)
// would run or open something else. Only "http://" or "https://" (any case) followed by a host, no
// spaces or control characters.
bool isWebAddress(const std::string& address);
