// A notification of a character: a list of callbacks called in order of subscription, each
// given the event's arguments. Subscribing returns a token that unsubscribes exactly that
// callback. `HumanoidEvent` is the event without arguments (swimming, weapon switch and shot);
// `HumanoidEventOf<int>` carries a number (the new health).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace Gaitwork::Player {

template <class... Args>
class HumanoidEventOf {
public:
    /// Identifies one subscription; 0 is never handed out.
    using Token = uint32_t;
    using Callback = std::function<void(Args...)>;

    /// Adds a callback at the end of the list and returns its token.
    Token Subscribe(Callback callback) {
        const Token token = next_++;
        if (next_ == 0) next_ = 1;
        entries_.push_back({token, std::move(callback)});
        return token;
    }
    /// Removes the callback of this token; an unknown token (never handed out, or removed
    /// already) changes nothing and returns false.
    bool Unsubscribe(Token token) {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [token](const Entry& e) { return e.token == token; });
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }
    /// Calls every subscriber in order of subscription, at once, with `args`. A callback may
    /// subscribe or unsubscribe during the call: the callbacks of this raise are the ones
    /// subscribed when it began, minus those removed since.
    void Raise(Args... args) {
        if (entries_.empty()) return;
        // Walk by token rather than by position, so callbacks may change the list as they
        // run: the newest token of this raise bounds it, and a removed entry is not found.
        const Token last = entries_.back().token;
        Token done = 0;
        for (;;) {
            const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
                return e.token > done && e.token <= last;
            });
            if (it == entries_.end()) break;
            done = it->token;
            Callback callback = it->callback;  // the entry may go during the call
            if (callback) callback(args...);
        }
    }

    size_t SubscriberCount() const { return entries_.size(); }

private:
    struct Entry {
        Token token = 0;
        Callback callback;
    };
    std::vector<Entry> entries_;
    Token next_ = 1;
};

/// The event without arguments.
using HumanoidEvent = HumanoidEventOf<>;

}  // namespace Gaitwork::Player
