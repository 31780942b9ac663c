/*
 * Reduces several touch contacts to one pointer by remembering them all and letting at most one
 * own the press. Events enter through feed, which updates the contact, settles who owns the
 * pointer and appends the resulting steps in the order they must be played. Ownership passes
 * through take, which cancels the previous owner first, so two presses never overlap.
 */
#include "platform/Fingers.h"

#include <algorithm>

namespace tr {

// The result points into contacts_, so adding or erasing a contact invalidates it.
Fingers::Contact* Fingers::find(long long id) {
    for (auto& c : contacts_)
        if (c.id == id) return &c;
    return nullptr;
}

void Fingers::cancelOwner(std::vector<Step>& out) {
    if (!owner_) return;
    if (const Contact* o = find(*owner_)) out.push_back({PlatformEvent::Kind::PointerCancel, o->at.x, o->at.y});
    owner_.reset();
}

void Fingers::take(Contact& c, Vec2 pressAt, std::vector<Step>& out) {
    cancelOwner(out);
    owner_ = c.id;
    out.push_back({PlatformEvent::Kind::PointerDown, pressAt.x, pressAt.y});
    // A finger that landed at x 100 and is now at 112 gives a press at 100 and a move to 112, so
    // the drag keeps its full length.
    if (pressAt.x != c.at.x || pressAt.y != c.at.y) out.push_back({PlatformEvent::Kind::PointerMove, c.at.x, c.at.y});
}

// Appends no cancel step, even when a press is in progress.
void Fingers::reset() {
    contacts_.clear();
    owner_.reset();
}

void Fingers::feed(const PlatformEvent& e, std::vector<Step>& out) {
    using K = PlatformEvent::Kind;
    const Vec2 p{e.x, e.y};
    const bool palm = e.contactMm > palmMm;
    if (e.kind == K::PointerDown) {
        // The first of a new set: any contact still remembered lifted without a word from the device.
        if (e.primary) {
            // Must come before the clear, because the cancel step needs the owner's last position.
            cancelOwner(out);
            contacts_.clear();
        }
        if (find(e.finger)) {  // landed again without lifting: the old contact is over
            if (owner_ == e.finger) cancelOwner(out);
            std::erase_if(contacts_, [&](const Contact& c) { return c.id == e.finger; });
        }
        // A palm is remembered too, so a later, smaller reading does not turn it into a finger.
        contacts_.push_back({e.finger, p, p, false, palm});
        Contact& c = contacts_.back();
        if (palm) return;
        const Contact* o = owner_ ? find(*owner_) : nullptr;
        if (!o || !o->moved) take(c, p, out);
        return;
    }
    Contact* c = find(e.finger);
    if (!c) return;
    c->at = p;
    if (e.kind == K::PointerMove) {
        if (c->palm) return;
        const bool mine = owner_ == c->id;
        if (palm) {  // a contact that spreads out is a palm coming down
            c->palm = true;
            if (mine) cancelOwner(out);
            return;
        }
        const float dx = p.x - c->landed.x, dy = p.y - c->landed.y;
        // Stays set even if the finger returns to where it landed.
        if (dx * dx + dy * dy >= moveThreshold * moveThreshold) c->moved = true;
        if (mine) {
            out.push_back({K::PointerMove, p.x, p.y});
            return;
        }
        const Contact* o = owner_ ? find(*owner_) : nullptr;
        if (c->moved && (!o || !o->moved)) take(*c, c->landed, out);
        return;
    }
    if (e.kind == K::PointerUp || e.kind == K::PointerCancel) {
        if (owner_ == c->id) {
            out.push_back({e.kind, p.x, p.y});
            owner_.reset();
        }
        std::erase_if(contacts_, [&](const Contact& k) { return k.id == e.finger; });
    }
}

}  // namespace tr
