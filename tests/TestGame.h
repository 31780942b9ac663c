#pragma once
// A game on the headless back end for tests: fresh class-level state, settings in memory, fixed seed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "platform/Components.h"
#include "platform/Log.h"
#include "room/content/Item.h"
#include "room/content/ItemsData.h"
#include "services/SoundManager.h"

namespace tr::test {

class TestGame {
public:
    explicit TestGame(unsigned seed = 1, std::string prefsPath = "", int width = 1920, int height = 1080) {
        resetAllStatics();
        Log::setToStderr(false);
        Log::keepBuffer(true);
        Log::drain();
        DriverOptions o;
        o.game.prefsInMemory = prefsPath.empty();
        o.game.prefsPath = prefsPath;
        o.game.seed = seed;
        o.game.seeded = true;
        o.width = width;
        o.height = height;
        driver = std::make_unique<Driver>(o);
    }
    ~TestGame() {
        Log::drain();
        Log::keepBuffer(false);
        Log::setToStderr(true);  // other suites read standard error
    }

    // Runs a driver command and expects it to succeed. The answer is kept until the next command (in
    // TestGame.cpp, so that a test reads JSON only where it includes it).
    const nlohmann::json& cmd(const std::string& line);
    World& world() { return driver->game().world; }
    Prefs& prefs() { return driver->game().prefs; }
    void advance(double s) { driver->advance(s); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) driver->advance(1.0 / 60);
    }
    GameObject* find(const std::string& p) { return world().Find(p); }
    template <class T>
    T* comp(const std::string& p) {
        GameObject* o = find(p);
        return o ? o->GetComponent<T>() : nullptr;
    }
    Item* item(const std::string& name) { return comp<Item>(name); }
    // Builds a room and runs past its two-second hold.
    void room(int n, bool tutorialDone = true) {
        if (tutorialDone) prefs().SetInt("TUTORIAL", 1);
        cmd("room " + std::to_string(n));
        advance(2.1);
    }
    // The two factors of the open parental gate's question, read from the screen as a grown-up reads them.
    std::pair<int, int> gateQuestion() {
        GameObject* q = find("PopUpParentalGate/AnimationHolder/Body/Question");
        EXPECT_NE(q, nullptr) << "no parental gate is open";
        std::vector<int> n;
        std::string digits;
        for (char c : (q ? q->GetComponent<Text>()->text : std::string()) + " ") {
            if (c >= '0' && c <= '9') {
                digits += c;
            } else if (!digits.empty()) {
                n.push_back(std::stoi(digits));
                digits.clear();
            }
        }
        EXPECT_EQ(n.size(), 2u);
        return n.size() == 2 ? std::pair{n[0], n[1]} : std::pair{0, 0};
    }
    // Waits for the gate's panel to open and types an answer on its keypad: the right one, or one off.
    void answerGate(bool right = true) {
        advance(0.4);
        const auto [a, b] = gateQuestion();
        const int answer = right ? a * b : a * b + 1;
        for (char c : std::to_string(answer)) cmd(std::string("tap Key") + c);
    }
    Vec2 screenOf(const GameObject& o) { return world().WorldToScreenPoint(o.position()); }
    std::string at(Vec2 p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    std::string at(const Vec3& w) { return at(world().WorldToScreenPoint(w)); }
    // Drags an object (by name or path) so that it is dropped at a world position.
    void dragTo(const std::string& who, const Vec3& worldPos, double secs = 0.3) {
        GameObject* o = find(who);
        ASSERT_NE(o, nullptr) << who;
        cmd("drag " + at(screenOf(*o)) + " " + at(worldPos) + " " + std::to_string(secs));
    }
    // Sound fields started since the last call.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        SoundManager* sm = SoundManager::Instance(world());
        for (const ObjRef& r : world().drainAudioStarts())
            if (sm && r) out.push_back(sm->fieldOf(r.get()));
        return out;
    }
    std::vector<std::string> log() { return Log::drain(); }
    static int count(const std::vector<std::string>& v, const std::string& s) {
        int n = 0;
        for (auto& x : v) n += x == s;
        return n;
    }

    std::unique_ptr<Driver> driver;

private:
    std::shared_ptr<nlohmann::json> answer_;
};

// Seconds from now until `done` holds, run frame by frame; -1 when it does not within `limit`.
template <class F>
double secondsUntil(TestGame& g, F done, double limit = 20) {
    const double t0 = g.world().time();
    for (int i = 0; i <= static_cast<int>(limit * 60); ++i) {
        if (done()) return g.world().time() - t0;
        g.frames(1);
    }
    return -1;
}

// The item made from a room's table row, found on whichever of its start anchors it was created.
inline GameObject* itemOf(TestGame& g, int room, const std::string& key) {
    const ItemData* row = ItemsData::tableOf(room)->find(key);
    if (!row) return nullptr;
    for (const std::string& a : splitList(row->START_POS_ANCHORS, true))
        if (GameObject* anchor = g.find("ImageBG/Room" + std::to_string(room) + "/" + a))
            for (const auto& ch : anchor->children())
                if (ch->name() == itemNameOfKey(key) && ch->GetComponent<Item>()) return ch.get();
    return nullptr;
}

// The ways a grown-ups' gate can be answered, and whether each lets the way out through.
struct GateAnswer {
    const char* name;
    std::function<void(TestGame&)> give;
    bool passes;
};
inline const GateAnswer kGateAnswers[] = {
    {"right answer", [](TestGame& g) { g.answerGate(true); }, true},
    {"wrong answer", [](TestGame& g) { g.answerGate(false); }, false},
    {"back key",
     [](TestGame& g) {
         g.advance(0.4);
         g.cmd("back");
     },
     false},
    {"close button",
     [](TestGame& g) {
         g.advance(0.4);
         g.cmd("tap PopUpParentalGate/AnimationHolder/Body/BtnClose");
     },
     false},
};

}  // namespace tr::test
