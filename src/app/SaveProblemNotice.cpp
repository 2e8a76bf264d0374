// SaveProblemNotice: the store's save outcomes turned into one message per change of state.
#include "app/SaveProblemNotice.h"

#include "engine/base/Log.h"
#include "platform/PlatformBridge.h"
#include "vorn/storage/Storage.h"

bool SaveProblemNotice::_failing = false;

void SaveProblemNotice::listen() {
    _failing = false;
    vorn::Storage::setSaveListener(_onSave);
}

void SaveProblemNotice::stopListening() {
    vorn::Storage::setSaveListener(nullptr);
    _failing = false;
}

void SaveProblemNotice::_onSave(bool saved) {
    if (saved == !_failing) return;
    _failing = !saved;
    engine::log("SaveProblemNotice: %s", saved ? "progress is saved again" : "progress cannot be saved");
    PlatformBridge::showMessage(
        PlatformBridge::getLocaleString(saved ? RESUMED_MESSAGE_KEY : FAILED_MESSAGE_KEY));
}
