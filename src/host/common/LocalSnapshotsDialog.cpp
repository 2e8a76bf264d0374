// localSnapshotsDialog: the saved-games dialog over the one saved game kept on this computer.
#include "host/common/LocalSnapshotsDialog.h"

#include <optional>
#include <utility>

// Builds the dialog from the saved game as it is on disk at this moment, showing its level and
// time, or a dash when there is none. Each button's action ends by calling done. The actions run
// after this function has returned, so they copy the callbacks and the store text but hold
// services by reference: it must outlive the dialog.
HostDialog localSnapshotsDialog(LocalGameServices& services,
                                const std::function<std::string(const std::string& key)>& text, int maxLevel,
                                const std::string& storeText, std::function<void()> afterSave,
                                std::function<void(const std::string& storeText)> load,
                                std::function<void()> done) {
    const std::optional<LocalGameServices::Snapshot> stored = services.loadSnapshot();
    HostDialog dialog;
    dialog.title = text("host_snapshots_title");
    dialog.text =
        stored ? text("menu_level") + " " + std::to_string(stored->level) + "  (" + stored->savedAt + ")"
               : "-";
    dialog.buttons.push_back(
        {text("host_snapshots_save"), [&services, maxLevel, storeText, afterSave, done](const std::string&) {
             // Writes the store text captured when the dialog was built, not the game's state at
             // the press.
             services.saveSnapshot(maxLevel, storeText);
             if (afterSave) afterSave();
             done();
         }});
    if (stored) {
        dialog.buttons.push_back({text("host_snapshots_load"), [&services, load, done](const std::string&) {
                                      const auto snapshot = services.loadSnapshot();
                                      if (snapshot) load(snapshot->storeText);
                                      done();
                                  }});
    }
    dialog.buttons.push_back({text("host_cancel"), [done](const std::string&) { done(); }});
    // Cancel is pushed last, so its index is 2 when the load button is present and 1 when it is
    // not.
    dialog.cancelButton = static_cast<int>(dialog.buttons.size()) - 1;
    return dialog;
}
