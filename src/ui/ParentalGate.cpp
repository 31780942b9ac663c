#include "ui/ParentalGate.h"

#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "services/SoundManager.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"

namespace tr {

namespace {
MenuManager* menuManagerOf(World& w) {
    GameObject* c = w.Find("Canvas");
    return c ? c->GetComponent<MenuManager>() : nullptr;
}
}  // namespace

void ParentalGate::configure(const nlohmann::json& f, SceneLoader&) {
    wrongAnswerRestSeconds = f.value("wrongAnswerRestSeconds", 8.0f);
}

bool ParentalGate::keysOpen() const { return world().time() >= restUntil_; }

void ParentalGate::showKeys(bool on) {
    keysShownOpen_ = on;
    if (GameObject* pad = gameObject().FindChild("AnimationHolder/Body/Keypad"))
        for (const auto& k : pad->children())
            if (auto* b = k->GetComponent<Button>()) b->interactable = on;
}

void ParentalGate::Update() {
    // The greyed keypad lights up again by itself once its rest is over.
    if (asking_ && !keysShownOpen_ && keysOpen()) showKeys(true);
}

const MessageTable* ParentalGate::messages() const {
    static const MessageTable t = Messages<ParentalGate>()
                                      .on("btnDigitClick", &ParentalGate::btnDigitClick)
                                      .on("btnCloseGateClick", &ParentalGate::btnCloseGateClick)
                                      .on("CloseByBack", &ParentalGate::CloseByBack)
                                      .table();
    return &t;
}

ParentalGate* ParentalGate::In(World& w) {
    // Asked every frame while a room plays: remember the scene's gate by its checked id instead of searching
    // the whole scene each time. Ids are never reused, so a new scene (or a new world at the same address)
    // simply misses and searches again.
    static std::unordered_map<const World*, ObjRef> known;
    ObjRef& ref = known[&w];
    if (GameObject* o = ref.get(); o && !o->destroyed())
        if (auto* g = o->GetComponent<ParentalGate>()) return g;
    ParentalGate* found = nullptr;
    w.visitAll([&](GameObject& o) {
        if (!found && !o.destroyed())
            if (auto* g = o.GetComponent<ParentalGate>()) found = g;
    });
    ref = found ? ObjRef(&found->gameObject()) : ObjRef();
    return found;
}

void ParentalGate::newQuestion() {
    // Both factors 3 to 9 and never 3 x 3: every answer has two digits. Never the same question twice running.
    const int lastA = a_, lastB = b_;
    Device& d = world().device();
    do {
        a_ = d.RandomRange(3, 10);
        b_ = d.RandomRange(3, 10);
    } while (a_ * b_ < 10 || (a_ == lastA && b_ == lastB));
    if (GameObject* q = gameObject().FindChild(QuestionPath))
        if (auto* t = q->GetComponent<Text>()) t->text = std::to_string(a_) + " \u00d7 " + std::to_string(b_) + " =";
}

void ParentalGate::showTyped() {
    const std::size_t digits = std::to_string(answer()).size();
    std::string shown;
    for (std::size_t i = 0; i < digits; ++i) {
        if (i) shown += ' ';
        shown += i < typed_.size() ? typed_[i] : '_';
    }
    if (GameObject* a = gameObject().FindChild(AnswerPath))
        if (auto* t = a->GetComponent<Text>()) t->text = shown;
}

void ParentalGate::Ask(std::function<void()> passed, std::function<void()> refused) {
    if (asking_) {
        if (refused) refused();
        return;
    }
    asking_ = true;
    passed_ = std::move(passed);
    refused_ = std::move(refused);
    typed_.clear();
    newQuestion();
    showTyped();
    showKeys(keysOpen());
    Log::write("parental gate: asked");
    if (MenuManager* mm = menuManagerOf(world()))
        mm->ShowPopUpMenu(&gameObject());
    else
        gameObject().SetActive(true);
    // Outside the room the menu manager gives every pop-up its back-key entry; the room leaves that to its
    // pop-ups, so the gate adds its own.
    if (world().sceneName() == "Room")
        ownEscEntry_ = EscapeButtonManager::AddEscapeButonFunction(
            "ClosePopUpMenuEsc", gameObject().name(),
            [this] {
                if (MenuManager* mm = menuManagerOf(world())) mm->ClosePopUpMenuEsc(gameObject().name());
            },
            BackRule::stay);
}

void ParentalGate::btnDigitClick(int digit) {
    if (!asking_ || digit < 0 || digit > 9 || !keysOpen()) return;
    if (auto* s = SoundManager::Instance(world())) s->Play_ButtonClick();
    typed_ += static_cast<char>('0' + digit);
    showTyped();
    const std::string want = std::to_string(answer());
    if (typed_.size() < want.size()) return;
    const bool right = typed_ == want;
    if (!right) {
        if (auto* s = SoundManager::Instance(world())) s->Play_Error();
        restUntil_ = world().time() + wrongAnswerRestSeconds;
    }
    finish(right);
}

void ParentalGate::btnCloseGateClick() {
    if (!asking_) return;
    if (auto* s = SoundManager::Instance(world())) s->Play_ButtonClick();
    finish(false);
}

void ParentalGate::CloseByBack() {
    if (asking_) finish(false);
}

void ParentalGate::finish(bool passed) {
    asking_ = false;
    typed_.clear();
    Log::write(passed ? "parental gate: passed" : "parental gate: closed");
    if (MenuManager* mm = menuManagerOf(world()))
        mm->ClosePopUpMenu(&gameObject());
    else
        gameObject().SetActive(false);
    ownEscEntry_.release();
    auto run = passed ? std::move(passed_) : std::move(refused_);
    passed_ = {};
    refused_ = {};
    if (run) run();
}

void AskParentalGate(World& w, std::function<void()> passed, std::function<void()> refused) {
    if (ParentalGate* g = ParentalGate::In(w)) {
        g->Ask(std::move(passed), std::move(refused));
        return;
    }
    // No gate, no way out.
    Log::write("parental gate: none in scene " + w.sceneName() + ", the way out stays closed");
    if (refused) refused();
}

bool ParentalGateAsking(World& w) {
    const ParentalGate* g = ParentalGate::In(w);
    return g && g->asking();
}

}  // namespace tr
