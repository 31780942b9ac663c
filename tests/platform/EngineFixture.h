#pragma once
// A bare world on the simulated clock, for engine tests that build their own objects.

#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"

namespace tr::test {

struct Engine {
    Prefs prefs;
    Device device{1};
    Resources res;
    World world{prefs, device, res};
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(1.0f / 60);
    }
};

}  // namespace tr::test
