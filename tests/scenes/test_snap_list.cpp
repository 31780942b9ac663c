/*
 * Tests the list that snaps to one element at a time, first on small scenes built from JSON with
 * round numbers, then on the help pop-up that uses it. makeList() builds the test list, and the
 * tests let time pass and compare the content's x with the snap positions. The help tests then
 * check that the pictures in that list match the kinds of task found in the rooms' item tables.
 * The last one writes the pictures to a file when an environment variable asks for it.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Layout.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/sdl/ArtMask.h"
#include "room/content/ItemsData.h"
#include "ui/ScrollRectSnapController.h"

using namespace tr;
using tr::test::TestGame;

namespace {
// A canvas holding a one-cell view with a scroll view, its content with a grid and the snapping list, and two
// step buttons.
ScrollRectSnapController& makeList(TestGame& g, int cells, float cell, float spacing) {
    g.cmd("load Map");  // a scene that stays, so the list is not swept away by the intro's load
    nlohmann::json kids = nlohmann::json::array();
    for (int i = 0; i < cells; ++i)
        kids.push_back(
            {{"name", "E" + std::to_string(i)}, {"rect", {{"size", {cell, cell}}}}, {"image", nlohmann::json::object()}});
    // Values starting with "@" name other objects by their path. Back and Next stand after the
    // list that refers to them, so such a name may point to an object not built yet; finish()
    // therefore follows build() before the list is used.
    nlohmann::json desc = {{"name", "ListCanvas"},
                           {"canvas", {{"layer", "UI"}, {"order", 5}}},
                           {"rect", {{"size", {1920, 1080}}}},
                           {"children",
                            {{{"name", "View"},
                              {"rect", {{"size", {cell, cell}}}},
                              {"image", {{"color", {0, 0, 0, 0}}}},
                              {"components", {{"ScrollRect", {{"content", "@ListCanvas/View/Content"}}}}},
                              {"children",
                               {{{"name", "Content"},
                                 {"rect", {{"size", {cell, cell}}}},
                                 {"components",
                                  {{"GridLayoutGroup", nlohmann::json::object()},
                                   {"ScrollRectSnapController",
                                    {{"cellSizeX", cell},
                                     {"cellSizeY", cell},
                                     {"spacing", spacing},
                                     {"lerpingSpeed", 0.5},
                                     {"focusedElementScale", 1.0},
                                     {"unfocusedElementsScale", 0.5},
                                     {"horizontalList", true},
                                     {"backwardButton", "@ListCanvas/Back"},
                                     {"forwardButton", "@ListCanvas/Next"}}}}},
                                 {"children", kids}}}}},
                             {{"name", "Back"},
                              {"rect", {{"pos", {-400, 0}}}},
                              {"image", nlohmann::json::object()},
                              {"button", nlohmann::json::object()}},
                             {{"name", "Next"},
                              {"rect", {{"pos", {400, 0}}}},
                              {"image", nlohmann::json::object()},
                              {"button", nlohmann::json::object()}}}}};
    SceneLoader loader(g.world(), nullptr);
    loader.build(desc, nullptr);
    loader.finish();
    // The reference points into the world of g, so it must not be used after that game or its
    // scene is gone.
    return *g.comp<ScrollRectSnapController>("ListCanvas/View/Content");
}
// The same measure as snapPositions: at rest on element i it equals snapPositions[i].
float contentX(TestGame& g) { return g.find("ListCanvas/View/Content")->localPosition().x; }
}  // namespace

TEST(SnapList, WakingLaysOutTheSnapPositions) {
    TestGame g;
    auto& list = makeList(g, 3, 200, 20);
    // Half of one step: cell 200 plus spacing 20 is 220.
    EXPECT_FLOAT_EQ(list.currentCharCheckTemp, 110);
    // Centred on zero and falling, because the content moves left to show a later element: 220 for
    // the first, 0 for the second, -220 for the third.
    EXPECT_EQ(list.snapPositions, (std::vector<float>{220, 0, -220}));
    GameObject* content = g.find("ListCanvas/View/Content");
    // Three cells of 200 and the two gaps of 20 between them.
    EXPECT_FLOAT_EQ(content->rectSize().x, 640);
    // Far to the right of the first snap position, 220, so the settling checked below is a real
    // movement.
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 600);
    // The element in focus has the full scale and the others 0.5, as given in makeList().
    EXPECT_EQ(g.find("ListCanvas/View/Content/E0")->localScale().x, 1.0f);
    EXPECT_EQ(g.find("ListCanvas/View/Content/E1")->localScale().x, 0.5f);
    // The view springs the content back inside, and the list settles on the first element.
    g.advance(1.5);
    EXPECT_FLOAT_EQ(contentX(g), 220);
    EXPECT_EQ(list.currentCharacter, 0);
}

TEST(SnapList, StepButtonsGlideOneElementAndAreGreyedAtTheEnds) {
    TestGame g;
    auto& list = makeList(g, 3, 200, 20);
    // Waits for the list to settle on the first element; a step taken earlier would start from a
    // moving content.
    g.advance(1.5);
    auto* back = g.comp<Button>("ListCanvas/Back");
    auto* next = g.comp<Button>("ListCanvas/Next");
    EXPECT_FALSE(back->interactable);
    EXPECT_TRUE(next->interactable);
    list.BackwardButtonPressed();  // nothing before the first
    EXPECT_EQ(list.currentCharacter, 0);
    list.ForwardButtonPressed();
    // The second press must be dropped, not queued: the list stands on element 1 afterwards, not
    // 2. The waits of 0.5 s below outlast this pause.
    list.ForwardButtonPressed();  // within 0.4 s: ignored
    EXPECT_EQ(list.currentCharacter, 1);
    g.advance(0.5);
    EXPECT_FLOAT_EQ(contentX(g), 0);
    EXPECT_TRUE(back->interactable);
    list.ForwardButtonPressed();
    g.advance(0.5);
    EXPECT_EQ(list.currentCharacter, 2);
    EXPECT_FLOAT_EQ(contentX(g), -220);
    EXPECT_FALSE(next->interactable);
    // The greyed look is set on the button's image, in step with interactable.
    EXPECT_EQ(g.comp<Image>("ListCanvas/Next")->color.a, 0.3f);
    // The method is called directly, past the disabled button, so the list's own guard at the end
    // is what is tested.
    list.ForwardButtonPressed();
    EXPECT_EQ(list.currentCharacter, 2);
}

TEST(SnapList, NoSnapWhileTheContentStillCoastsFast) {
    TestGame g;
    auto& list = makeList(g, 3, 200, 20);
    g.advance(1.5);
    auto* scroll = g.comp<ScrollRect>("ListCanvas/View");
    // Between the snap positions 220 and 0, so there is something to snap to as soon as the speed
    // allows it.
    g.find("ListCanvas/View/Content")->setLocalPosition({150, 0, 0});
    scroll->velocity = {150, 0};
    scroll->decelerationRate = 1;  // keeps its speed
    g.frames(3);
    EXPECT_FALSE(list.lerping);
    // The limit lies between 90 and 150: at 150 three frames pass without a snap, at 90 the next
    // frame starts one.
    scroll->velocity = {90, 0};
    g.frames(1);
    EXPECT_TRUE(list.lerping);
}

TEST(SnapList, DynamicContentSizeStacksItsChildren) {
    TestGame g;
    g.cmd("load Map");
    nlohmann::json desc = {{"name", "C"},
                           {"canvas", {{"layer", "UI"}}},
                           {"rect", {{"size", {1920, 1080}}}},
                           {"children",
                            {{{"name", "List"},
                              {"rect", {{"size", {300, 50}}}},
                              {"components", {{"DynamicContentSize", {{"isVertical", true}, {"itemSpacing", 10}}}}},
                              {"children",
                               {{{"name", "A"}, {"rect", {{"size", {300, 100}}}}},
                                {{"name", "B"}, {"rect", {{"size", {300, 100}}}}},
                                {{"name", "D"}, {"rect", {{"size", {300, 100}}}}}}}},
                             {{"name", "Empty"},
                              {"rect", {{"size", {300, 50}}}},
                              {"components", {{"DynamicContentSize", nlohmann::json::object()}}}}}}};
    SceneLoader loader(g.world(), nullptr);
    loader.build(desc, nullptr);
    loader.finish();
    // The message is sent by name, so the spelling has to match the component's letter for letter.
    g.find("C/List")->SendMessage("SetSizeAndChildern");
    g.find("C/Empty")->SendMessage("SetSizeAndChildern");
    g.frames(1);
    // Three children of 100 and four gaps of 10, one at each end and one between neighbours: 340.
    // The first child's centre is then 170 - 10 - 50 = 110, and each next one lies 110 lower.
    EXPECT_FLOAT_EQ(g.find("C/List")->rectSize().y, 340);
    EXPECT_FLOAT_EQ(g.find("C/List/A")->localPosition().y, 110);
    EXPECT_FLOAT_EQ(g.find("C/List/B")->localPosition().y, 0);
    EXPECT_FLOAT_EQ(g.find("C/List/D")->localPosition().y, -110);
    // With no children the size stays as it was; it does not shrink to the bare spacing.
    EXPECT_FLOAT_EQ(g.find("C/Empty")->rectSize().y, 50);
}

TEST(SnapList, HelpPicturesSwipeAndStep) {
    TestGame g;
    g.cmd("load Home");
    g.advance(1);
    g.cmd("tap BtnHelp");
    g.advance(1.5);
    auto* list = g.comp<ScrollRectSnapController>("HelpList/Content");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentCharacter, 0);
    g.cmd("tap BtnHelpNext");
    g.advance(1);
    EXPECT_EQ(list->currentCharacter, 1);
    // 600 to the left in 0.2 s, starting and ending on the picture. The list must move on by one
    // element, however fast the swipe was.
    g.cmd("drag 1100,560 500,560 0.2");  // a swipe to the left shows the next picture
    g.advance(1.5);
    EXPECT_EQ(list->currentCharacter, 2);
    // Elements are counted from 0 and the pictures' names from 1, so element 2 is Help3.
    EXPECT_FLOAT_EQ(g.find("HelpList/Content/Help3")->localScale().x, 1.0f);
    // Stepping on reaches the last picture, where the forward button greys out and does nothing more.
    auto* next = g.comp<Button>("BtnHelpNext");
    const int last = static_cast<int>(list->listOfCharacters.size()) - 1;
    // Eight pictures. Adding one changes this number and the name Help8 below.
    ASSERT_EQ(last, 7);
    // Five taps, from element 2 to 7. The button is checked before each tap, so greying out too
    // early is noticed.
    for (int i = 2; i < last; ++i) {
        EXPECT_TRUE(next->interactable) << "at picture " << i;
        g.cmd("tap BtnHelpNext");
        g.advance(0.5);
    }
    g.advance(1);
    EXPECT_EQ(list->currentCharacter, last);
    EXPECT_FLOAT_EQ(g.find("HelpList/Content/Help8")->localScale().x, 1.0f);
    EXPECT_FALSE(next->interactable);
    g.cmd("tap BtnHelpNext");
    g.advance(1);
    EXPECT_EQ(list->currentCharacter, last);
    g.cmd("drag 640,560 1100,560 0.2");  // a swipe to the right goes back one
    g.advance(1.5);
    EXPECT_EQ(list->currentCharacter, last - 1);
}

namespace {
// The kind of task a row asks of the child, named as its help picture is: help_<kind>.svg.
std::string taskKind(const ItemData& row) {
    // The result must match a file name: cleaning is named after the tool, so a new tool is a new
    // kind and needs its own picture. Moving splits in two, "holder" when the row names a holder
    // and "carry" when it does not. An action without a case of its own goes by its own name.
    switch (row.ACTION) {
        case ItemActionType::clean: return toString(row.TOOL);
        case ItemActionType::dispose: return "bin";
        case ItemActionType::move:
        case ItemActionType::moveAndChangeSprite: return row.ITEM_HOLDER.empty() ? "carry" : "holder";
        case ItemActionType::rotate: return "straighten";
        case ItemActionType::changeSprite:
        case ItemActionType::eraseSprite: return "tap";
        default: return toString(row.ACTION);
    }
}
}  // namespace

// Every kind of task in the eight rooms has its picture in the help pop-up, one picture per kind, each a
// drawing that loads.
TEST(HelpPictures, ShowEveryKindOfTaskOfTheRooms) {
    TestGame g;
    std::set<std::string> kinds;
    for (int room = 1; room <= 8; ++room) {
        // The table is read right after Init() for the same room, which has to come first.
        ItemsData::Init(room);
        for (const auto& [key, row] : *ItemsData::tableOf(room)) kinds.insert(taskKind(row));
    }
    g.cmd("load Home");
    g.advance(1);
    g.cmd("tap BtnHelp");
    g.advance(1.5);
    GameObject* content = g.find("HelpList/Content");
    ASSERT_NE(content, nullptr);
    std::set<std::string> shown;
    for (const auto& child : content->children()) {
        const auto* image = child->GetComponent<Image>();
        ASSERT_NE(image, nullptr) << child->name();
        // insert() reports false for a name already in the set, which is how a picture used twice
        // is found.
        EXPECT_TRUE(shown.insert(image->sprite).second) << image->sprite << " is shown twice";
        const auto mask = artMask(image->sprite, 60, 40);
        // Must stop the test here, since the mask is read in the next statement.
        ASSERT_TRUE(mask.has_value()) << image->sprite << " does not load";
        // At 60 by 40 there are 2400 pixels, and more than 1200 of them must be over half opaque.
        // An empty or nearly blank drawing loads without an error, so loading alone proves little.
        EXPECT_GT(std::count_if(mask->alpha.begin(), mask->alpha.end(), [](std::uint8_t a) { return a > 128; }), 60 * 40 / 2)
            << image->sprite << " is nearly empty";
    }
    for (const std::string& k : kinds) EXPECT_TRUE(shown.count("ui/help_" + k + ".svg")) << "no help picture for " << k;
    // Each kind has its picture by now, so equal sizes leave no room for an extra one.
    EXPECT_EQ(shown.size(), kinds.size()) << "a help picture for a kind of task no room has";
}

// With TIDYROOMS_SCREENSHOTS naming a folder: every help picture, in list order, at the size a child sees it
// on a 1280 x 720 screen, four to a row (help-pictures.png).
TEST(HelpPictures, WritesThemSideBySideWhenAsked) {
    const char* dir = std::getenv("TIDYROOMS_SCREENSHOTS");
    // An empty value counts as not set. The test is then reported as skipped, not as passed.
    if (!dir || !*dir) GTEST_SKIP() << "set TIDYROOMS_SCREENSHOTS to a folder to write the picture";
    TestGame g;
    g.cmd("load Home");
    g.advance(1);
    g.cmd("tap BtnHelp");
    g.advance(1.5);
    GameObject* content = g.find("HelpList/Content");
    ASSERT_NE(content, nullptr);
    constexpr int w = 440, h = 293, gap = 12, perRow = 4;
    const int n = static_cast<int>(content->children().size());
    // Rounds up, so a last row that is not full still gets its space: 8 pictures make 2 rows, 9
    // make 3.
    const int rows = (n + perRow - 1) / perRow;
    // Gaps stand around the pictures as well as between them: with 8 pictures the sheet is 4 * 440
    // + 5 * 12 = 1820 wide and 2 * 293 + 3 * 12 = 622 high.
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, perRow * w + (perRow + 1) * gap, rows * h + (rows + 1) * gap, 32,
                                                        SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(sheet, nullptr);
    // An opaque ground, so the see-through parts of the drawings do not end up as holes in the
    // saved picture.
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0xff, 0xf3, 0xdc, 0xff));
    int i = 0;
    for (const auto& child : content->children()) {
        SDL_RWops* rw = SDL_RWFromFile(assetPath("art/" + child->GetComponent<Image>()->sprite).c_str(), "rb");
        SDL_Surface* pic = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        // The SVG loader does not close the stream it is given. It is closed before the check
        // below, which may leave the test.
        if (rw) SDL_RWclose(rw);
        ASSERT_NE(pic, nullptr) << IMG_GetError();
        // Column from the remainder, row from the quotient: picture 5 is in column 1 of row 1, at
        // x = 12 + 452 = 464 and y = 12 + 305 = 317. A fresh rectangle for each picture, since the
        // blit writes the clipped result back into it.
        SDL_Rect at{gap + (i % perRow) * (w + gap), gap + (i / perRow) * (h + gap), w, h};
        SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(pic, nullptr, sheet, &at);
        SDL_FreeSurface(pic);
        ++i;
    }
    // Returns 0 on success. The folder has to exist already, as saving does not create it.
    EXPECT_EQ(IMG_SavePNG(sheet, (std::string(dir) + "/help-pictures.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(sheet);
}
