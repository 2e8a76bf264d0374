// Storage for the launch-time globals.
#include "util/Globals.h"

int SCREEN_WIDTH = 0;
int SCREEN_HEIGHT = 0;
int U = 0;
int UI_U = 0;
std::string GFX_QUALITY = "sd";
std::map<std::string, std::string> LOCALE;
