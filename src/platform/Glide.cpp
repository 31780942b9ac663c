/*
 * Moves an object in timed steps as a coroutine, which holds it by reference across the waits, so
 * the object must outlive the routine.
 */
#include "platform/Glide.h"

namespace tr {

Routine Glide(GameObject& o, std::function<std::optional<Vec3>()> target, float step, double interval) {
    float w = 0;
    do {
        // With step 0.25 the share of the distance left goes 0.75, 0.375, 0.094, 0.
        w += step;
        if (const std::optional<Vec3> t = target()) o.setPosition(lerp(o.position(), *t, w));
        co_await WaitSeconds(interval);
    } while (w < 1);
}

Routine GlideTo(GameObject& o, Vec3 target, float step, double interval) {
    return Glide(
        o, [target] { return std::optional<Vec3>(target); }, step, interval);
}

}  // namespace tr
