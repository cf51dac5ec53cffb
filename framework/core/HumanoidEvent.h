// A notification of a character without arguments: a list of callbacks called in order of
// subscription. Subscribing returns a token that unsubscribes exactly that callback.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Gaitwork::Player {

class HumanoidEvent {
public:
    /// Identifies one subscription; 0 is never handed out.
    using Token = uint32_t;

    /// Adds a callback at the end of the list and returns its token.
    Token Subscribe(std::function<void()> callback);
    /// Removes the callback of this token; an unknown token (never handed out, or removed
    /// already) changes nothing and returns false.
    bool Unsubscribe(Token token);
    /// Calls every subscriber in order of subscription, at once. A callback may subscribe or
    /// unsubscribe during the call: the callbacks of this raise are the ones subscribed when it
    /// began, minus those removed since.
    void Raise();

    size_t SubscriberCount() const { return entries_.size(); }

private:
    struct Entry {
        Token token = 0;
        std::function<void()> callback;
    };
    std::vector<Entry> entries_;
    Token next_ = 1;
};

}  // namespace Gaitwork::Player
