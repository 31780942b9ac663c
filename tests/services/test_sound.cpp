/*
 * Checks the sound player, the settings panel and the home screen's sound button, which share the
 * static sound and music switches and their stored copies. Muting sources and refusing to play are
 * separate: the player's own switch does both, while the panel only changes the switches, so
 * sounds already running stay audible. The player starts in the first frame and lives on across
 * scenes, so tests run a frame before touching it. Reading the list of started sounds empties it,
 * which lets each check see only what came after the last one.
 */
#include <gtest/gtest.h>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Device.h"
#include "services/SoundManager.h"

using namespace tr;
using tr::test::TestGame;

namespace {

// The ten sources the player must own; the muted counts of 10 below mean all of them.
const char* kSources[] = {"buttonClick", "menuMusic",     "gameplayMusic", "toolClick",   "taskCompleted",
                          "error",       "timeCountdown", "levelCleared",  "levelFailed", "popup"};

// Throws when there is no player, so a test stops at once with a clear message and does not go on
// with a null pointer.
SoundManager& player(TestGame& g) {
    SoundManager* s = SoundManager::Instance(g.world());
    if (!s) throw std::runtime_error("no sound player");
    return *s;
}

// Finds a source by the field of the player that its child object is assigned to, and gives null
// when no child matches.
AudioSource* source(TestGame& g, const std::string& field) {
    for (const auto& ch : player(g).gameObject().children())
        if (player(g).fieldOf(ch.get()) == field) return ch->GetComponent<AudioSource>();
    return nullptr;
}

int mutedSources(TestGame& g) {
    int n = 0;
    for (const auto& ch : player(g).gameObject().children()) n += ch->GetComponent<AudioSource>()->mute;
    return n;
}

// Settings panel with its two "off" marks, hidden as the scene would start them.
SoundSettings& settingsPanel(TestGame& g) {
    // The marks have to exist before the panel starts, because it shows or hides them from the
    // stored switches.
    for (const char* mark : {"SoundOnOff", "MusicOnOff"}) g.world().createObject(mark).addComponent<Image>().setEnabled(false);
    GameObject& panel = g.world().createObject("SoundSettingsPanel");
    // Kept inactive while the component is added, so that it wakes only when the panel is
    // complete.
    panel.SetActive(false);
    auto& s = panel.addComponent<SoundSettings>();
    panel.SetActive(true);  // wakes it; its start runs in the next frame
    return s;
}
bool markShown(TestGame& g, const char* mark) { return g.comp<Image>(mark)->enabled(); }

}  // namespace

TEST(Sound, FirstRunStoresSoundOnAndStartsTheMusic) {
    TestGame g;
    g.frames(1);
    EXPECT_EQ(g.prefs().GetInt("SoundOn", -1), 1);
    EXPECT_EQ(SoundManager::soundOn, 1);
    EXPECT_EQ(mutedSources(g), 0);
    // Sounds are recorded by source name, so this counts how often the music was started.
    EXPECT_EQ(TestGame::count(g.sounds(), "gameplayMusic"), 1);
    EXPECT_TRUE(source(g, "gameplayMusic")->isPlaying());
    EXPECT_EQ(g.world().device().sleepTimeout, -1);
    for (const char* f : kSources) EXPECT_NE(source(g, f), nullptr) << f;
    g.advance(1.5);  // through the splash to the home screen: same player, music not restarted
    EXPECT_EQ(g.world().sceneName(), "Home");
    EXPECT_TRUE(g.world().isKeptAlive(&player(g).gameObject()));
    // Still 1 after the scene change: the surviving player did not start the music a second time.
    EXPECT_EQ(source(g, "gameplayMusic")->startCount(), 1);
}

TEST(Sound, StoredSoundOffMutesEverythingAtStartUp) {
    TestGame g;
    // Stored before the first frame, so the player finds it at start and mutes instead of writing
    // its default of 1.
    g.prefs().SetInt("SoundOn", 0);
    g.frames(1);
    EXPECT_EQ(SoundManager::soundOn, 0);
    EXPECT_EQ(mutedSources(g), 10);
    EXPECT_TRUE(source(g, "gameplayMusic")->isPlaying());  // playing, silently
    g.sounds();
    // Turning sound on only lifts the mute, so the music that ran silently becomes audible and no
    // new start is recorded.
    player(g).SetSound(true);
    EXPECT_EQ(SoundManager::soundOn, 1);
    EXPECT_EQ(g.prefs().GetInt("SoundOn", -1), 1);
    EXPECT_EQ(mutedSources(g), 0);
    EXPECT_TRUE(source(g, "gameplayMusic")->isPlaying());
    EXPECT_TRUE(g.sounds().empty());  // audible without a restart
    player(g).SetSound(false);
    EXPECT_EQ(g.prefs().GetInt("SoundOn", -1), 0);
    EXPECT_EQ(mutedSources(g), 10);
    EXPECT_TRUE(g.prefs().dirty());  // not flushed
}

