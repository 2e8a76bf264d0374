// Storage for the graphics folder and the locale table.
#include "util/Globals.h"

std::string GFX_QUALITY = "sd";
std::map<std::string, std::string> LOCALE;
