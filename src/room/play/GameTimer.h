#pragma once
// The room's countdown: one tick a second, the clock text, blinking and ticking in the last ten seconds.

#include <string>

#include "platform/Object.h"

namespace tr {

class GameTimer : public Component {
public:
    ObjRef txtTimeLeft;
    ObjRef animTimeLeftObject;
    bool bTestWatchVideo3Sec = false;
    bool relaxed = false;  // relaxed play: the clock is hidden and stands still, read at start

    const char* typeName() const override { return "GameTimer"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    const MessageTable* messages() const override;

    void TimerTick();
    void StopTimer();
    void addTime(int val);

    static std::string FormatClock(std::int32_t seconds);

private:
    void show();
    void setBlink(bool on);
};

}  // namespace tr