TEST(Sound, NothingPlaysWhileSoundIsOff) {
    TestGame g;
    g.frames(1);
    SoundManager& s = player(g);
    s.SetSound(false);
    g.sounds();
    s.Play_ButtonClick();
    s.Play_ToolClick();
    s.Play_Error();
    s.Play_TaskCompleted();
    s.Play_TimeCountdown();
    // Even with no delay this sound may start a little later, so 0.2 seconds pass before the list
    // is checked.
    s.Play_PopUp(0);
    g.advance(0.2);
    EXPECT_TRUE(g.sounds().empty());
    // The countdown is still stopped.
    AudioSource* tick = source(g, "timeCountdown");
    // Looping keeps the tick from ending by itself, so its silence below can only come from the
    // stop call. It is started directly on the source because the player would refuse while sound
    // is off.
    tick->loop = true;
    tick->Play();
    s.Stop_TimeCountdown();
    EXPECT_FALSE(tick->isPlaying());
}

TEST(Sound, ToolClickIsNotRestartedButtonClickIs) {
    TestGame g;
    g.frames(1);
    g.sounds();
    player(g).Play_ToolClick();
    // The second call comes while the first click is still playing and is ignored, so one start is
    // recorded. The button click further down starts anew each time and gives two.
    player(g).Play_ToolClick();
    EXPECT_EQ(g.sounds(), (std::vector<std::string>{"toolClick"}));
    g.advance(0.2);  // the click has ended
    player(g).Play_ToolClick();
    EXPECT_EQ(g.sounds(), (std::vector<std::string>{"toolClick"}));
    player(g).Play_ButtonClick();
    player(g).Play_ButtonClick();
    EXPECT_EQ(g.sounds(), (std::vector<std::string>{"buttonClick", "buttonClick"}));
    player(g).Play_Error();
    player(g).Play_TaskCompleted();
    player(g).Play_TimeCountdown();
    EXPECT_EQ(g.sounds(), (std::vector<std::string>{"error", "taskCompleted", "timeCountdown"}));
}

TEST(Sound, PopUpSoundAfterItsDelayEvenWhenMutedMeanwhile) {
    TestGame g;
    g.frames(1);
    g.sounds();
    player(g).Play_PopUp(0.5f);
    // 0.45 seconds is just short of the 0.5 delay; the 0.1 after the switch carries it past.
    g.advance(0.45);
    EXPECT_TRUE(g.sounds().empty());
    player(g).SetSound(false);  // the switch is not tested again when the wait ends
    g.advance(0.1);
    EXPECT_EQ(g.sounds(), (std::vector<std::string>{"popup"}));
    // The sound did start, as recorded above, but its source is muted, so nothing is heard.
    EXPECT_TRUE(source(g, "popup")->mute);
}

// Each step lowers the volume by 0.005, so 1.0 needs 200 steps. The first is taken in the call, 0
// is reached after 199 frames, and frame 200 stops the music. At volume 0 the call itself stops
// it.
TEST(Sound, GameMusicFadesOutOneStepPerFrame) {
    const struct {
        float volume;
        int frames;  // from the call to the frame that stops it
    } cases[] = {{1.0f, 200}, {0.5f, 100}, {0.0f, 0}};
    for (const auto& c : cases) {
        TestGame g;
        g.frames(1);
        AudioSource* music = source(g, "gameplayMusic");
        music->setVolume(c.volume);
        ASSERT_TRUE(music->isPlaying());
        player(g).Stop_GameplayMusic();  // the first step is taken at once
        int frames = 0;
        // The cap of 400 frames, twice the longest fade, ends the loop if the music never stops.
        while (music->isPlaying() && frames < 400) {
            if (frames == c.frames - 1) {
                EXPECT_EQ(music->volume, 0.0f) << c.volume;  // reached 0 in the step before
            }
            g.frames(1);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.volume;
        // Without this restoration the next start would play at volume 0.
        EXPECT_FLOAT_EQ(music->volume, c.volume);  // set back for the next start
        g.sounds();
        player(g).Play_GameplayMusic();
        EXPECT_EQ(g.sounds(), (std::vector<std::string>{"gameplayMusic"}));
    }
}

TEST(Sound, MusicOperationsNeedTheMusicSwitch) {
    TestGame g;
    g.frames(1);
    // Set directly on the static switch, so nothing is stored and no panel is involved.
    SoundManager::musicOn = 0;
    AudioSource* music = source(g, "gameplayMusic");
    player(g).Stop_GameplayMusic();
    // A fade from 0.45 would take about 90 frames, so after four seconds it would be long over if
    // it had begun.
    g.advance(4);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 0.45f);
    g.sounds();
    player(g).Play_MenuMusic();
    EXPECT_TRUE(g.sounds().empty());
    SoundManager::musicOn = 1;
    player(g).Play_MenuMusic();
    EXPECT_EQ(g.sounds(), (std::vector<std::string>{"menuMusic"}));
    // Asking for music that is already running does nothing, so the track does not jump back to
    // its beginning.
    player(g).Play_GameplayMusic();  // already playing
    EXPECT_TRUE(g.sounds().empty());
    player(g).Stop_MenuMusic();
    EXPECT_FALSE(source(g, "menuMusic")->isPlaying());
}

