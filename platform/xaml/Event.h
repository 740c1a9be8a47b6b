// Events of the layer: subscribing returns a token and removing takes it back; an EventRevoker removes its
// subscription when it goes, for members that hold one for their whole life.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::xaml {

struct EventToken {
    std::int64_t Value = 0;
    explicit operator bool() const { return Value != 0; }
    friend bool operator==(EventToken, EventToken) = default;
};

// Removes one subscription when destroyed (or on Revoke). Movable, not copyable; it holds the event weakly,
// so outliving the event is harmless.
class EventRevoker {
public:
    EventRevoker() = default;
    EventRevoker(std::function<void()> revoke) : _revoke(std::move(revoke)) {}
    EventRevoker(EventRevoker&& other) noexcept : _revoke(std::exchange(other._revoke, nullptr)) {}
    EventRevoker& operator=(EventRevoker&& other) noexcept {
        if (this != &other) {
            Revoke();
            _revoke = std::exchange(other._revoke, nullptr);
        }
        return *this;
    }
    EventRevoker(const EventRevoker&) = delete;
    EventRevoker& operator=(const EventRevoker&) = delete;
    ~EventRevoker() { Revoke(); }
    void Revoke() {
        if (auto revoke = std::exchange(_revoke, nullptr)) {
            revoke();
        }
    }

private:
    std::function<void()> _revoke;
};

// One event with handlers taking (sender, args). Handlers run in subscription order; a handler may add or
// remove subscriptions (also its own) while the event is being raised: removed handlers that have not run yet
// are skipped, added ones run from the next raise on. An exception from a handler leaves Raise and skips the
// remaining handlers.
template <class Args> class Event {
public:
    using Handler = std::function<void(const std::any& sender, Args& args)>;

    EventToken Add(Handler handler) {
        EventToken token{++_state->LastToken};
        _state->Handlers.push_back({token, std::make_shared<Handler>(std::move(handler))});
        return token;
    }
    void Remove(EventToken token) {
        auto& handlers = _state->Handlers;
        for (auto it = handlers.begin(); it != handlers.end(); ++it) {
            if (it->Token == token) {
                handlers.erase(it);
                return;
            }
        }
    }
    // Subscribes and returns the revoker of that subscription.
    [[nodiscard]] EventRevoker AddRevoker(Handler handler) {
        auto token = Add(std::move(handler));
        return EventRevoker([weak = std::weak_ptr<State>(_state), token] {
            if (auto state = weak.lock()) {
                auto& handlers = state->Handlers;
                for (auto it = handlers.begin(); it != handlers.end(); ++it) {
                    if (it->Token == token) {
                        handlers.erase(it);
                        return;
                    }
                }
            }
        });
    }

    void Raise(const std::any& sender, Args& args) const {
        auto state = _state; // the event's owner may go away inside a handler
        auto snapshot = state->Handlers;
        for (auto& entry : snapshot) {
            if (!Contains(*state, entry.Token)) {
                continue;
            }
            (*entry.Function)(sender, args);
        }
    }
    bool HasHandlers() const { return !_state->Handlers.empty(); }
    std::size_t Count() const { return _state->Handlers.size(); }

private:
    struct Entry {
        EventToken Token;
        std::shared_ptr<Handler> Function;
    };
    struct State {
        std::int64_t LastToken = 0;
        std::vector<Entry> Handlers;
    };
    static bool Contains(const State& state, EventToken token) {
        for (auto& entry : state.Handlers) {
            if (entry.Token == token) {
                return true;
            }
        }
        return false;
    }
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace platform::xaml
