#include <gtest/gtest.h>

#include "TestGame.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::TestGame;

namespace {

using Stack = std::vector<std::string>;
const Stack& stack() { return EscapeButtonManager::EscapeButonFunctionStack; }

bool shown(TestGame& g, const std::string& name) {
    GameObject* o = g.world().FindAnywhere("Canvas/PopUps/" + name);
    return o && o->activeInHierarchy();
}

// Records what the back key sends to the main camera.
class CameraProbe : public Component {
public:
    std::vector<std::string> calls;
    const char* typeName() const override { return "CameraProbe"; }
    const MessageTable* messages() const override {
        static const MessageTable t = Messages<CameraProbe>()
                                          .on("btnProbe", &CameraProbe::btnProbe)
                                          .on("btnPauseClick", &CameraProbe::btnPauseClick)
                                          .table();
        return &t;
    }
    void btnProbe(const std::string& arg) { calls.push_back("btnProbe(" + arg + ")"); }
    void btnPauseClick() { calls.push_back("btnPauseClick"); }
};

void load(TestGame& g, const std::string& scene) {
    g.cmd("load " + scene);
    g.frames(1);
}

}  // namespace

TEST(BackButton, DefaultEntryOfEachScene) {
    const struct {
        const char* scene;
        Stack entries;
    } cases[] = {{"Home", {"ExitGame"}}, {"Map", {"btnBackClick"}}, {"Room", {"btnPauseClick"}}, {"Splash", {}}};
    TestGame g;
    EscapeButtonManager::AddEscapeButonFunction("left", "over");
    for (const auto& c : cases) {
        g.cmd(std::string("load ") + c.scene);
        EXPECT_EQ(stack(), c.entries) << c.scene;
    }
    EscapeButtonManager::AddEscapeButonFunction("a", "");
    EscapeButtonManager::AddEscapeButonFunction("b", "c");
    EXPECT_EQ(stack(), (Stack{"a", "b*c"}));
}

TEST(BackButton, HomeRunsExitGameOnce) {
    TestGame g;
    load(g, "Home");
    g.advance(1.2);  // the ad service logs its first loads
    g.log();
    g.cmd("back");
    EXPECT_EQ(g.log(), (std::vector<std::string>{"1    ExitGame", "엑시트게임"}));
    EXPECT_TRUE(stack().empty());
    EXPECT_EQ(g.world().sceneName(), "Home");  // the app does not quit
    g.advance(2.1);
    g.cmd("back");
    g.advance(2.1);
    g.cmd("back");
    EXPECT_TRUE(g.log().empty());
    load(g, "Home");  // a fresh load brings the entry back
    g.cmd("back");
    EXPECT_EQ(TestGame::count(g.log(), "엑시트게임"), 1);
}

TEST(BackButton, MapOpensAndClosesTheAreYouSurePopUp) {
    TestGame g;
    load(g, "Map");
    g.advance(1.2);  // the ad service logs its first loads
    g.log();
    g.cmd("back");
    EXPECT_EQ(TestGame::count(g.log(), "1    btnBackClick"), 1);
    EXPECT_TRUE(shown(g, "PopUpAreYouSure"));
    EXPECT_EQ(stack(), (Stack{"ClosePopUpMenuEsc*PopUpAreYouSure"}));

    g.advance(1.5);
    EXPECT_EQ(g.log(), (std::vector<std::string>{"Menu opened"}));
    g.cmd("back");  // within 2 s of the first: ignored
    EXPECT_TRUE(g.log().empty());
    EXPECT_EQ(stack().size(), 1u);

    g.advance(0.6);
    g.cmd("back");
    EXPECT_EQ(g.log(), (std::vector<std::string>{"1    ClosePopUpMenuEsc*PopUpAreYouSure", "ClosePopUpMenuEsc"}));
    EXPECT_TRUE(stack().empty());
    g.advance(0.4);
    EXPECT_FALSE(shown(g, "PopUpAreYouSure"));
    EXPECT_EQ(MenuManager::activeMenu, "");

    g.advance(2);
    EXPECT_EQ(g.log(), (std::vector<std::string>{"Menu closed"}));
    g.cmd("back");
    EXPECT_TRUE(g.log().empty());
    EXPECT_FALSE(shown(g, "PopUpAreYouSure"));
    EXPECT_EQ(g.world().sceneName(), "Map");
}

