// What the game plays and shows around play: music by scene, the level-end sounds and confetti, the finished
// rooms' stars on the map and the "not yet" answer of a closed room.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "platform/Components.h"
#include "room/play/RoomScene.h"
#include "services/SoundManager.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::TestGame;

namespace {

// Sends the camera the message for one finished task, with a fixed position, so a test can
// complete a task without tapping an item.
void report(TestGame& g) { g.find("Main Camera")->SendMessage("TaskCompleted", Vec3{1, 1, 0}); }
// A path that finds nothing counts as not shown, the same as an object that is inactive itself or
// under an inactive parent.
bool shown(TestGame& g, const std::string& path) {
    GameObject* o = g.world().FindAnywhere(path);
    return o && o->activeInHierarchy();
}
// Adds up the live particles of the direct children of Confetti. Each child must carry a
// ParticleSystem, since the result is used without a null check.
int confettiInTheAir(TestGame& g) {
    int n = 0;
    for (const auto& ch : g.find("Confetti")->children())
        n += static_cast<int>(ch->GetComponent<ParticleSystem>()->particles().size());
    return n;
}
AudioSource* source(TestGame& g, const std::string& child) { return g.comp<AudioSource>("SoundManager/" + child); }

}  // namespace

TEST(Celebration, TheLastTaskBringsConfettiAndTheClearedSoundBeforeThePopUp) {
    // The two rooms cover both endings: room 1 expects PopUpLevelCompleted, room 8 PopUpWIN.
    for (const int room : {1, 8}) {
        SCOPED_TRACE(room);
        TestGame g;
        g.room(room);
        EXPECT_EQ(confettiInTheAir(g), 0);
        // One short of the total, so the single report below finishes the room.
        GameData::CompletedTasks = GameData::TotalTasks - 1;
        // Reading the sounds also empties the list, so the counts below cover only what follows
        // the report.
        g.sounds();
        report(g);
        g.frames(2);
        const auto heard = g.sounds();
        EXPECT_EQ(TestGame::count(heard, "levelCleared"), 1);
        EXPECT_EQ(TestGame::count(heard, "levelFailed"), 0);
        g.advance(0.5);
        EXPECT_GT(confettiInTheAir(g), 50);
        const std::string popUp = room < 8 ? "Canvas/PopUps/PopUpLevelCompleted" : "Canvas/PopUps/PopUpWIN";
        EXPECT_FALSE(shown(g, popUp));  // the burst comes first
        // Brings the time since the report to about 1.1 s; at about 0.5 s the pop-up still had to
        // be hidden.
        g.advance(0.6);
        EXPECT_TRUE(shown(g, popUp));
        g.advance(3);
        EXPECT_EQ(confettiInTheAir(g), 0);  // a short burst, not a shower under the pop-up
        EXPECT_EQ(TestGame::count(g.sounds(), "levelCleared"), 0);
    }
}

TEST(Celebration, ATimeOutSoundsFailedWithTheFailedPopUp) {
    TestGame g;
    g.room(3);
    GameData::TimeLeft = 1;
    g.sounds();
    g.advance(1.05);
    ASSERT_TRUE(shown(g, "Canvas/PopUps/PopUpLevelFailed"));
    const auto heard = g.sounds();
    EXPECT_EQ(TestGame::count(heard, "levelFailed"), 1);
    EXPECT_EQ(TestGame::count(heard, "levelCleared"), 0);
}

TEST(Celebration, MenuMusicOnHomeAndMapAndTheGameMusicInRooms) {
    TestGame g;
    g.frames(2);
    AudioSource* menu = source(g, "MenuMusic");
    AudioSource* game = source(g, "GameplayMusic");
    EXPECT_TRUE(game->isPlaying());  // from the start, as before
    // Taken before any fade, as the level the music must be back at in the last check.
    const float full = game->volume;
    const struct {
        const char* scene;
        bool menu, game;
    } steps[] = {{"Home", true, false}, {"Map", true, false}, {"Room", false, true}, {"Map", true, false}, {"Room", false, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.scene);
        g.cmd(std::string("load ") + s.scene);
        g.advance(0.5);
        // Only the menu music is checked this early, because the game music may still be fading
        // out.
        EXPECT_EQ(menu->isPlaying(), s.menu);
        g.advance(4);  // the game music fades out over a few seconds
        EXPECT_EQ(menu->isPlaying(), s.menu);
        EXPECT_EQ(game->isPlaying(), s.game);
    }
    // Home starts it once, Map keeps it, Room stops it and the second Map starts it again: 2. A
    // restart on the first Map would make 3.
    EXPECT_EQ(menu->startCount(), 2);  // not restarted from home to map
    // Back in a room while the game music is still fading: it plays on at its own volume.
    g.cmd("load Map");
    g.advance(1);
    // Makes sure the fade has begun; otherwise the volume check at the end would prove nothing.
    ASSERT_LT(game->volume, full);
    g.cmd("load Room");
    g.advance(4);
    EXPECT_TRUE(game->isPlaying());
    EXPECT_FLOAT_EQ(game->volume, full);
}

TEST(Celebration, TheMapStarsEveryFinishedRoom) {
    TestGame g;
    for (const int room : {1, 2, 5}) {
        GameData::LastLevel = 8;
        g.room(room);
        GameData::CompletedTasks = GameData::TotalTasks - 1;
        report(g);
        g.advance(0.1);
    }
    // Room n sets bit n - 1, and the rooms add up over the loop: 1, 2 and 5 give 1 + 2 + 16 = 19.
    EXPECT_EQ(g.prefs().GetInt("finishedRooms", 0), 0b10011);
    g.cmd("load Map");
    g.advance(0.5);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(shown(g, "Canvas/ButtonPlayRoom" + std::to_string(n) + "/Star"), n == 1 || n == 2 || n == 5) << n;
}

TEST(Celebration, AClosedRoomSaysNotYetAndAnOpenOneStarts) {
    TestGame g;
    // Puts the border between 2 and 3: room 3 is the first closed one, room 2 the last open one.
    GameData::LastLevel = 2;
    g.cmd("load Map");
    g.advance(0.5);
    const struct {
        int room;
        bool open;
    } cases[] = {{5, false}, {3, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        const std::string button = "ButtonPlayRoom" + std::to_string(c.room);
        g.sounds();
        g.cmd("tap " + button);
        const auto heard = g.sounds();
        EXPECT_EQ(TestGame::count(heard, "error"), c.open ? 0 : 1);
        EXPECT_EQ(TestGame::count(heard, "buttonClick"), c.open ? 1 : 0);
        // The tap on the open room leaves the map, so the shake checks below don't apply; this
        // case must stay last.
        if (c.open) break;
        EXPECT_EQ(g.comp<Animator>(button)->currentState(), "NotYet");
        g.advance(0.3);
        EXPECT_NE(g.find(button)->localRotation(), 0.0f) << "shaking";
        g.advance(0.3);
        EXPECT_EQ(g.find(button)->localRotation(), 0.0f);
        EXPECT_EQ(g.comp<Animator>(button)->currentState(), "Idle");
        EXPECT_EQ(RoomScene::selectedRoom, 1);  // nothing started
    }
    // The break skipped the waits in the loop, so the room gets its time to load here.
    g.advance(0.4);
    EXPECT_EQ(g.world().sceneName(), "Room");
    EXPECT_EQ(RoomScene::selectedRoom, 2);
}
