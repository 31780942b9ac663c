#pragma once
// Typed calls upward: a component below offers a Signal, the one above connects to it and keeps the
// Connection. Whichever of the two goes first, nothing dangles: a dropped Connection stops the calls, a
// destroyed Signal leaves its connections empty.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tr {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<bool> live) : live_(std::move(live)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& o) noexcept : live_(std::move(o.live_)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            live_ = std::move(o.live_);
        }
        return *this;
    }
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto l = live_.lock()) *l = false;
        live_.reset();
    }
    bool connected() const {
        auto l = live_.lock();
        return l && *l;
    }

private:
    std::weak_ptr<bool> live_;
};

template <class... Args>
class Signal {
public:
    [[nodiscard]] Connection connect(std::function<void(Args...)> fn) {
        auto live = std::make_shared<bool>(true);
        slots_.push_back({live, std::move(fn)});
        return Connection(live);
    }
    // Calls every connected slot in the order connected. A slot may connect or disconnect others meanwhile:
    // those connected now wait for the next emit.
    void emit(Args... args) {
        std::erase_if(slots_, [](const Slot& s) { return !*s.live; });
        const std::size_t n = slots_.size();
        for (std::size_t i = 0; i < n && i < slots_.size(); ++i) {
            const auto live = slots_[i].live;
            const auto fn = slots_[i].fn;
            if (*live) fn(args...);
        }
    }
    std::size_t connections() const {
        std::size_t n = 0;
        for (const Slot& s : slots_) n += *s.live ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        std::shared_ptr<bool> live;
        std::function<void(Args...)> fn;
    };
    std::vector<Slot> slots_;
};

}  // namespace tr
