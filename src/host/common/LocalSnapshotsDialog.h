// localSnapshotsDialog: the saved-games dialog over the one saved game kept on this computer.
#pragma once

#include <functional>
#include <string>

#include "host/common/HostDialog.h"
#include "host/common/LocalGameServices.h"

// Offers to save the game as it stands, to load the kept one (read again when pressed: the file may
// have changed while the dialog was open) and to cancel. The host says what a save leads to besides
// the file (afterSave), how a loaded store reaches the game (load), and what follows any answer (done).
HostDialog localSnapshotsDialog(LocalGameServices& services,
                                const std::function<std::string(const std::string& key)>& text, int maxLevel,
                                const std::string& storeText, std::function<void()> afterSave,
                                std::function<void(const std::string& storeText)> load,
                                std::function<void()> done);
