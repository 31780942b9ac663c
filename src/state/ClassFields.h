#pragma once
// Class-level fields live in one small struct per owner (RoomSceneFields, TutorialFields, ...), which the owner
// inherits so that every name stays the owner's (RoomScene::bPause). Beside its fields each struct has
//   static void ResetStatics();                       back to the process-start values
//   static void describe(nlohmann::json&, World&);    its part of the driver's snapshot, under the owner's name
// The program lists the owners once (app/Game.cpp); a new field is added in its struct and nowhere else.

#include <nlohmann/json.hpp>

namespace tr {

class World;

template <class... Owner>
struct ClassFieldList {
    static void reset() {
        (
            [] {
                if constexpr (requires { Owner::ResetStatics(); }) Owner::ResetStatics();
            }(),
            ...);
    }
    static nlohmann::json describe(World& w) {
        nlohmann::json s = nlohmann::json::object();
        (
            [&] {
                if constexpr (requires { Owner::describe(s, w); }) Owner::describe(s, w);
            }(),
            ...);
        return s;
    }
};

}  // namespace tr
