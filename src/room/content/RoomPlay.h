#pragma once
// What a room's things ask of the room they are in. The room controller (room/play) answers; it hands
// itself to every item and tool it makes.

#include <memory>

namespace tr {

class Glow;

class RoomPlay {
public:
    // Who is touching: an item; the item the tour is showing, which the tour's own clock lets through after
    // the time ran out; or a tool taken from its slot, which goes by its slot's cover, so the room being
    // held (pause, pop-ups) is not its to ask.
    enum class Touch { item, tourStep, tool };
    // May a touch act on the room's things now: play runs, no tool in hand, no pop-up open, time left.
    bool acceptsInput(Touch who = Touch::item) const { return accepts(who); }
    // An item begins the move that finishes its task; the room decides whether that ends the room.
    virtual void taskFinishing() = 0;
    // The glow over what the player holds; null in a room without one.
    virtual Glow* glow() const = 0;

    // A handle that reads as empty once the room is gone.
    std::weak_ptr<RoomPlay> handle() const { return self_; }

protected:
    virtual bool accepts(Touch who) const = 0;
    RoomPlay() = default;
    RoomPlay(const RoomPlay&) = delete;
    RoomPlay& operator=(const RoomPlay&) = delete;
    ~RoomPlay() = default;

private:
    std::shared_ptr<RoomPlay> self_{this, [](RoomPlay*) {}};  // owns nothing: only gives the handles their end
};

}  // namespace tr
