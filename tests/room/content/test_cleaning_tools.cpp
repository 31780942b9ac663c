// The cleaning tools on a built room: picking up, the hit test, the stroke, use counters and the way back.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/ItemsData.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::itemOf;
using tr::test::TestGame;

namespace {

// Presses on the tool, crosses the drag threshold, then moves so that the tool is let go at `target`
// (it follows the pointer from where the drag began). `release` false keeps holding it.
void dragTool(TestGame& g, GameObject& tool, const Vec3& target, bool release = true) {
    const Vec2 from = g.screenOf(tool);
    const Vec2 kick{from.x + 12, from.y};
    g.cmd("down " + g.at(from));
    g.cmd("move " + g.at(kick));
    const Vec2 to = g.world().WorldToScreenPoint(target);
    const Vec2 end{to.x + 12, to.y};
    for (int i = 1; i <= 6; ++i) {
        const float t = static_cast<float>(i) / 6;
        g.cmd("move " + g.at(Vec2{kick.x + (end.x - kick.x) * t, kick.y + (end.y - kick.y) * t}));
    }
    if (release) g.cmd("up");
}

struct Room1 {
    TestGame g;
    GameObject *duster, *brush, *sponge;
    explicit Room1(unsigned seed = 1) : g(seed) {
        g.room(1);
        duster = g.find("Duster");
        brush = g.find("Brush");
        sponge = g.find("Sponge");
    }
    CleaningTool* tool(GameObject* o) { return o->GetComponent<CleaningTool>(); }
    bool inactiveShown(int slot) {
        return g.find("Canvas/ToolBar/ToolSlot" + std::to_string(slot) + "/toolInactive")->GetComponent<Image>()->enabled();
    }
};

}  // namespace

TEST(CleaningTools, SlotsAndCounters) {
    Room1 r;
    EXPECT_EQ(r.tool(r.duster)->ToolNo, 1);
    EXPECT_EQ(r.tool(r.brush)->ToolNo, 2);
    EXPECT_EQ(r.tool(r.sponge)->ToolNo, 3);
    EXPECT_EQ(r.duster->parent()->name(), "Tool01Mask");
    EXPECT_EQ(r.tool(r.duster)->StartParent.get(), r.duster->parent());
    EXPECT_EQ(r.tool(r.duster)->ActiveToolParent.get(), r.g.find("ActiveTool"));
    EXPECT_EQ(r.tool(r.duster)->StartPosition, r.duster->position());
    EXPECT_EQ(r.duster->anchoredPosition().x, 0.0f);
    EXPECT_EQ((RoomScene::ToolActionsLeft), (std::array<std::int32_t, 3>{2, 2, 2}));
    for (int s = 1; s <= 3; ++s) EXPECT_FALSE(r.inactiveShown(s));
}

