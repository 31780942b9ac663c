#pragma once
// The back key's stack of actions, process-wide; the top is back(). Each entry is an action owned by a
// BackKeyToken: the entry goes when its token is released or dies with its owner. Its name is what the
// log and the driver's snapshot show: the function name, or function name + "*" + its argument.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "state/ClassFields.h"

namespace tr {

// What the back key does with an entry it runs.
enum class BackRule {
    pop,            // taken off, then run
    stay,           // run and left in place: a pop-up's entry, removed when the pop-up really closes
    stayWhenAlone,  // the room's pause: left in place while it is the only entry, otherwise as pop
};

class BackKeyToken;

struct EscapeButtonManagerFields {
    struct Entry {
        std::uint64_t id = 0;
        std::string functionName, functionParam;
        std::function<void()> action;
        BackRule rule = BackRule::pop;
        std::string name() const { return functionParam.empty() ? functionName : functionName + "*" + functionParam; }
    };
    static inline std::vector<Entry> EscapeButonFunctionStack;
    static inline std::uint64_t lastEntryId = 0;

    // The names of the entries, bottom first.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        out.reserve(EscapeButonFunctionStack.size());
        for (const Entry& e : EscapeButonFunctionStack) out.push_back(e.name());
        return out;
    }
    static std::string topName() {
        return EscapeButonFunctionStack.empty() ? std::string() : EscapeButonFunctionStack.back().name();
    }
    static void PopTop() {
        if (!EscapeButonFunctionStack.empty()) EscapeButonFunctionStack.pop_back();
    }
    static void erase(std::uint64_t id) {
        std::erase_if(EscapeButonFunctionStack, [id](const Entry& e) { return e.id == id; });
    }
    static bool holds(std::uint64_t id) {
        for (const Entry& e : EscapeButonFunctionStack)
            if (e.id == id) return true;
        return false;
    }

    static void ResetStatics() { EscapeButonFunctionStack.clear(); }
    template <class Json>
    static void describe(Json& s, World&) {
        s["EscapeButtonManager"] = {{"EscapeButonFunctionStack", names()}};
    }
};

// Owns one entry of the back key's stack: releasing it, or its owner's end, takes the entry off.
class BackKeyToken {
public:
    BackKeyToken() = default;
    explicit BackKeyToken(std::uint64_t id) : id_(id) {}
    BackKeyToken(const BackKeyToken&) = delete;
    BackKeyToken& operator=(const BackKeyToken&) = delete;
    BackKeyToken(BackKeyToken&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    BackKeyToken& operator=(BackKeyToken&& o) noexcept {
        if (this != &o) {
            release();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    ~BackKeyToken() { release(); }

    void release() {
        if (id_ != 0) EscapeButtonManagerFields::erase(std::exchange(id_, 0));
    }
    // Its entry is still on the stack (the back key or a scene load may have taken it).
    bool held() const { return id_ != 0 && EscapeButtonManagerFields::holds(id_); }

private:
    std::uint64_t id_ = 0;
};

}  // namespace tr
