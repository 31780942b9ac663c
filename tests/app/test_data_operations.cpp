// Every button call and animation event named in assets/ must be an operation of a component on the object
// it reaches; a misspelt name would otherwise do nothing at all when a child presses the button.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Paths.h"

using namespace tr;
using tr::test::TestGame;

namespace {

bool handles(const GameObject& o, const std::string& op) {
    for (const auto& c : o.components())
        if (const MessageTable* t = c->messages(); t && t->count(op)) return true;
    return false;
}

GameObject* byName(World& w, const std::string& name) {
    GameObject* found = nullptr;
    w.visitAll([&](GameObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

// What a button reaches when pressed: its own object, or the target by name or path (also while hidden).
GameObject* targetOf(World& w, GameObject& self, const std::string& target) {
    if (target.empty()) return &self;
    if (GameObject* o = w.Find(target)) return o;
    if (GameObject* o = w.FindAnywhere(target)) return o;
    return byName(w, target);
}

// Problems in the live scene: calls no component on their object answers.
std::vector<std::string> unanswered(World& w, std::set<std::string>& checked) {
    std::vector<std::string> out;
    w.visitAll([&](GameObject& o) {
        if (auto* b = o.GetComponent<Button>(); b && !b->call.empty()) {
            checked.insert("button " + b->call);
            GameObject* t = targetOf(w, o, b->target);
            if (!t)
                out.push_back(o.path() + ": button target " + b->target + " not found");
            else if (!handles(*t, b->call))
                out.push_back(o.path() + ": button call " + b->call + " is no operation of " + t->path());
        }
        if (auto* a = o.GetComponent<Animator>(); a && a->controller())
            for (const auto& [name, state] : a->controller()->states)
                for (const auto& e : state.events) {
                    checked.insert("event " + e.call);
                    if (!handles(o, e.call))
                        out.push_back(o.path() + ": animation event " + e.call + " (state " + name + ") is no operation there");
                }
    });
    return out;
}

}  // namespace

TEST(DataOperations, EveryButtonCallAndAnimationEventIsARealOperation) {
    std::set<std::string> checked;
    std::vector<std::string> scenes;
    for (const auto& f : std::filesystem::directory_iterator(assetRoot() + "/scenes"))
        if (f.path().extension() == ".json") scenes.push_back(f.path().stem().string());
    ASSERT_GE(scenes.size(), 5u);
    for (const std::string& scene : scenes) {
        if (scene == "Room") continue;  // every room below, with its items
        TestGame g;
        g.cmd("load " + scene);
        for (const auto& p : unanswered(g.world(), checked)) ADD_FAILURE() << scene << ": " << p;
    }
    for (int room = 1; room <= 8; ++room) {
        TestGame g;
        g.room(room);
        for (const auto& p : unanswered(g.world(), checked)) ADD_FAILURE() << "room " << room << ": " << p;
    }
    // The check saw the game's buttons and events (a loader change must not make it look at nothing).
    for (const char* must : {"button btnPlayClick", "button btnPauseClick", "button btnDigitClick", "event MenuOpened"})
        EXPECT_TRUE(checked.count(must)) << must;
}
