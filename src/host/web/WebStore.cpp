// WebStore: IndexedDB copies after the game's writes, and their failures reported.
#include "host/web/WebStore.h"

#include <emscripten.h>

#include "engine/base/AtomicFileWriter.h"
#include "engine/base/Log.h"
#include "host/web/BrowserPage.h"

extern "C" {

// The page's copy to IndexedDB failed (quota, private mode, a closed database).
EMSCRIPTEN_KEEPALIVE void web_store_sync_failed(const char* reason) {
    engine::log("Could not write %s (IndexedDB failed: %s)", WebStore::FOLDER, reason);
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
