#pragma once
// The daily-reward panel: a six-day streak of coin amounts, counted up on the first visit of a new day.

#include <array>
#include <chrono>
#include <string>

#include "platform/Object.h"

namespace tr {

class DailyRewards : public Component {
public:
    static std::array<std::int32_t, 7> DailyRewardAmount;
    static std::int32_t LevelReward;

    bool rewardCompleted = false;
    ObjRef moneyText;
    std::string lastPlayDate, timeQuitString;
    std::string enterDay, enterMonth, enterYear, quitDay, quitMonth, quitYear;

    enum class Visit { Nothing, Advance, Restart };
    // How a visit on `enter` relates to the last-seen day `quit` (day, month, year).
    static Visit Classify(int enterDay, int enterMonth, int enterYear, int quitDay, int quitMonth, int quitYear);

    const char* typeName() const override { return "DailyRewards"; }
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    const MessageTable* messages() const override;

    void Collect();
    void TakeReward();
    void TakeSixthReward();
    void HideAfterSixtDay();
    Routine moneyCounter(int kolicina);

    static void ResetStatics() { LevelReward = 0; }

private:
    void storeLastSeen();
    void play(const std::string& path, const std::string& state);
};

}  // namespace tr