TEST(Sound, SettingsPanelReadsTheStoredSwitches) {
    TestGame g;
    g.frames(1);  // the player stores SoundOn = 1; MusicOn stays absent
    // The test depends on this key being absent: the panel must read a missing music switch as
    // off.
    ASSERT_FALSE(g.prefs().HasKey("MusicOn"));
    settingsPanel(g);
    g.frames(1);
    EXPECT_EQ(SoundManager::musicOn, 0);
    EXPECT_EQ(SoundManager::soundOn, 1);
    // A mark is shown when its switch is off, so here the music mark is visible and the sound mark
    // hidden.
    EXPECT_TRUE(markShown(g, "MusicOnOff"));
    EXPECT_FALSE(markShown(g, "SoundOnOff"));
}

TEST(Sound, SettingsPanelSwitches) {
    TestGame g;
    g.frames(1);
    SoundSettings& s = settingsPanel(g);
    g.frames(1);
    // The panel turns sound off only from exactly 1, so a stray 5 becomes 1 and not 0.
    SoundManager::soundOn = 5;  // anything but 0 or 1 turns it on
    s.SoundOnOff();
    EXPECT_EQ(SoundManager::soundOn, 1);
    EXPECT_FALSE(markShown(g, "SoundOnOff"));
    EXPECT_EQ(g.prefs().GetInt("SoundOn", -1), 1);
    // Unlike the player's own switch, which leaves its change unflushed, the panel writes the
    // store out at once.
    EXPECT_FALSE(g.prefs().dirty());  // flushed
    s.SoundOnOff();
    EXPECT_EQ(SoundManager::soundOn, 0);
    EXPECT_TRUE(markShown(g, "SoundOnOff"));
    EXPECT_EQ(g.prefs().GetInt("SoundOn", -1), 0);
    // The default of -1 would reveal a missing key, so the 0 shows that the music switch has been
    // stored too.
    EXPECT_EQ(g.prefs().GetInt("MusicOn", -1), 0);
    EXPECT_EQ(mutedSources(g), 0);  // the panel mutes nothing
    g.sounds();
    player(g).Play_ButtonClick();  // but later sounds are not played
    EXPECT_TRUE(g.sounds().empty());

    // The music switch was off, so the first press turns it on and the second off again, with mark
    // and stored value following.
    s.MusicOnOff();
    EXPECT_EQ(SoundManager::musicOn, 1);
    EXPECT_FALSE(markShown(g, "MusicOnOff"));
    EXPECT_EQ(g.prefs().GetInt("MusicOn", -1), 1);
    s.MusicOnOff();
    EXPECT_EQ(SoundManager::musicOn, 0);
    EXPECT_TRUE(markShown(g, "MusicOnOff"));
    EXPECT_TRUE(source(g, "gameplayMusic")->isPlaying());  // music already playing keeps playing
}

TEST(Sound, HomeSoundButtonClicksOnlyWhenTurningOn) {
    TestGame g;
    // Long enough for the splash to pass; the check below stops the test if the home screen is not
    // there yet.
    g.advance(1.2);
    ASSERT_EQ(g.world().sceneName(), "Home");
    Image* icon = g.comp<Image>("Canvas/BtnSound/Icon");
    EXPECT_EQ(icon->sprite, "ui/icon_sound_on.svg");
    g.sounds();
    g.cmd("tap BtnSound");
    EXPECT_EQ(SoundManager::soundOn, 0);
    EXPECT_EQ(g.prefs().GetInt("SoundOn", -1), 0);
    EXPECT_EQ(icon->sprite, "ui/icon_sound_off.svg");
    // This button goes further than the settings panel and mutes the running sources as well.
    EXPECT_EQ(mutedSources(g), 10);
    // Turning off makes no click; turning on makes one, once sound is allowed again.
    EXPECT_TRUE(g.sounds().empty());
    g.cmd("tap BtnSound");
    EXPECT_EQ(SoundManager::soundOn, 1);
    EXPECT_EQ(icon->sprite, "ui/icon_sound_on.svg");
    EXPECT_EQ(mutedSources(g), 0);
    EXPECT_EQ(g.sounds(), (std::vector<std::string>{"buttonClick"}));
    // The next screen shows the switch as it is now.
    g.cmd("tap BtnSound");
    // Loading another scene builds a new button, which must take its picture from the current
    // switch and not from a default.
    g.cmd("load Map");
    g.frames(1);
    EXPECT_EQ(g.comp<Image>("Canvas/BtnSound/Icon")->sprite, "ui/icon_sound_off.svg");
}
