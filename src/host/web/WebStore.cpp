// WebStore: IndexedDB copies after the game's writes, and their failures reported.
#include "host/web/WebStore.h"

#include <emscripten.h>

#include "app/SaveProblemNotice.h"
#include "engine/base/AtomicFileWriter.h"
#include "engine/base/Log.h"
#include "host/web/BrowserPage.h"
#include "platform/PlatformBridge.h"

namespace {

// The player hears of a failing copy once, and once more when copies work again, with the texts the
// desktop shows for a failing disk (app/SaveProblemNotice).
bool _failing = false;

}  // namespace

extern "C" {

// The page's copy to IndexedDB failed (quota, private mode, a closed database).
EMSCRIPTEN_KEEPALIVE void web_store_sync_failed(const char* reason) {
    engine::log("Could not write %s (IndexedDB failed: %s)", WebStore::FOLDER, reason);
    if (_failing) return;
    _failing = true;
    PlatformBridge::showMessage(PlatformBridge::getLocaleString(SaveProblemNotice::FAILED_MESSAGE_KEY));
}

EMSCRIPTEN_KEEPALIVE void web_store_synced() {
    if (!_failing) return;
    _failing = false;
    PlatformBridge::showMessage(PlatformBridge::getLocaleString(SaveProblemNotice::RESUMED_MESSAGE_KEY));
}

}  // extern "C"

namespace WebStore {

void install() {
    engine::AtomicFileWriter::setReplacedListener([](const std::string&) { BrowserPage::syncStore(); });
}

void uninstall() {
    engine::AtomicFileWriter::setReplacedListener(nullptr);
}

}  // namespace WebStore
