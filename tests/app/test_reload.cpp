// Loads asked for through the driver right after other loads: the re-loaded intro's service object destroys
// itself outside a frame, and the next load must not trip over it (it used to take the camera with it).
#include <gtest/gtest.h>

#include "TestGame.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::TestGame;

TEST(Reload, LoadsRightAfterTheIntroLeaveAWholeScene) {
    struct Case {
        std::vector<std::string> commands;
        std::string scene;
        bool room;
    };
    const Case cases[] = {
        {{"load Intro", "room 1"}, "Room", true},
        {{"load Intro", "load Home", "advance 0.02"}, "Home", false},
        {{"load Intro", "load Intro", "room 8"}, "Room", true},
    };
    for (const Case& c : cases) {
        TestGame g;
        g.prefs().SetInt("TUTORIAL", 1);
        std::string what;
        for (const auto& cmd : c.commands) {
            what += cmd + "; ";
            g.cmd(cmd);
        }
        EXPECT_EQ(g.world().sceneName(), c.scene) << what;
        EXPECT_NE(g.world().mainCamera(), nullptr) << what;
        if (c.room) {
            g.advance(2.1);
            EXPECT_NE(g.find("Duster"), nullptr) << what;
            EXPECT_GT(GameData::TotalTasks, 0) << what;
            EXPECT_NE(g.find("ImageBG"), nullptr) << what;
        }
    }
}
