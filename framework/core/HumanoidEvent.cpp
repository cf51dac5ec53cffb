#include "framework/core/HumanoidEvent.h"

#include <algorithm>

namespace Gaitwork::Player {

HumanoidEvent::Token HumanoidEvent::Subscribe(std::function<void()> callback) {
    const Token token = next_++;
    if (next_ == 0) next_ = 1;
    entries_.push_back({token, std::move(callback)});
    return token;
}

bool HumanoidEvent::Unsubscribe(Token token) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [token](const Entry& e) { return e.token == token; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

void HumanoidEvent::Raise() {
    if (entries_.empty()) return;
    // Walk by token rather than by position, so callbacks may change the list as they run:
    // the newest token of this raise bounds it, and a removed entry is simply not found.
    const Token last = entries_.back().token;
    Token done = 0;
    for (;;) {
        const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return e.token > done && e.token <= last;
        });
        if (it == entries_.end()) break;
        done = it->token;
        std::function<void()> callback = it->callback;  // the entry may go during the call
        if (callback) callback();
    }
}

}  // namespace Gaitwork::Player
