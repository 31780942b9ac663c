// The parents' corner: reached by holding its button and passing the gate; each choice stored, read back
// after a restart and doing what it says. Settings files from before the corner play as they always did.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestGame.h"
#include "platform/AdSimulation.h"
#include "platform/Components.h"
#include "platform/Prefs.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "scenes/ParentsCorner.h"
#include "services/AdControl.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "ui/EscapeButtonManager.h"
#include "ui/HoldButton.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::TestGame;
namespace fs = std::filesystem;

namespace {

// The short form starts at the pop-up and serves commands and component lookups; kShownBody is the
// full path from the canvas, for shown().
const std::string kBody = "PopUpParents/AnimationHolder/Body/";
const std::string kShownBody = "Canvas/PopUps/" + kBody;

// False for a missing object as well as a hidden one, so a misspelt path passes any check that
// something is not shown.
bool shown(TestGame& g, const std::string& path) {
    GameObject* o = g.world().FindAnywhere(path);
    return o && o->activeInHierarchy();
}
bool cornerOpen(TestGame& g) { return shown(g, "Canvas/PopUps/PopUpParents"); }
bool gateOpen(TestGame& g) { return shown(g, "Canvas/GateLayer/PopUpParentalGate"); }

void loadHome(TestGame& g) {
    g.cmd("load Home");
    g.advance(1);
}
// Holds just past the 3 s limit, lets go, answers the gate correctly and waits for the pop-up to
// open. An ASSERT in a helper returns only from the helper, so after a failure here the calling
// test still goes on.
void openCorner(TestGame& g) {
    g.cmd("down Canvas/BtnParents");
    g.advance(3.05);
    g.cmd("up");
    g.answerGate();
    g.advance(0.6);
    ASSERT_TRUE(cornerOpen(g));
}
// Reads the picture the parent sees and not the stored value, so a switch that saves without
// redrawing is noticed.
bool switchOn(TestGame& g, const std::string& row) {
    return g.comp<Image>(kBody + row + "/Switch")->sprite == "ui/switch_on.svg";
}

// A settings file on disk, so that a second game can start from what the first one left.
class SettingsFile {
public:
    // Has to be made inside a running test, since the folder is named after it; outside one there
    // is no current test and the pointer is null. The process id keeps parallel runs apart.
    SettingsFile() {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("tidyrooms-parents-" + std::string(t->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Declare this before the game that uses the path: locals are destroyed in reverse order, so
    // the folder goes only after the game has.
    ~SettingsFile() { fs::remove_all(dir_); }
    std::string path() const { return (dir_ / "settings.json").string(); }

private:
    fs::path dir_;
};

}  // namespace

TEST(ParentsCorner, OnlyAThreeSecondHoldOnItsButtonOpensTheGate) {
    // The holds lie just on either side of 3 s. In the slide-off case the finger is down for 1 s
    // on the button and 3.2 s away from it, 4.2 s in all, yet the gate stays shut because leaving
    // the button ends the hold.
    const struct {
        const char* name;
        double hold;
        bool slideOff;
        bool gate;
    } cases[] = {{"a tap", 0.05, false, false},
                 {"held 2.9 s", 2.9, false, false},
                 {"held 3 s, slid off first", 3.2, true, false},
                 {"held 3 s", 3.05, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame g;
        loadHome(g);
        g.cmd("down Canvas/BtnParents");
        if (c.slideOff) {
            g.advance(1);
            g.cmd("move Canvas/BtnPlay");
        }
        g.advance(c.hold);
        // Checked while the finger is still down: the gate opens when the time is reached, not on
        // release. The second check shows that letting go neither opens nor closes it.
        EXPECT_EQ(gateOpen(g), c.gate);
        g.cmd("up");
        g.advance(0.5);
        EXPECT_EQ(gateOpen(g), c.gate);
        EXPECT_FALSE(cornerOpen(g));  // never without the gate
        EXPECT_FALSE(g.comp<HoldButton>("Canvas/BtnParents")->held());
    }
}

TEST(ParentsCorner, AWrongAnswerLeavesTheChildOnTheHomeScreen) {
    TestGame g;
    loadHome(g);
    g.cmd("down Canvas/BtnParents");
    g.advance(3.05);
    g.cmd("up");
    g.answerGate(false);
    g.advance(1);
    EXPECT_FALSE(gateOpen(g));
    EXPECT_FALSE(cornerOpen(g));
    // The entries of the gate and the corner must not stay behind, or the back key would run one
    // of them on the home screen.
    EXPECT_EQ(EscapeButtonManager::names(), (std::vector<std::string>{"ExitGame"}));
}

TEST(ParentsCorner, EachSwitchIsStoredAtOnceAndReadBackAfterARestart) {
    // Music and sound start switched on, so one tap stores 0; the other three start off and store
    // 1.
    const struct {
        const char* row;
        const char* key;
        int stored;  // after one tap from a fresh start
    } cases[] = {{"RelaxedPlay", "relaxedPlay", 1},
                 {"KeepRoomsOpen", "keepRoomsOpen", 1},
                 {"Music", "MusicOn", 0},
                 {"Sound", "SoundOn", 0},
                 {"NoAds", "noAds", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        SettingsFile file;
        {
            // The inner block ends this game before the second one reads the same file, as a
            // restart would.
            TestGame g(1, file.path());
            loadHome(g);
            openCorner(g);
            const bool before = switchOn(g, c.row);
            g.cmd(std::string("tap ") + kBody + c.row + "/Switch");
            EXPECT_EQ(g.prefs().GetInt(c.key, -1), c.stored);
            EXPECT_NE(switchOn(g, c.row), before);
            // Loaded separately from the game's own Prefs, so it sees only what has reached the
            // disk.
            Prefs onDisk(file.path());
            onDisk.load();
            EXPECT_EQ(onDisk.GetInt(c.key, -1), c.stored);  // saved, not only in memory
        }
        TestGame g(1, file.path());
        loadHome(g);
        openCorner(g);
        EXPECT_EQ(switchOn(g, c.row), c.stored == 1);
        // The key is a plain character pointer; making one side a std::string compares the text
        // and not the addresses. Just the setting that was tapped may be 0 after the restart.
        EXPECT_EQ(SoundManager::musicOn, c.key == std::string("MusicOn") ? 0 : 1);
        EXPECT_EQ(SoundManager::soundOn, c.key == std::string("SoundOn") ? 0 : 1);
    }
}

TEST(ParentsCorner, RelaxedPlayHidesTheClockAndOutlastsTheTimeLimit) {
    for (const bool relaxed : {false, true}) {
        SCOPED_TRACE(relaxed ? "relaxed" : "as always");
        TestGame g;
        if (relaxed) g.prefs().SetInt("relaxedPlay", 1);
        g.room(4);  // 240 s
        EXPECT_EQ(shown(g, "Canvas/TopBar/Clock"), !relaxed);
        // 10 s more than the room's limit, so without relaxed play the time has run out and the
        // failed pop-up is up.
        g.advance(250);
        EXPECT_EQ(shown(g, "Canvas/PopUps/PopUpLevelFailed"), !relaxed);
        EXPECT_EQ(GameData::bOutOfTime, !relaxed);
        EXPECT_EQ(RoomScene::bPause, !relaxed);
        // In relaxed play the time left stays at its starting 240 and is not counted down at all.
        EXPECT_EQ(GameData::TimeLeft, relaxed ? 240 : 0);
    }
}

TEST(ParentsCorner, KeepRoomsOpenSurvivesARestartAndLeavingTheMap) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept open" : "as always");
        SettingsFile file;
        {
            // Writes the file before any game exists, so that the game finds room 5 as progress
            // from an earlier start.
            Prefs p(file.path());
            p.SetInt("LastLevel", 5);
            if (keep) p.SetInt("keepRoomsOpen", 1);
            p.save();
        }
        TestGame g(1, file.path());
        loadHome(g);
        g.cmd("load Map");
        g.advance(0.5);
        // With the choice on, rooms 1 to 5 can be entered and 6 to 8 cannot. Without it a new
        // start opens room 1 alone, although the file says 5.
        const int open = keep ? 5 : 1;
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(g.comp<Button>("ButtonPlayRoom" + std::to_string(n))->interactable, n <= open) << n;
        // Leaves the map by the handler itself, without opening the pop-up first.
        g.find("Main Camera")->SendMessage("btnBackYes");
        g.advance(1.5);
        ASSERT_EQ(g.world().sceneName(), "Home");
        // Going home must not lower the number of open rooms.
        EXPECT_EQ(GameData::LastLevel, open);
    }
}

TEST(ParentsCorner, SwitchingKeepRoomsOpenOnOpensTheRoomsReachedBefore) {
    TestGame g;
    g.prefs().SetInt("LastLevel", 3);
    loadHome(g);
    // The stored 3 is not used at a new start while the choice is off, so there is something for
    // the switch to bring back.
    ASSERT_EQ(GameData::LastLevel, 1);
    openCorner(g);
    g.cmd("tap " + kBody + "KeepRoomsOpen/Switch");
    // Takes effect with the tap, with no reload or restart between.
    EXPECT_EQ(GameData::LastLevel, 3);
}

TEST(ParentsCorner, MusicOffStopsTheMusicAndKeepsItOffInRooms) {
    TestGame g;
    loadHome(g);
    g.advance(4);  // the game music has faded, the menu music plays
    AudioSource* menu = g.comp<AudioSource>("SoundManager/MenuMusic");
    AudioSource* game = g.comp<AudioSource>("SoundManager/GameplayMusic");
    ASSERT_TRUE(menu->isPlaying());
    openCorner(g);
    g.cmd("tap " + kBody + "Music/Switch");
    EXPECT_FALSE(menu->isPlaying());
    // Empties the list of sounds, so the count below covers only what entering the room plays.
    g.sounds();
    g.room(1);
    EXPECT_FALSE(game->isPlaying());
    EXPECT_EQ(TestGame::count(g.sounds(), "gameplayMusic"), 0);
    // And on again: the music of the scene shown.
    g.find("SoundManager")->SendMessage("SetMusic", 1);
    // A room is shown, so switching on starts the gameplay music and leaves the menu music silent.
    EXPECT_TRUE(game->isPlaying());
    EXPECT_FALSE(menu->isPlaying());
}

TEST(ParentsCorner, ShowTheTourAgainRunsItInTheNextRoomOne) {
    TestGame g;
    // A stored 1 means the tour has been done; the button sets it back to 0.
    g.prefs().SetInt("TUTORIAL", 1);
    loadHome(g);
    openCorner(g);
    g.cmd("tap " + kBody + "ShowTour/Button");
    EXPECT_TRUE(shown(g, "Canvas/PopUps/PopUpParents/AnimationHolder/Body/ShowTour/Done"));
    EXPECT_EQ(g.prefs().GetInt("TUTORIAL", -1), 0);
    // Opens room 2 for the command below, since a new start has only room 1 open.
    GameData::LastLevel = 2;
    g.cmd("room 2");
    g.advance(0.5);
    // Visiting room 2 must not use up the request: the tour still has to run when room 1 comes
    // next.
    EXPECT_FALSE(Tutorial::bTutorial);  // the tour belongs to room 1
    g.cmd("room 1");
    g.advance(0.5);
    EXPECT_TRUE(Tutorial::bTutorial);
}

TEST(ParentsCorner, StartOverNeedsASecondTapSoonAfterTheFirst) {
    // The times lie on both sides of a limit of about 4 s: a second tap after 3.9 s still clears,
    // one after 4.2 s does not.
    const struct {
        const char* name;
        double between;  // seconds between the two taps
        bool cleared;
    } cases[] = {{"second tap at once", 0.3, true}, {"second tap 3.9 s later", 3.9, true}, {"second tap too late", 4.2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame g;
        Prefs& p = g.prefs();
        // The first element names the pair type, and the bare braces after it take the same type.
        for (auto [k, v] : {std::pair{"LastLevel", 6},
                            {"finishedRooms", 31},
                            {"TUTORIAL", 1},
                            {"Coin ammount", 700},
                            {"relaxedPlay", 1},
                            {"SoundOn", 1},
                            {"noAds", 1},
                            {"alreadyRated", 1}})
            p.SetInt(k, v);
        loadHome(g);
        // Set after the load, because a new start puts it at 1 and the check for an untouched 6
        // would then fail.
        GameData::LastLevel = 6;
        openCorner(g);
        g.cmd("tap " + kBody + "StartOver/Button");
        EXPECT_TRUE(g.comp<ParentsCorner>("Canvas/PopUps/PopUpParents")->startOverArmed());
        EXPECT_TRUE(shown(g, "Canvas/PopUps/PopUpParents/AnimationHolder/Body/StartOver/Confirm"));
        EXPECT_EQ(p.GetInt("LastLevel", 0), 6);  // one tap clears nothing
        g.advance(c.between);
        // If the first tap has expired, this one counts as a new first tap and clears nothing.
        g.cmd("tap " + kBody + "StartOver/Button");
        // Clearing removes the keys altogether; a stored 0 would still count as present and fail.
        for (const char* k : {"LastLevel", "finishedRooms", "TUTORIAL", "Coin ammount"}) EXPECT_EQ(p.HasKey(k), !c.cleared) << k;
        // The number of open rooms in memory has to follow at once, not at the next start.
        EXPECT_EQ(GameData::LastLevel, c.cleared ? 1 : 6);
        // The parent's own choices stay.
        for (const char* k : {"relaxedPlay", "SoundOn", "noAds", "alreadyRated"}) EXPECT_TRUE(p.HasKey(k)) << k;
    }
}

TEST(ParentsCorner, NoAdsStopsTheInterstitials) {
    for (const bool noAds : {false, true}) {
        SCOPED_TRACE(noAds ? "no ads" : "ads as always");
        TestGame g;
        loadHome(g);
        openCorner(g);
        if (noAds) g.cmd("tap " + kBody + "NoAds/Switch");
        g.cmd("tap " + kBody + "BtnClose");
        adControl* ads = adControl::adControlS;
        ASSERT_NE(ads, nullptr);
        // The run with ads shows that five calls are enough to bring one up, so silence in the
        // other run comes from the switch.
        for (int i = 0; i < 5; ++i) ads->ShowInterstitial();
        // The ad may come from either source, so both are asked.
        EXPECT_EQ(ads->ads()->showing() || ads->videos()->showing(), !noAds);
    }
}

TEST(ParentsCorner, ASettingsFileFromBeforeTheCornerPlaysAsItAlwaysDid) {
    SettingsFile file;
    {
        Prefs p(file.path());
        // The file has no entry for relaxed play, open rooms, finished rooms or music, so the game
        // has to fall back on its defaults for those.
        for (auto [k, v] : {std::pair{"LastLevel", 4},
                            {"TUTORIAL", 1},
                            {"appStartedNumber", 2},
                            {"alreadyRated", 0},
                            {"SoundOn", 1},
                            {"LevelReward", 2},
                            {"Coin ammount", 300},
                            {"noAds", 0},
                            {"adCount", 0}})
            p.SetInt(k, v);
        p.save();
    }
    TestGame g(1, file.path());
    loadHome(g);
    EXPECT_EQ(GameData::LastLevel, 1);  // only room 1 is open at a new start
    EXPECT_EQ(SoundManager::musicOn, 1);
    EXPECT_EQ(SoundManager::soundOn, 1);
    g.room(1);
    EXPECT_TRUE(shown(g, "Canvas/TopBar/Clock"));
    const int left = GameData::TimeLeft;
    g.advance(3);
    // The clock takes off one for each second, which shows that relaxed play is off.
    EXPECT_EQ(GameData::TimeLeft, left - 3);
    // Falling back on a default must not write it: the keys stay absent after the start and some
    // play.
    for (const char* k : {"relaxedPlay", "keepRoomsOpen", "finishedRooms", "MusicOn"}) EXPECT_FALSE(g.prefs().HasKey(k)) << k;
}

// While progress cannot be written the corner shows its "not saved" mark; the first save that works takes it away.
TEST(ParentsCorner, TheNotSavedMarkShowsWhileProgressCannotBeWritten) {
    SettingsFile f;
    // The settings path runs through a plain file where a folder is needed, so the folder cannot
    // be made and saving fails. The stream is a temporary, closed at the end of its statement, so
    // the file is there before the game starts.
    const fs::path parent = fs::path(f.path()).parent_path() / "blocked";
    std::ofstream(parent) << "a plain file where the folder should be";
    TestGame g(1, (parent / "settings.json").string());
    loadHome(g);
    openCorner(g);
    // The mark is there as soon as the corner opens, before any choice has been changed.
    EXPECT_TRUE(shown(g, kShownBody + "NotSaved"));
    g.cmd("tap " + kBody + "NoAds/Switch");
    g.advance(0.5);
    EXPECT_TRUE(shown(g, kShownBody + "NotSaved"));
    EXPECT_EQ(g.prefs().GetInt("noAds"), 1);  // kept in memory
    // Clears the way. The mark goes only with the next save, which the second tap on the same
    // switch brings about.
    fs::remove(parent);
    g.cmd("tap " + kBody + "NoAds/Switch");
    g.advance(0.5);
    EXPECT_FALSE(shown(g, kShownBody + "NotSaved"));
    // The save also has to create the missing folder, since only the blocking file was removed.
    EXPECT_TRUE(fs::exists(parent / "settings.json"));
}

TEST(ParentsCorner, NoNotSavedMarkWhenSavesWork) {
    SettingsFile f;
    TestGame g(1, f.path());
    loadHome(g);
    openCorner(g);
    EXPECT_FALSE(shown(g, kShownBody + "NotSaved"));
    // shown() is false for a missing object too, so this makes sure that the mark exists and is
    // merely hidden.
    EXPECT_NE(g.world().FindAnywhere(kShownBody + "NotSaved"), nullptr);
}
