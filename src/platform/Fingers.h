#pragma once
// Which of the fingers on the screen drives the game's one pointer. The back ends hand every contact here
// (id, position, size) and the game sees one pointer:
// - a finger that lands takes the pointer from one that rests (has not moved since it landed): the resting
//   one's press is cancelled, no tap, no drag;
// - a finger that moves takes it from one that rests, pressing where it landed;
// - a finger that moves keeps it: others that land meanwhile do nothing until it lifts;
// - a finger whose press was taken does nothing when it lifts, so a thumb holding the tablet never taps;
// - a contact much larger than a fingertip is a palm and is ignored.

#include <optional>
#include <vector>

#include "platform/Backend.h"
#include "platform/Math.h"

namespace tr {

class Fingers {
public:
    struct Step {
        PlatformEvent::Kind kind;
        float x, y;
    };
    float moveThreshold = 10;  // window pixels a finger goes before it counts as moving
    float palmMm = 30;         // a fingertip is about 10 mm across, a flat thumb about 20

    // One contact's event in; what the pointer does out (appended).
    void feed(const PlatformEvent& e, std::vector<Step>& out);
    // Every contact forgotten (a scene load, a pause): the pointer is free.
    void reset();
    bool owned() const { return owner_.has_value(); }

private:
    struct Contact {
        long long id;
        Vec2 landed, at;
        bool moved = false, palm = false;
    };
    Contact* find(long long id);
    void cancelOwner(std::vector<Step>& out);
    void take(Contact& c, Vec2 pressAt, std::vector<Step>& out);

    std::vector<Contact> contacts_;
    std::optional<long long> owner_;
};

}  // namespace tr
