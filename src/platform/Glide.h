#pragma once
// The glide things make into place: every `interval` seconds the object moves a share `w` of the way left to
// its target, `w` growing by `step` each time from 0; once `w` reaches 1 it is on the target. The target is
// asked for each time (it may move, or be gone: then that step does not move the object).

#include <functional>
#include <optional>

#include "platform/Object.h"

namespace tr {

Routine Glide(GameObject& o, std::function<std::optional<Vec3>()> target, float step, double interval = 0.02);
// To a fixed point.
Routine GlideTo(GameObject& o, Vec3 target, float step, double interval = 0.02);

}  // namespace tr
