// WebStore: the writable folder kept in IndexedDB, copied there after every write.
#pragma once

// The page mounts IndexedDB's file system at FOLDER and reads it in before the game starts; every
// file the game replaces in full is then copied back, and so is everything when the page is hidden
// or left. A copy that fails is logged as a failed write is on the desktop.
namespace WebStore {

constexpr const char* FOLDER = "/data/";

// Asks for a copy after every replaced file.
void install();
void uninstall();

}  // namespace WebStore
