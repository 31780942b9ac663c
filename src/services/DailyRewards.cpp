/*
 * Keeps a streak of daily visits and pays out coins for the day reached. Awake compares today's
 * date with the last-seen time in the preferences, moves the streak on or starts it again, saves
 * it and plays the arrival animation. Collecting then counts the coins up in the text and sends
 * the panel away. The last-seen time is written on pause, on quit and after the count, and the
 * next Awake depends on it.
 */
#include "services/DailyRewards.h"

#include <ctime>

#include "platform/Components.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "services/SoundManager.h"
#include "state/PrefKeys.h"

namespace tr {

// Indexed by LevelReward, so day 3 pays 300. Slot 0 stands for no streak yet and pays nothing.
std::array<std::int32_t, 7> DailyRewards::DailyRewardAmount{0, 100, 200, 300, 400, 500, 1000};
std::int32_t DailyRewards::LevelReward = 0;

namespace {
struct Ymd {
    int d, m, y;
};
Ymd partsOf(Device::Clock::time_point t) {
    const std::time_t tt = Device::Clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // std::tm counts months from 0 and years from 1900, so both are shifted to calendar numbers.
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}
// std::stoi throws on text that does not start with a number or does not fit an int; such text
// counts as 0 here.
int toInt(const std::string& s) {
    try {
        return std::stoi(s);
    } catch (...) {
        return 0;
    }
}
}  // namespace

const MessageTable* DailyRewards::messages() const {
    static const MessageTable t = Messages<DailyRewards>()
                                      .on("Collect", &DailyRewards::Collect)
                                      .on("TakeReward", &DailyRewards::TakeReward)
                                      .on("TakeSixthReward", &DailyRewards::TakeSixthReward)
                                      .on("HideAfterSixtDay", &DailyRewards::HideAfterSixtDay)
                                      .table();
    return &t;
}

DailyRewards::Visit DailyRewards::Classify(int eD, int eM, int eY, int qD, int qM, int qY) {
    if (eY - qY <= 0) {
        if (eM == qM) {
            // Within one month the difference in days decides. Last seen on the 5th, a visit on
            // the 6th advances the streak, one on the 8th restarts it, and one on the 5th or
            // earlier changes nothing.
            const int d = eD - qD;
            return d <= 0 ? Visit::Nothing : d == 1 ? Visit::Advance : Visit::Restart;
        }
        if (eD == 1) {
            bool lastDay = false;
            if (qM == 1 || qM == 3 || qM == 5 || qM == 7 || qM == 8 || qM == 10 || qM == 12) lastDay = qD == 31;
            if (qM == 4 || qM == 6 || qM == 9 || qM == 11) lastDay = qD == 30;
            if (qM == 2) lastDay = qD >= 28;
            return lastDay ? Visit::Advance : Visit::Restart;
        }
        return Visit::Restart;
    }
    return qD == 31 && eD == 1 ? Visit::Advance : Visit::Restart;
}

// An empty path means this component's own object; other paths are looked up in the world. A
// missing object or Animator is passed over.
void DailyRewards::play(const std::string& path, const std::string& state) {
    GameObject* o = path.empty() ? &gameObject() : world().Find(path);
    if (o)
        if (auto* a = o->GetComponent<Animator>()) a->Play(state);
}

void DailyRewards::Awake() {
    moneyText = ObjRef(world().Find("DailyReward/AnimationHolder/Body/CoinsHolder/AnimationHolder/Text"));
    if (GameObject* t = moneyText.get())
        if (auto* tx = t->GetComponent<Text>()) tx->text = "0";
    const Ymd today = partsOf(world().device().now());
    enterDay = std::to_string(today.d);
    enterMonth = std::to_string(today.m);
    enterYear = std::to_string(today.y);
    Prefs& p = world().prefs();
    LevelReward = p.GetInt(keys::LevelReward, 0);
    // With no last-seen time this is a first run: the streak is set to 0 and no reward is shown.
    // The time itself is first written by storeLastSeen.
    if (!p.HasKey(keys::VremeQuit)) {
        LevelReward = 0;
        p.SetInt(keys::LevelReward, 0);
        p.Save();
        return;
    }
    lastPlayDate = p.GetString(keys::VremeQuit);
    // Restart is the starting value, so it still holds when the stored time cannot be parsed.
    Visit visit = Visit::Restart;
    if (const auto quit = world().device().parseLocal(lastPlayDate)) {
        const Ymd q = partsOf(*quit);
        quitDay = std::to_string(q.d);
        quitMonth = std::to_string(q.m);
        quitYear = std::to_string(q.y);
        visit = Classify(toInt(enterDay), toInt(enterMonth), toInt(enterYear), toInt(quitDay), toInt(quitMonth), toInt(quitYear));
    } else {
        // An unreadable time (the date format changed, say) starts the streak again rather than stopping it.
        Log::write("daily rewards: cannot read the last-seen time \"" + lastPlayDate + "\"; the streak starts again");
    }
    // A second visit on the same day leaves here, before the panel arrives and with the stored
    // streak untouched.
    if (visit == Visit::Nothing) return;
    play("", "DailyRewardArrival");
    if (visit == Visit::Advance)
        LevelReward = LevelReward < 6 ? LevelReward + 1 : 1;
    else
        LevelReward = 1;
    const std::string day = "Day" + std::to_string(LevelReward);
    if (GameObject* img = world().Find(day + "/Image"))
        if (auto* i = img->GetComponent<Image>()) i->color = {1, 1, 1, 1};
    play(day, "DailyRewardDay");
    // The streak is saved when the reward is offered, not when it is collected, so a reward left
    // on the panel still counts as a day.
    p.SetInt(keys::LevelReward, LevelReward);
    p.Save();
}

void DailyRewards::storeLastSeen() {
    timeQuitString = world().device().formatLocal(world().device().now());
    world().prefs().SetString(keys::VremeQuit, timeQuitString);
    world().prefs().Save();
}

void DailyRewards::OnApplicationPause(bool paused) {
    // Only going into the background stores the time; coming back must not, as no new visit has
    // been judged then.
    if (paused) storeLastSeen();
}

void DailyRewards::OnApplicationQuit() { storeLastSeen(); }

void DailyRewards::Collect() {
    if (LevelReward > 5)
        TakeSixthReward();
    else
        TakeReward();
}

void DailyRewards::TakeReward() {
    // A second tap ends here, so two counters cannot run on the same text.
    if (rewardCompleted) return;
    if (LevelReward != 6 && LevelReward >= 0 && LevelReward < 7) {
        // The coins come with the game's praise chime, as loud as any reward.
        if (auto* s = SoundManager::Instance(world())) s->Play_TaskCompleted();
        StartRoutine("moneyCounter", moneyCounter(DailyRewardAmount[static_cast<std::size_t>(LevelReward)]));
    }
    rewardCompleted = true;
}

void DailyRewards::TakeSixthReward() {
    if (!rewardCompleted) rewardCompleted = true;
}

void DailyRewards::HideAfterSixtDay() { play("", "DailyRewardDeparting"); }

// Starts from the number in the text and adds a tenth of the amount every 0.07 seconds: 300 goes
// up by 30 in ten steps, about 0.7 seconds. For an amount of 0 the step is 0 and the loop is
// skipped.
Routine DailyRewards::moneyCounter(int kolicina) {
    Text* text = nullptr;
    if (GameObject* t = moneyText.get()) text = t->GetComponent<Text>();
    int current = text ? toInt(text->text) : 0;
    const int target = current + kolicina;
    const int step = kolicina / 10;
    while (step > 0 && current < target) {  // amounts that are not whole tens still end
        current += step;
        // The text is fetched again on each step because its object may have gone during the wait.
        if (GameObject* t = moneyText.get())
            if (auto* tx = t->GetComponent<Text>()) tx->text = std::to_string(current);
        co_await WaitSeconds(0.07);
    }
    // Storing the time now makes a restart later the same day count as Nothing, so the reward is
    // not offered twice.
    storeLastSeen();
    co_await WaitSeconds(0.2);
    play("", "DailyRewardDeparting");
}

}  // namespace tr
