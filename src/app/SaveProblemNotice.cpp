// SaveProblemNotice: the store's save outcomes turned into one message per change of state.
#include "app/SaveProblemNotice.h"

#include "engine/base/Log.h"
#include "platform/PlatformBridge.h"

SaveProblemNotice::State SaveProblemNotice::_state = SaveProblemNotice::State::SAVING;

void SaveProblemNotice::listen() {
    _state = State::SAVING;
    vorn::Storage::setSaveListener(_onSave);
}

void SaveProblemNotice::stopListening() {
    vorn::Storage::setSaveListener(nullptr);
    _state = State::SAVING;
}

void SaveProblemNotice::_onSave(vorn::Storage::SaveOutcome outcome) {
    using Outcome = vorn::Storage::SaveOutcome;
    // Once another game has the folder, nothing is saved here again: nothing more to tell.
    if (_state == State::TAKEN_OVER) return;
    if (outcome == Outcome::REFUSED) {
        _tell(State::TAKEN_OVER, TAKEN_OVER_MESSAGE_KEY);
    } else if (outcome == Outcome::FAILED && _state == State::SAVING) {
        _tell(State::FAILING, FAILED_MESSAGE_KEY);
    } else if (outcome == Outcome::SAVED && _state == State::FAILING) {
        _tell(State::SAVING, RESUMED_MESSAGE_KEY);
    }
}

void SaveProblemNotice::_tell(State state, const char* messageKey) {
    _state = state;
    engine::log("SaveProblemNotice: %s", messageKey);
    PlatformBridge::showMessage(PlatformBridge::getLocaleString(messageKey));
}
