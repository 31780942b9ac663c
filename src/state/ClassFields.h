#pragma once
// Class-level fields live in one small struct per owner (RoomSceneFields, TutorialFields, ...), which the owner
// inherits so that every name stays the owner's (RoomScene::bPause). Beside its fields each struct has
//   static void ResetStatics();                       back to the process-start values
//   template <class Json>
//   static void describe(Json&, World&);              its part of the driver's snapshot, under the owner's name
// (a template, so that only the snapshot's own file compiles JSON). The program lists the owners once
// (app/Game.cpp); a new field is added in its struct and nowhere else.

#include <nlohmann/json_fwd.hpp>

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
    template <class Json>
    static void describe(Json& s, World& w) {
        (
            [&] {
                if constexpr (requires { Owner::describe(s, w); }) Owner::describe(s, w);
            }(),
            ...);
    }
};

}  // namespace tr