// A drop that reaches no dirt of the tool's kind: error, the tool glides home, nothing is counted.
TEST(CleaningTools, WrongToolOrMissedDirtIsRefused) {
    struct Case {
        const char* what;
        const char* tool;
        Vec3 offset;  // from the cobweb on A1
    } cases[] = {{"sponge on a cobweb", "Sponge", {0, 0, 0}}, {"duster beside the dirt", "Duster", {0, -2.5f, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Room1 r;
        GameObject* tool = r.g.find(c.tool);
        CleaningTool* ct = r.tool(tool);
        GameObject* cobweb = r.g.find("ImageBG/Room1/A1/Cobweb");
        ASSERT_NE(cobweb, nullptr);
        const Vec3 home = ct->StartPosition;
        r.g.sounds();
        dragTool(r.g, *tool, cobweb->position() + c.offset, false);
        EXPECT_EQ(CleaningTool::activeToolNo, ct->ToolNo);
        EXPECT_EQ(tool->parent(), r.g.find("ActiveTool"));
        r.g.cmd("up");
        const auto s = r.g.sounds();
        EXPECT_EQ(TestGame::count(s, "toolClick"), 1);
        EXPECT_EQ(TestGame::count(s, "error"), 1);
        r.g.advance(0.5);
        EXPECT_EQ(tool->position(), home);
        EXPECT_EQ(tool->parent()->name(), ct->StartParent->name());
        EXPECT_EQ(CleaningTool::activeToolNo, 0);
        EXPECT_FALSE(ct->bMovingBack);
        EXPECT_TRUE(tool->parent()->GetComponent<Mask>()->enabled());
        EXPECT_EQ((RoomScene::ToolActionsLeft), (std::array<std::int32_t, 3>{2, 2, 2}));
        EXPECT_TRUE(cobweb->GetComponent<Collider2D>()->enabled());
        r.g.advance(1.5);
        EXPECT_EQ(GameData::CompletedTasks, 0);
    }
}

// The duster's stroke: it glides onto the cobweb (0.2 left of it), plays its animation, glides home; the
// cobweb fades 0.3 s after the drop over 1 s and reports once.
TEST(CleaningTools, StrokeOnMatchingDirt) {
    Room1 r;
    CleaningTool* ct = r.tool(r.duster);
    GameObject* cobweb = r.g.find("ImageBG/Room1/A1/Cobweb");
    ObjRef ref(cobweb);
    const Vec3 target = cobweb->position() + Vec3(-0.2f, 0, 0);
    dragTool(r.g, *r.duster, cobweb->position() + Vec3(0.3f, 0.3f, 0));
    EXPECT_FALSE(cobweb->GetComponent<Collider2D>()->enabled());
    EXPECT_EQ(RoomScene::ToolActionsLeft[0], 1);
    EXPECT_FALSE(ct->bIskoriscen);
    EXPECT_TRUE(CleaningTool::bCleaning);
    EXPECT_TRUE(RoomScene::bTaskAnim);
    EXPECT_EQ(r.duster->child(0)->GetComponent<Animator>()->currentState(), "Clean");  // "tDusterClean"
    r.g.advance(0.25);                                                                 // six weight steps of 0.02 s
    EXPECT_NEAR(r.duster->position().x, target.x, 1e-4);
    EXPECT_NEAR(r.duster->position().y, target.y, 1e-4);
    EXPECT_EQ(CleaningTool::activeToolNo, 1);
    r.g.advance(0.75);  // 0.1 s, then the 0.8 s cleaning animation: the tool stays on the dirt
    EXPECT_NEAR(r.duster->position().x, target.x, 1e-4);
    EXPECT_EQ(r.duster->parent(), r.g.find("ActiveTool"));
    r.g.advance(0.25);
    EXPECT_EQ(GameData::CompletedTasks, 0);
    EXPECT_EQ(r.duster->parent(), ct->StartParent.get());  // on its way home, unclipped
    EXPECT_FALSE(ct->StartParent->GetComponent<Mask>()->enabled());
    r.g.advance(0.15);
    EXPECT_EQ(GameData::CompletedTasks, 1);  // 0.3 s + 1 s of fade
    r.g.advance(0.3);
    EXPECT_EQ(r.duster->position(), ct->StartPosition);
    EXPECT_EQ(CleaningTool::activeToolNo, 0);
    EXPECT_TRUE(ct->StartParent->GetComponent<Mask>()->enabled());
    EXPECT_TRUE(CleaningTool::bCleaning);  // 0.5 s more
    EXPECT_FALSE(r.inactiveShown(1));
    r.g.advance(0.6);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(CleaningTool::bCleaning);
    EXPECT_EQ(TestGame::count(r.g.sounds(), "taskCompleted"), 1);
}

// Seed 1 puts "Dirt*1" on A7 and "Dirt*2" on A8, whose shapes overlap: one stroke between them wipes both,
// uses the brush up, and greys its slot out.
TEST(CleaningTools, OneStrokeWipesTwoOverlappingDirtItemsAndUsesTheBrushUp) {
    Room1 r;
    GameObject* d1 = r.g.find("ImageBG/Room1/A7/Dirt");
    GameObject* d2 = r.g.find("ImageBG/Room1/A8/Dirt");
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    CleaningTool* ct = r.tool(r.brush);
    const Vec3 mid = (d1->position() + d2->position()) * 0.5f;
    dragTool(r.g, *r.brush, mid);
    EXPECT_EQ(RoomScene::ToolActionsLeft[1], 0);
    EXPECT_TRUE(ct->bIskoriscen);
    EXPECT_FALSE(d1->GetComponent<Collider2D>()->enabled());
    EXPECT_FALSE(d2->GetComponent<Collider2D>()->enabled());
    EXPECT_EQ((std::array<std::int32_t, 2>{RoomScene::ToolActionsLeft[0], RoomScene::ToolActionsLeft[2]}),
              (std::array<std::int32_t, 2>{2, 2}));
    EXPECT_FALSE(r.inactiveShown(2));  // only once the brush is back
    r.g.advance(2.5);
    EXPECT_EQ(GameData::CompletedTasks, 2);
    EXPECT_EQ(TestGame::count(r.g.sounds(), "taskCompleted"), 2);
    EXPECT_EQ(r.brush->position(), ct->StartPosition);
    EXPECT_TRUE(r.inactiveShown(2));
    // Used up: it no longer leaves its slot.
    dragTool(r.g, *r.brush, Vec3(0, 0, 0), false);
    EXPECT_EQ(CleaningTool::activeToolNo, 0);
    EXPECT_EQ(r.brush->position(), ct->StartPosition);
    r.g.cmd("up");
    EXPECT_TRUE(r.g.sounds().empty());
}

// Two strokes of the duster use it up as well; the second one ends with the slot greyed out.
TEST(CleaningTools, TwoStrokesUseTheDusterUp) {
    Room1 r;
    CleaningTool* ct = r.tool(r.duster);
    for (const char* a : {"A1", "A2"}) {
        GameObject* cobweb = r.g.find(std::string("ImageBG/Room1/") + a + "/Cobweb");
        ASSERT_NE(cobweb, nullptr) << a;
        dragTool(r.g, *r.duster, cobweb->position());
        r.g.advance(2);
        EXPECT_EQ(CleaningTool::activeToolNo, 0);
    }
    EXPECT_EQ(RoomScene::ToolActionsLeft[0], 0);
    EXPECT_TRUE(ct->bIskoriscen);
    EXPECT_TRUE(r.inactiveShown(1));
    EXPECT_EQ(GameData::CompletedTasks, 2);
}

// While one tool is out of its slot (stroke and return included) the others and all items refuse touches.
TEST(CleaningTools, OneToolAtATime) {
    Room1 r;
    GameObject* stain = r.g.find("ImageBG/Room1/A5/Stain");
    ASSERT_NE(stain, nullptr);
    dragTool(r.g, *r.brush, r.g.find("ImageBG/Room1/A7/Dirt")->position());
    EXPECT_EQ(CleaningTool::activeToolNo, 2);
    r.g.sounds();
    dragTool(r.g, *r.sponge, stain->position());
    EXPECT_EQ(r.sponge->position(), r.tool(r.sponge)->StartPosition);
    EXPECT_EQ(RoomScene::ToolActionsLeft[2], 2);
    GameObject* pic = itemOf(r.g, 1, "Picture1");
    r.g.cmd("tap " + r.g.at(r.g.screenOf(*pic)));
    GameObject* candle = itemOf(r.g, 1, "Candle");
    const Vec3 candleAt = candle->position();
    r.g.cmd("drag " + r.g.at(r.g.screenOf(*candle)) + " " + r.g.at(Vec2{900, 300}) + " 0.2");
    EXPECT_TRUE(r.g.sounds().empty());
    EXPECT_FALSE(pic->GetComponent<Item>()->bTaskCompleted);
    EXPECT_EQ(candle->position(), candleAt);
    r.g.advance(1.5);
    EXPECT_EQ(CleaningTool::activeToolNo, 0);
    dragTool(r.g, *r.sponge, stain->position());
    EXPECT_EQ(RoomScene::ToolActionsLeft[2], 1);
}

TEST(CleaningTools, TimeRunningOutSendsTheHeldToolBack) {
    Room1 r;
    CleaningTool* ct = r.tool(r.duster);
    GameObject* cobweb = r.g.find("ImageBG/Room1/A1/Cobweb");
    dragTool(r.g, *r.duster, cobweb->position(), false);
    EXPECT_TRUE(ct->bDrag);
    GameData::bOutOfTime = true;
    r.g.frames(1);
    EXPECT_FALSE(ct->bDrag);
    r.g.cmd("up");  // over the cobweb, but the clock has run out
    r.g.advance(0.5);
    EXPECT_EQ(r.duster->position(), ct->StartPosition);
    EXPECT_EQ(CleaningTool::activeToolNo, 0);
    EXPECT_TRUE(cobweb->GetComponent<Collider2D>()->enabled());
    EXPECT_EQ(RoomScene::ToolActionsLeft[0], 2);
    // And it cannot be picked up again.
    dragTool(r.g, *r.duster, cobweb->position(), false);
    EXPECT_EQ(CleaningTool::activeToolNo, 0);
    r.g.cmd("up");
}

// A stroke already under way when the time runs out still ends, and its dirt is still counted.
TEST(CleaningTools, StrokeUnderWayRunsToItsEnd) {
    Room1 r;
    GameObject* cobweb = r.g.find("ImageBG/Room1/A1/Cobweb");
    dragTool(r.g, *r.duster, cobweb->position());
    r.g.frames(2);
    GameData::bOutOfTime = true;
    r.g.advance(2.5);
    EXPECT_EQ(r.duster->position(), r.tool(r.duster)->StartPosition);
    EXPECT_EQ(CleaningTool::activeToolNo, 0);
    EXPECT_FALSE(CleaningTool::bCleaning);
    EXPECT_EQ(GameData::CompletedTasks, 1);
}

namespace {
float slotRotation(TestGame& g, int slot) { return g.find("Canvas/ToolBar/ToolSlot" + std::to_string(slot))->localRotation(); }
// The small pictures of tools on marks, as (picture, world position).
std::vector<std::pair<std::string, Vec3>> tips(TestGame& g) {
    std::vector<std::pair<std::string, Vec3>> out;
    g.world().visitAll([&](GameObject& o) {
        if (o.name() == "RightToolTip" && !o.destroyed() && o.activeInHierarchy())
            out.emplace_back(o.GetComponent<SpriteRenderer>()->sprite, o.position());
    });
    return out;
}
}  // namespace

// A tool rubbed on a mark it cannot clean: besides the error sound, the slot of the tool that can wiggles once
// and the mark shows that tool's picture for a moment. Nothing else does that.
TEST(CleaningTools, TheRightToolShowsItselfOnlyForAWrongToolOnAMark) {
    struct Case {
        const char* what;
        const char* tool;
        const char* mark;  // where it is let go (the mark's own position, shifted by `offset`)
        Vec3 offset;
        int wiggles;  // slot that should wiggle, 0: none
        const char* picture;
    } cases[] = {
        {"sponge on a cobweb", "Sponge", "A1/Cobweb", {0, 0, 0}, 1, "tools/tip_duster.svg"},
        {"brush on a cobweb", "Brush", "A1/Cobweb", {0.2f, 0.1f, 0}, 1, "tools/tip_duster.svg"},
        {"duster on a stain", "Duster", "A5/Stain", {0, 0, 0}, 3, "tools/tip_sponge.svg"},
        {"sponge on dirt", "Sponge", "A7/Dirt", {0, 0, 0}, 2, "tools/tip_brush.svg"},
        {"duster beside any mark", "Duster", "A1/Cobweb", {0, -2.5f, 0}, 0, ""},
        {"the right tool", "Duster", "A1/Cobweb", {0, 0, 0}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Room1 r;
        GameObject* mark = r.g.find(std::string("ImageBG/Room1/") + c.mark);
        ASSERT_NE(mark, nullptr);
        r.g.log();
        dragTool(r.g, *r.g.find(c.tool), mark->position() + c.offset);
        r.g.frames(3);
        for (int s = 1; s <= 3; ++s) {
            if (s == c.wiggles)
                EXPECT_NE(slotRotation(r.g, s), 0.0f) << "slot " << s;
            else
                EXPECT_EQ(slotRotation(r.g, s), 0.0f) << "slot " << s;
        }
        const auto shown = tips(r.g);
        const auto said = r.g.log();
        if (c.wiggles == 0) {
            EXPECT_TRUE(shown.empty());
            for (const auto& l : said) EXPECT_EQ(l.find("right tool"), std::string::npos) << l;
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, c.picture);
        EXPECT_NEAR(shown[0].second.x, mark->position().x, 1e-4);
        EXPECT_NEAR(shown[0].second.y, mark->position().y, 1e-4);
        // One wiggle, settled after it; the picture gone a moment later; the mark untouched.
        r.g.advance(CleaningTool::kWiggleSeconds);
        EXPECT_EQ(slotRotation(r.g, c.wiggles), 0.0f);
        EXPECT_EQ(r.g.find("Canvas/ToolBar/ToolSlot" + std::to_string(c.wiggles))->localScale(), Vec3(1, 1, 1));
        EXPECT_EQ(tips(r.g).size(), 1u);
        r.g.advance(CleaningTool::kTipSeconds - CleaningTool::kWiggleSeconds);
        EXPECT_TRUE(tips(r.g).empty());
        EXPECT_TRUE(mark->GetComponent<Collider2D>()->enabled());
        EXPECT_EQ((RoomScene::ToolActionsLeft), (std::array<std::int32_t, 3>{2, 2, 2}));
    }
}

// Let go between two overlapping marks of the brush: one wiggle of its slot and one picture, on the nearer
// mark; the next rub shows it again.
TEST(CleaningTools, TheRightToolShowsItselfOncePerRub) {
    Room1 r;
    GameObject* d1 = r.g.find("ImageBG/Room1/A7/Dirt");
    GameObject* d2 = r.g.find("ImageBG/Room1/A8/Dirt");
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    const Vec3 nearD1 = d1->position() + (d2->position() - d1->position()) * 0.4f;
    ASSERT_EQ(r.g.world().OverlapCircleAll({nearD1.x, nearD1.y}, 0.5f, "Tool2Interact").size(), 2u);  // both under it
    for (int rub = 1; rub <= 2; ++rub) {
        SCOPED_TRACE(rub);
        r.g.log();
        r.g.sounds();
        dragTool(r.g, *r.sponge, nearD1);
        r.g.frames(1);
        const auto said = r.g.log();
        EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const std::string& l) { return l.find("right tool: brush") == 0; }),
                  1);
        EXPECT_EQ(TestGame::count(r.g.sounds(), "error"), 1);
        const auto shown = tips(r.g);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NEAR(shown[0].second.x, d1->position().x, 1e-4);
        EXPECT_NE(slotRotation(r.g, 2), 0.0f);
        r.g.advance(2);
        EXPECT_EQ(slotRotation(r.g, 2), 0.0f);
        EXPECT_TRUE(tips(r.g).empty());
    }
}
