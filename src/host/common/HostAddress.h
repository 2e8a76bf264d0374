// parseHostAddress: a machine's address as a player types it, "HOST" or "HOST:PORT".
#pragma once

#include <string>

// A host name or IPv4 address, with the port after a colon or else defaultPort; false for anything
// else (a typing mistake).
bool parseHostAddress(const std::string& text, int defaultPort, std::string& host, int& port);
