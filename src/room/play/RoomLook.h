#pragma once
// Small lookups the room's parts share: the sound service, and an object's picture or animator.

#include "platform/Components.h"
#include "platform/World.h"
#include "services/SoundManager.h"

namespace tr::roomlook {

inline SoundManager* sound(World& w) { return SoundManager::Instance(w); }
inline Image* imageOf(const ObjRef& r) {
    GameObject* o = r.get();
    return o ? o->GetComponent<Image>() : nullptr;
}
inline Animator* animatorOf(const ObjRef& r) {
    GameObject* o = r.get();
    return o ? o->GetComponent<Animator>() : nullptr;
}

}  // namespace tr::roomlook
