/*
 * Counts GameData::TimeLeft down and turns it into text, a blink and a ticking sound. Start
 * schedules TimerTick once a second. At zero the tick waits until no wipe or item animation is
 * running, then calls OutOfTime on the RoomScene of the same object and sets bOutOfTime. StopTimer
 * cancels the ticks and clears the blink and the sound.
 */
#include "room/play/GameTimer.h"

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/ParentSettings.h"

namespace tr {

// 285 gives 4:45 and 185 gives 3:05: the zero is put in for seconds below 10.
std::string GameTimer::FormatClock(std::int32_t seconds) {
    const std::int32_t m = seconds / 60, s = seconds % 60;
    return std::to_string(m) + ":" + (s < 10 && s >= 0 ? "0" : "") + std::to_string(s);
}

void GameTimer::configure(const nlohmann::json& f, SceneLoader& l) {
    if (f.contains("txtTimeLeft")) l.refLater(f["txtTimeLeft"], &txtTimeLeft);
}

const MessageTable* GameTimer::messages() const {
    static const MessageTable t = Messages<GameTimer>()
                                      .on("TimerTick", &GameTimer::TimerTick)
                                      .on("StopTimer", &GameTimer::StopTimer)
                                      .on("addTime", &GameTimer::addTime)
                                      .table();
    return &t;
}

void GameTimer::Start() {
    InvokeRepeating("TimerTick", 0, 1.0);
    animTimeLeftObject = txtTimeLeft;
    relaxed = parents::relaxedPlay(world().prefs());
    // The clock's whole badge goes: a child should not see a clock that does not move.
    if (relaxed)
        if (GameObject* t = txtTimeLeft.get(); t && t->parent()) t->parent()->SetActive(false);
}

void GameTimer::show() {
    if (GameObject* o = txtTimeLeft.get())
        if (auto* t = o->GetComponent<Text>()) t->text = FormatClock(GameData::TimeLeft);
}

void GameTimer::setBlink(bool on) {
    if (GameObject* o = animTimeLeftObject.get())
        if (auto* a = o->GetComponent<Animator>()) a->SetBool("bTimerBlink", on);
}

void GameTimer::TimerTick() {
    // A pause stops only the counting; the text, the blink and the sound are still brought up to
    // date on each tick.
    if (!RoomScene::bPause) {
        if (!Tutorial::bTutorial && !relaxed) GameData::TimeLeft -= 1;
        if (GameData::TimeLeft <= 0) {
            // Held at 0, so the clock shows no negative time while the end is being put off.
            GameData::TimeLeft = 0;
            // A running wipe or finishing animation may still complete the room: wait for it.
            if (!CleaningTool::bCleaning && !Item::bCleaning) {
                if (auto* room = gameObject().GetComponent<RoomScene>()) room->OutOfTime();
                GameData::bOutOfTime = true;
            }
        }
    }
    show();
    // 10 down to 1; at 0 the blink and the sound go off.
    const bool last10 = GameData::TimeLeft >= 1 && GameData::TimeLeft <= 10;
    setBlink(last10);
    if (!bTestWatchVideo3Sec && GameData::TimeLeft <= 3) {
        Log::write("리워드비디오");
        Log::write("test10s");
        bTestWatchVideo3Sec = true;
    }
    if (auto* s = SoundManager::Instance(world())) {
        if (last10)
            s->Play_TimeCountdown();
        else
            s->Stop_TimeCountdown();
    }
}

void GameTimer::StopTimer() {
    CancelInvoke();
    show();
    setBlink(false);
    if (auto* s = SoundManager::Instance(world())) s->Stop_TimeCountdown();
}

// Sets the clock to val seconds; whatever was left is replaced.
void GameTimer::addTime(int val) { GameData::TimeLeft = val; }

}  // namespace tr