TEST(BackButton, RoomSendsPauseAndKeepsItsEntry) {
    TestGame g;
    g.room(1);
    auto& probe = g.find("Main Camera")->addComponent<CameraProbe>();
    g.log();
    for (int i = 0; i < 3; ++i) {
        g.log();
        g.cmd("back");
        // The first press pauses the room (its pop-up logs its own lines); later ones find it paused.
        const auto lines = g.log();
        EXPECT_EQ(TestGame::count(lines, "1    btnPauseClick"), 1) << i;
        EXPECT_EQ(lines.front(), "1    btnPauseClick") << i;
        EXPECT_EQ(stack(), (Stack{"btnPauseClick"}));
        EXPECT_EQ(MenuManager::activeMenu, "PopUpPause") << i;
        g.advance(2.05);
    }
    EXPECT_EQ(probe.calls.size(), 3u);
    // With more on the stack the entry is an ordinary one: popped and sent.
    EscapeButtonManager::AddEscapeButonFunction("btnPauseClick", "");
    g.cmd("back");
    EXPECT_EQ(stack(), (Stack{"btnPauseClick"}));
    EXPECT_EQ(probe.calls.size(), 4u);
}

TEST(BackButton, EntryWithArgumentsGoesToTheCamera) {
    TestGame g;
    load(g, "Home");
    auto& probe = g.find("Main Camera")->addComponent<CameraProbe>();
    EscapeButtonManager::AddEscapeButonFunction("btnProbe", "first*second");  // only the first two parts count
    g.log();
    g.cmd("back");
    EXPECT_EQ(g.log(), (std::vector<std::string>{"2    btnProbe*first*second", "btnProbe"}));
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"btnProbe(first)"}));
    EXPECT_EQ(stack(), (Stack{"ExitGame"}));
}

TEST(BackButton, PopUpEntryStaysWhileItsPanelIsHidden) {
    TestGame g;
    load(g, "Map");
    EscapeButtonManager::AddEscapeButonFunction("ClosePopUpMenuEsc", "PopUpAreYouSure");  // panel not active
    for (int i = 0; i < 2; ++i) {
        g.log();
        g.cmd("back");
        EXPECT_EQ(g.log(), (std::vector<std::string>{"2    ClosePopUpMenuEsc*PopUpAreYouSure", "ClosePopUpMenuEsc"})) << i;
        EXPECT_EQ(stack(), (Stack{"btnBackClick", "ClosePopUpMenuEsc*PopUpAreYouSure"})) << i;
        g.advance(2.05);
    }
}

TEST(BackButton, SceneLoadEndsTheDeadTime) {
    TestGame g;
    load(g, "Home");
    g.cmd("back");
    load(g, "Map");  // within the 2 s
    g.log();
    g.cmd("back");
    EXPECT_EQ(TestGame::count(g.log(), "1    btnBackClick"), 1);
    EXPECT_TRUE(shown(g, "PopUpAreYouSure"));
}

TEST(BackButton, ManagerLivesAcrossLoads) {
    TestGame g;
    GameObject* m = g.find("EscapeButtonManager");
    ASSERT_NE(m, nullptr);
    g.advance(1.5);  // intro, splash, home
    EXPECT_EQ(g.find("EscapeButtonManager"), m);
    EXPECT_EQ(stack(), (Stack{"ExitGame"}));
    int managers = 0;
    g.world().visitAll([&](GameObject& o) { managers += o.GetComponent<EscapeButtonManager>() != nullptr; });
    EXPECT_EQ(managers, 1);
}
