#include "room/play/RoomScene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "room/content/ItemsData.h"
#include "room/content/ParticlesController.h"
#include "room/content/Rooms.h"
#include "room/play/GameTimer.h"
#include "room/play/Tutorial.h"
#include "services/AdControl.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/ParentSettings.h"
#include "state/PrefKeys.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

namespace tr {

namespace {
SoundManager* sound(World& w) { return SoundManager::Instance(w); }
Image* imageOf(const ObjRef& r) {
    GameObject* o = r.get();
    return o ? o->GetComponent<Image>() : nullptr;
}
Animator* animatorOf(const ObjRef& r) {
    GameObject* o = r.get();
    return o ? o->GetComponent<Animator>() : nullptr;
}
}  // namespace

void RoomScene::configure(const nlohmann::json& f, SceneLoader& l) {
    const std::pair<const char*, ObjRef*> refs[] = {{"PopUpCrossPromotion", &PopUpCrossPromotion},
                                                    {"PopUpPause", &PopUpPause},
                                                    {"PopUpLevelCompleted", &PopUpLevelCompleted},
                                                    {"PopUpLevelFailed", &PopUpLevelFailed},
                                                    {"PopUpWatchVideoForTime", &PopUpWatchVideoForTime},
                                                    {"PopUpVideoNotAvailable", &PopUpVideoNotAvailable},
                                                    {"PopUpWIN", &PopUpWIN},
                                                    {"menuManager", &menuManagerObject},
                                                    {"BtnSoundIcon", &BtnSoundIcon},
                                                    {"BtnMenuBG", &BtnMenuBG},
                                                    {"animMoreOptionsMenu", &animMoreOptionsMenu},
                                                    {"BlockAll", &BlockAll},
                                                    {"HintBg", &HintBg},
                                                    {"LevelBg", &LevelBg},
                                                    {"animTasks", &animTasks},
                                                    {"txtAllTasks", &txtAllTasks},
                                                    {"txtCompletedTasks", &txtCompletedTasks},
                                                    {"txtHintsLeft", &txtHintsLeft},
                                                    {"imgHintsLeft", &imgHintsLeft},
                                                    {"btnHintsLeft", &btnHintsLeft},
                                                    {"imgVideoBadge", &imgVideoBadge},
                                                    {"imgRefillRing", &imgRefillRing},
                                                    {"psController", &psControllerObject}};
    for (auto& [key, ref] : refs)
        if (f.contains(key)) l.refLater(f[key], ref);
    SoundOn = f.value("SoundOn", "");
    SoundOff = f.value("SoundOff", "");
    imgHintsLeftOn = f.value("imgHintsLeftOn", "");
    imgHintsLeftOff = f.value("imgHintsLeftOff", "");
    hintsLeft = f.value("hintsLeft", std::vector<std::string>{});
    refillSeconds = f.value("refillSeconds", 60.0f);
}

const MessageTable* RoomScene::messages() const {
    static const MessageTable t = Messages<RoomScene>()
                                      .on("TaskCompleted", &RoomScene::TaskCompleted)
                                      .on("btnHomeClick", &RoomScene::btnHomeClick)
                                      .on("btnReplayClick", &RoomScene::btnReplayClick)
                                      .on("btnNextLevelClick", &RoomScene::btnNextLevelClick)
                                      .on("btnSoundClick", &RoomScene::btnSoundClick)
                                      .on("ShowHint", &RoomScene::ShowHint)
                                      .on("FinishWatchingVideo", &RoomScene::FinishWatchingVideo)
                                      .on("FinishWatchingVideoError", &RoomScene::FinishWatchingVideoError)
                                      .on("btnClosePopUpVideoNotAvailable", &RoomScene::btnClosePopUpVideoNotAvailable)
                                      .on("btnMenuClick", &RoomScene::btnMenuClick)
                                      .on("btnPauseClick", &RoomScene::btnPauseClick)
                                      .on("btnResumeGameClick", &RoomScene::btnResumeGameClick)
                                      .on("btnMoreAppsClick", &RoomScene::btnMoreAppsClick)
                                      .on("btnCloseMoreAppsClick", &RoomScene::btnCloseMoreAppsClick)
                                      .on("ClickSound", &RoomScene::ClickSound)
                                      .on("OutOfTime", &RoomScene::OutOfTime)
                                      .on("btnWatchVideoTime", &RoomScene::btnWatchVideoTime)
                                      .on("btnTimeNoThanksClick", &RoomScene::btnTimeNoThanksClick)
                                      .table();
    return &t;
}

float RoomScene::BackgroundOffset(std::int32_t room, bool& known) {
    const RoomInfo* r = rooms::info(room);
    known = r != nullptr;
    return known ? r->backgroundOffset : 0;
}

MenuManager* RoomScene::menuManager() const {
    GameObject* o = menuManagerObject.get();
    if (!o) o = world().Find("Canvas");
    return o ? o->GetComponent<MenuManager>() : nullptr;
}

CanvasGroup* RoomScene::blocker() const {
    GameObject* o = BlockAll.get();
    if (!o) o = world().Find("ForegroundBlockAll");
    return o ? o->GetComponent<CanvasGroup>() : nullptr;
}

void RoomScene::setBlockAll(bool block) {
    if (CanvasGroup* g = blocker()) g->blocksRaycasts = block;
}

bool RoomScene::accepts(Touch who) const {
    if (CleaningTool::activeToolNo != 0) return false;
    if (GameData::bOutOfTime && who != Touch::tourStep) return false;
    return who == Touch::tool || (!bPause && MenuManager::activeMenu.empty());
}

void RoomScene::taskFinishing() {
    // The last task's move holds play from its first frame: no pause, no more taps, until the end pop-up.
    if (GameData::CompletedTasks + 1 == GameData::TotalTasks) bPause = true;
}

Glow* RoomScene::glow() const {
    GameObject* g = glow_.get();
    return g ? g->GetComponent<Glow>() : nullptr;
}

void RoomScene::stopTimer() {
    if (auto* t = gameObject().GetComponent<GameTimer>()) t->StopTimer();
}

// The room's own back-key entry, pushed once the manager has cleared the stack for this scene.
void RoomScene::OnSceneLoaded(const std::string&) {
    pauseEntry_ = EscapeButtonManager::AddEscapeButonFunction(
        "btnPauseClick", "", [this] { btnPauseClick(); }, BackRule::stayWhenAlone);
}

void RoomScene::setText(const ObjRef& o, const std::string& s) {
    if (GameObject* g = o.get())
        if (auto* t = g->GetComponent<Text>()) t->text = s;
}

// ---------------------------------------------------------------- set-up

void RoomScene::Awake() { bTaskAnim = false; }

void RoomScene::Start() {
    glow_ = ObjRef(world().Find("GLOW"));
    if (adControl* ads = adControl::adControlS) rewardWatched_ = ads->rewardWatched.connect([this] { FinishWatchingVideo(); });
    GameData::bWatchVideoReady = false;
    GameData::bWatchVideoStart = false;
    world().multiTouchEnabled = false;
    if (Image* icon = imageOf(BtnSoundIcon)) icon->sprite = SoundManager::soundOn != 0 ? SoundOn : SoundOff;
    bMoreOptionsMenu = false;
    GameData::Init();
    if (auto* tut = gameObject().GetComponent<Tutorial>()) {
        // The tour belongs to the first room, also when a parent asks for it again with more rooms open.
        if ((GameData::TutorialShown == 0 && selectedRoom == 1) || GameData::TestTutorial) {
            tut->setEnabled(true);
            Tutorial::bTutorial = true;
        } else {
            tut->DestroyTut();
            Tutorial::bTutorial = false;
        }
    }
    GameObject* hintLayer = HintBg.get();
    if (hintLayer) hintLayer->SetActive(true);
    ToolActionsLeft = {0, 0, 0};
    GameData::CurrentLevel = selectedRoom;
    builtRoom = selectedRoom;
    GameData::TotalTasks = 0;
    GameData::CompletedTasks = 0;
    bPause = true;
    StartRoutine("WaitStart", WaitStart());
    const RoomInfo* row = rooms::info(selectedRoom);
    GameData::SetNewLevel((row ? row : rooms::info(1))->clockSeconds);
    setText(txtCompletedTasks, "0");
    refillElapsed = 0;
    showOffer(false, false);
    if (Image* badge = imageOf(imgHintsLeft);
        badge && GameData::HintsLeft >= 0 && GameData::HintsLeft < static_cast<int>(hintsLeft.size()))
        badge->sprite = hintsLeft[static_cast<std::size_t>(GameData::HintsLeft)];

    const std::string n = std::to_string(selectedRoom);
    std::string bgArt;
    try {
        bgArt = world().resources().spriteArt("BGCompressed/Room" + n);
    } catch (const std::exception& e) {
        Log::warn(e.what());
    }
    GameObject* container = LevelBg.get() ? LevelBg.get()->parent() : nullptr;
    if (hintLayer)
        if (GameObject* hbg = hintLayer->FindChild("BG"))
            if (auto* img = hbg->GetComponent<Image>()) {
                img->sprite = bgArt;
                img->setEnabled(true);
            }
    if (Image* lb = imageOf(LevelBg)) lb->sprite = bgArt;
    // Keep this room's group and the background; the other rooms go.
    for (GameObject* layer : {hintLayer, container}) {
        if (!layer) continue;
        for (std::size_t i = layer->childCount(); i-- > 0;) {
            GameObject* ch = layer->child(i);
            if (ch->name() == "Room" + n || ch->name() == "BG")
                ch->SetActive(true);
            else
                world().Destroy(ch);
        }
    }
    bool known = false;
    const float v = BackgroundOffset(selectedRoom, known);
    if (known) {
        if (GameObject* lb = LevelBg.get()) lb->setAnchoredPosition({0, v});
        if (hintLayer)
            if (GameObject* hbg = hintLayer->FindChild("BG")) hbg->setAnchoredPosition({0, v});
    }
    for (GameObject* anchor : world().FindGameObjectsWithTag("ANCHOR"))
        for (const auto& ch : anchor->children()) world().Destroy(ch.get());
    CreateTools();
    CreateItems();
}

Routine RoomScene::WaitStart() {
    co_await WaitSeconds(2.0);
    if (!moreAppsOpen && !ParentalGateAsking(world()))
        bPause = false;  // an open more-games pop-up releases play itself when it closes
}

void RoomScene::CreateTools() {
    tools = CleaningTool::ReturnRoomTools(selectedRoom);
    static const char* templates[] = {"Prefabs/Tools/Duster", "Prefabs/Tools/Brush", "Prefabs/Tools/Sponge"};
    for (int slot = 1; slot <= 3; ++slot) {
        GameObject* holder = world().Find("Tool0" + std::to_string(slot) + "Mask");
        GameObject& tool = world().Instantiate(templates[slot - 1], holder);
        tool.setLocalScale({1, 1, 1});
        if (auto* ct = tool.GetComponent<CleaningTool>()) {
            ct->ToolNo = slot;
            ct->joinRoom(*this);
        }
    }
}

void RoomScene::CreateItems() {
    HintSprites.clear();
    taskDone_.clear();
    if (GameObject* border = world().Find("TopLeftBorder")) {
        const Vec3 p = border->position();
        Item::TopBorder = p.y;
        Item::LeftBorder = p.x;
    }
    ItemsData::Init(selectedRoom);
    for (const auto& [key, r] : *ItemsData::ActiveRoom) {
        GameData::TotalTasks += 1;
        // A missing template loses that one task, not the room: the count stays reachable.
        if (!createItem(key, r)) GameData::TotalTasks -= 1;
    }
    FadeOutHint2();
    setText(txtAllTasks, std::to_string(GameData::TotalTasks));
    setText(txtCompletedTasks, "0");
}

bool RoomScene::createItem(const std::string& key, const ItemData& r) {
    const std::string n = std::to_string(selectedRoom);
    const std::string roomPath = "ImageBG/Room" + n + "/";
    const std::string name = itemNameOfKey(key);
    Log::write(name);
    std::string error;
    GameObject* made = world().TryInstantiate("Items/Room" + n + "/" + name, error);
    if (!made) {
        Log::write("room " + n + ": " + key + " left out: " + error);
        return false;
    }
    GameObject& obj = *made;
    const auto parts = splitList(r.START_POS_ANCHORS, true);
    const std::string& startName =
        parts[static_cast<std::size_t>(world().device().RandomRange(0, static_cast<int>(parts.size())))];
    GameObject* start = anchorOf("ImageBG", startName, key, "start");
    if (!start) {
        Log::warn("room " + n + ": row " + key + " left out: the room has no group ImageBG/Room" + n);
        world().Destroy(&obj);
        return false;
    }
    obj.setParent(start);
    start->setLocalScale({1, 1, 1});
    obj.setLocalPosition({0, 0, 0});
    obj.setLocalScale({r.SCALE.x, r.SCALE.y, 1});
    obj.setLocalRotation(obj.localRotation() + static_cast<float>(r.START_ROT));
    Item* item = obj.GetComponent<Item>();
    const float endRot = r.END_ROT == -999.0f ? static_cast<float>(r.START_ROT) : r.END_ROT;
    if (item) {
        item->joinRoom(*this);
        taskDone_.push_back(item->taskDone.connect([this](Vec3 at) { TaskCompleted(at); }));
        item->itemActionType = r.ACTION;
        item->startRotation = static_cast<float>(r.START_ROT);
        item->endRotation = endRot;
        item->endScaleFactor = r.END_SCALE_FACTOR;
    }
    obj.setName(name);
    if (item) {
        item->itemHolder = r.ITEM_HOLDER;
        item->destroyWithItemHolder = r.DESTROY_WITH_I_H;
        item->DepnedentItemsList = r.ITEMS_LIST;
        item->StartPosition = obj.position();
    }
    const bool placed = r.ACTION == ItemActionType::move || r.ACTION == ItemActionType::changeSprite ||
                        r.ACTION == ItemActionType::moveAndChangeSprite;
    if (placed && item) {
        item->EndPosition = ObjRef(anchorOf("ImageBG", r.END_POS_ANCHOR, key, "end"));
        if (!r.END_POS_ANCHOR2.empty()) {
            item->alternativeEndPositions.clear();
            for (const std::string& alt : splitList(r.END_POS_ANCHOR2, false))
                item->alternativeEndPositions.emplace_back(world().Find(roomPath + alt));
        }
        item->alternativePrefabsName = r.PREFAB2;
    }
    if (r.ACTION == ItemActionType::clean) {
        for (int i = 1; i <= 3; ++i)
            if (tools[static_cast<std::size_t>(i - 1)] == r.TOOL) {
                obj.setLayer("Tool" + std::to_string(i) + "Interact");
                ToolActionsLeft[static_cast<std::size_t>(i - 1)] += 1;
            }
        start->setPosition(start->position() + Vec3{0, 0, 0.1f});
    }
    const bool hinted =
        r.ACTION == ItemActionType::rotate || r.ACTION == ItemActionType::changeSprite ||
        ((r.ACTION == ItemActionType::move || r.ACTION == ItemActionType::moveAndChangeSprite) && !r.DESTROY_WITH_I_H);
    if (hinted) {
        const std::string anchor = r.ACTION == ItemActionType::rotate
                                       ? startName
                                       : (item && item->EndPosition ? item->EndPosition->name() : r.END_POS_ANCHOR);
        createHint(key, r, anchor, endRot);
    }
    return true;
}

GameObject* RoomScene::anchorOf(const std::string& layer, const std::string& name, const std::string& row, const char* role) {
    const std::string n = std::to_string(selectedRoom);
    GameObject* group = world().Find(layer + "/Room" + n);
    if (!group) return nullptr;
    if (!name.empty() && name.find('/') == std::string::npos)
        if (GameObject* found = group->FindChild(name)) return found;
    if (role)
        Log::warn("room " + n + ": row " + row + ": no " + role + " anchor \"" + name.substr(0, 64) + "\" in the layout; " +
                  (std::string(role) == "start" ? "its item is placed" : "its place is") + " in the middle of the room");
    std::string standIn = "(" + (name.empty() ? std::string("unnamed") : name.substr(0, 64)) + ")";
    std::replace(standIn.begin(), standIn.end(), '/', '_');
    if (GameObject* made = group->FindChild(standIn)) return made;
    GameObject& made = world().createObject(standIn, group);
    RectData rd;
    rd.sizeDelta = {10, 10};
    made.setRect(rd);
    return &made;
}

void RoomScene::createHint(const std::string& key, const ItemData& r, const std::string& anchor, float endRot) {
    const std::string n = std::to_string(selectedRoom);
    const std::string hintName = tidyName(itemNameOfKey(key));
    std::string error;
    GameObject* made = world().TryInstantiate("Items/Room" + n + "/" + hintName, error);
    if (!made) {
        Log::write("room " + n + ": no hint picture for " + key + ": " + error);
        return;
    }
    GameObject& hint = *made;
    hint.setName("HLP_" + hintName);
    // The hint layer holds the same layout: what is missing there was already reported for the room.
    GameObject* hp = anchorOf("HelpImageBG", anchor, key, nullptr);
    if (!hp) {
        Log::write("room " + n + ": no hint layer for " + key);
        world().Destroy(&hint);
        return;
    }
    hint.setParent(hp);
    hp->setLocalScale({1, 1, 1});
    const float e = r.END_SCALE_FACTOR;
    hint.setLocalPosition({0, 0, 0});
    hint.setLocalScale({r.SCALE.x * e, r.SCALE.y * e, e});
    hint.setLocalRotation(hint.localRotation() + endRot);
    if (auto* s = hint.GetComponent<SpriteRenderer>()) {
        s->sortingLayerName = "HINT";
        HintSprites.push_back(s);
    }
    if (hint.name() == "HLP_Chandelier" && hint.childCount() > 0 && hint.child(0)->name() == "Chandelier") {
        Log::write("SP SL");
        if (auto* s = hint.child(0)->GetComponent<SpriteRenderer>()) {
            s->sortingLayerName = "HINT";
            HintSprites.push_back(s);
        }
    }
    if (auto* c = hint.GetComponent<Collider2D>()) c->setEnabled(false);
    if (auto* it = hint.GetComponent<Item>()) it->setEnabled(false);
}

void RoomScene::FadeOutHint2() {
    for (SpriteRenderer* s : HintSprites) s->color = {1, 1, 1, 0};
    if (GameObject* h = HintBg.get()) {
        if (auto* g = h->GetComponent<CanvasGroup>()) g->alpha = 0;
        h->SetActive(false);
    }
}

// ---------------------------------------------------------------- tasks and level end

void RoomScene::TaskCompleted(Vec3 itemPos) {
    if (auto* s = sound(world())) s->Play_TaskCompleted();
    if (GameObject* ps = psControllerObject.get())
        if (auto* pc = ps->GetComponent<ParticlesController>()) {
            const Vec3 counter = animTasks ? animTasks->position() : Vec3{};
            pc->ShootPS(itemPos, counter);
        }
    GameData::CompletedTasks += 1;
    Animator* anim = animatorOf(animTasks);
    if (GameData::CompletedTasks < GameData::TotalTasks) {
        if (anim) anim->SetTrigger("tTaskCompleted");
    } else {
        GameData::CompletedTasks = GameData::TotalTasks;
        bPause = true;
        if (anim) anim->SetTrigger("tAllTasksCompleted");
        // The finished room is recorded and on disk now: the game may end before the pop-up opens.
        parents::markFinished(world().prefs(), GameData::CurrentLevel);
        if (GameData::CurrentLevel < rooms::count()) {
            GameData::UnlockLevel();
            world().prefs().save();
        }
        StartRoutine("End", End());
    }
    setText(txtCompletedTasks, std::to_string(GameData::CompletedTasks));
}

Routine RoomScene::End() {
    stopTimer();
    celebrate();
    co_await WaitSeconds(1.0);
    MenuManager* mm = menuManager();
    if (GameData::CurrentLevel < rooms::count()) {
        if (mm) mm->ShowPopUpMenu(PopUpLevelCompleted.get());
    } else if (mm) {
        mm->ShowPopUpMenu(PopUpWIN.get());
    }
}

// A room that could not be loaded leaves this one on screen: its buttons work again and it is still this room.
void RoomScene::OnSceneLoadFailed(const std::string&) {
    GameData::CurrentLevel = selectedRoom = builtRoom;
    setBlockAll(false);
}

void RoomScene::celebrate() {
    if (auto* s = sound(world())) s->Play_LevelCleared();
    GameObject* confetti = world().Find("Confetti");
    if (!confetti) return;
    for (const auto& ch : confetti->children())
        if (auto* ps = ch->GetComponent<ParticleSystem>()) ps->Play();
    StartRoutine("StopConfetti", StopConfetti(ObjRef(confetti)));
}

Routine RoomScene::StopConfetti(ObjRef confetti) {
    co_await WaitSeconds(0.35);  // one short burst; what is in the air falls on
    if (GameObject* c = confetti.get())
        for (const auto& ch : c->children())
            if (auto* ps = ch->GetComponent<ParticleSystem>()) ps->Stop();
}

void RoomScene::showFailed(MenuManager* mm) {
    if (mm) mm->ShowPopUpMenu(PopUpLevelFailed.get());
    if (auto* s = sound(world())) s->Play_LevelFailed();
}

void RoomScene::interstitial() {
    if (adControl* ads = adControl::adControlS) ads->ShowInterstitial();
}

void RoomScene::btnHomeClick() {
    Log::write("홈클릭");
    interstitial();
    stopTimer();
    if (auto* s = sound(world())) s->Play_ButtonClick();
    setBlockAll(true);
    world().LoadScene("Map");
}

void RoomScene::btnReplayClick() {
    interstitial();
    Log::write("리플레이클릭");
    stopTimer();
    if (auto* s = sound(world())) s->Play_ButtonClick();
    setBlockAll(true);
    world().LoadScene("Room");
}

void RoomScene::btnNextLevelClick() {
    interstitial();
    Log::write("넥스트레벨");
    if (auto* s = sound(world())) s->Play_ButtonClick();
    GameData::CurrentLevel += 1;
    selectedRoom = GameData::CurrentLevel;
    setBlockAll(true);
    world().LoadScene("Room");
}

// ---------------------------------------------------------------- hints

void RoomScene::showBadge(bool on) {
    if (Image* badge = imageOf(imgHintsLeft)) badge->setEnabled(on);
}

void RoomScene::setHintButton(bool pressable, const std::string& picture) {
    if (GameObject* b = btnHintsLeft.get()) {
        if (auto* btn = b->GetComponent<Button>()) btn->interactable = pressable;
        if (auto* img = b->GetComponent<Image>(); img && !picture.empty()) img->sprite = picture;
    }
}

void RoomScene::ShowHint() {
    if (GameData::TimeLeft < 3) return;
    if (auto* s = sound(world())) s->Play_ButtonClick();
    if (GameData::HintsLeft >= 1 && !bHintActivated) {
        if (!Tutorial::bTutorial)
            GameData::HintsLeft -= 1;
        else if (GameData::TutorialShown == 0 && Tutorial::TutorialPhase == TourStep::tryHint)
            Tutorial::TutorialPhase = TourStep::hintOn;
        const auto picture = [&](int i) {
            return i >= 0 && i < static_cast<int>(hintsLeft.size()) ? hintsLeft[static_cast<std::size_t>(i)] : std::string();
        };
        if (GameData::HintsLeft != 0) {
            Log::write("쇼힌트2");
            setText(txtHintsLeft, std::to_string(GameData::HintsLeft));
            if (Image* badge = imageOf(imgHintsLeft)) badge->sprite = picture(GameData::HintsLeft);
        } else {
            Log::write("쇼힌트1");
            if (Image* badge = imageOf(imgHintsLeft); badge && !badge->enabled()) Log::write("리워드보기");
            if (GameObject* b = btnHintsLeft.get())
                if (auto* img = b->GetComponent<Image>()) img->sprite = picture(0);
            showBadge(false);
            StartRoutine("SetBtnHintActive", SetBtnHintActive());
        }
        StopRoutine("FadeInHint");
        StopRoutine("FadeOutHint");
        bHintActivated = true;
        StartRoutine("FadeInHint", FadeInHint());
    } else if (GameData::HintsLeft == 0 && !bHintActivated) {
        // Without ads the ring is filling: nothing to start.
        if (adsOff()) return;
        if (videoBonusHints >= GameData::VideoHints) return;
        // A video is an ad: a grown-up starts it, and play waits under the question.
        bPause = true;
        AskParentalGate(
            world(), [this] { StartRoutine("HintVideoAfterGate", HintVideoAfterGate()); },
            [this] { StartRoutine("DelayPause", DelayPause()); });
    }
}

Routine RoomScene::HintVideoAfterGate() {
    // The question's panel goes first: under a video the game's time stands still and would freeze it half-closed.
    co_await WaitUntil(
        [this] {
            const ParentalGate* g = ParentalGate::In(world());
            return !g || !g->gameObject().activeSelf();
        },
        1.0);
    StartRoutine("DelayPause", DelayPause());
    askForHintVideo();
}

void RoomScene::askForHintVideo() {
    menuWatchVideoName = "HintsButton";
    GameData::bWatchVideoStart = true;
    Log::write("리워드2");
    if (GameObject* ads = world().Find("serviceManager")) ads->SendMessage("ViewRewardVideo");
}

bool RoomScene::adsOff() const { return world().prefs().GetInt(keys::NoAds, 0) != 0; }

Image* RoomScene::refillFill() const {
    GameObject* r = imgRefillRing.get();
    if (!r) return nullptr;
    GameObject* f = r->FindChild("Fill");
    return (f ? f : r)->GetComponent<Image>();
}

void RoomScene::showOffer(bool video, bool ring) {
    if (Image* v = imageOf(imgVideoBadge)) v->setEnabled(video);
    if (GameObject* r = imgRefillRing.get()) r->SetActive(ring);
    if (Image* f = refillFill()) f->fillAmount = refillSeconds > 0 ? refillElapsed / refillSeconds : 1.0f;
}

void RoomScene::Update() {
    // The ring runs on the room's clock: it stands still whenever the room is held (pause, pop-ups, the
    // grown-ups' question, the start and the end), and under a full-screen ad with the game's time.
    if (GameData::HintsLeft != 0 || !adsOff() || bPause || Tutorial::bTutorial) return;
    refillElapsed += world().deltaTime();
    if (refillElapsed >= refillSeconds) {
        refillOneHint();
        return;
    }
    if (Image* f = refillFill()) f->fillAmount = refillElapsed / refillSeconds;
}

void RoomScene::refillOneHint() {
    GameData::HintsLeft = 1;
    refillElapsed = 0;
    setText(txtHintsLeft, "1");
    if (Image* badge = imageOf(imgHintsLeft); badge && hintsLeft.size() > 1) badge->sprite = hintsLeft[1];
    showBadge(true);
    showOffer(false, false);
    setHintButton(true, imgHintsLeftOn);
    Log::write("hint refilled");
}

Routine RoomScene::SetBtnHintActive() {
    co_await WaitSeconds(0.5);
    if (!GameData::bWatchVideoReady) setHintButton(true, imgHintsLeftOff);
    if (GameData::HintsLeft == 0) showOffer(!adsOff(), adsOff());
}

Routine RoomScene::FadeInHint() {
    setBlockAll(true);
    if (GameObject* h = HintBg.get()) {
        h->SetActive(true);
        for (SpriteRenderer* s : HintSprites) s->color = {1, 1, 1, 1};
        if (auto* g = h->GetComponent<CanvasGroup>()) g->alpha = 1;
    }
    co_await WaitSeconds(0.02);
    StartRoutine("FadeOutHint", FadeOutHint());
}

Routine RoomScene::FadeOutHint() {
    co_await WaitSeconds(2.0);
    if (Tutorial::TutorialPhase == TourStep::hintOn) co_await WaitSeconds(2.0);
    for (SpriteRenderer* s : HintSprites) s->color = {1, 1, 1, 0};
    if (GameObject* h = HintBg.get())
        if (auto* g = h->GetComponent<CanvasGroup>()) g->alpha = 0;
    co_await WaitSeconds(0.02);
    co_await WaitSeconds(0.5);
    if (GameObject* h = HintBg.get()) h->SetActive(false);
    bHintActivated = false;
    setBlockAll(false);
    if (Tutorial::TutorialPhase == TourStep::hintOn) {
        Tutorial::bTutorial = false;
        GameData::TuturialOver();
        Tutorial::TutorialPhase = TourStep::over;
    }
}

void RoomScene::FinishWatchingVideo() {
    GameData::HintsLeft = 3;
    setText(txtHintsLeft, "3");
    if (Image* badge = imageOf(imgHintsLeft); badge && hintsLeft.size() > 3) badge->sprite = hintsLeft[3];
    showBadge(true);
    showOffer(false, false);
    setHintButton(true, imgHintsLeftOn);
    Log::write("GOTOV VIDEO");
}

void RoomScene::FinishWatchingVideoError() {
    // A release still pending from the grown-ups' question must not let go of the room under the message.
    StopRoutine("DelayPause");
    bPause = true;
    Log::write("ERROR " + menuWatchVideoName);
    MenuManager* mm = menuManager();
    if (menuWatchVideoName == "HintsButton") {
        if (mm) mm->ShowPopUpMessage("", "Video not available at the moment");
        menuWatchVideoName = "";
        StartRoutine("CloseHintError", CloseHintError());
    }
    if (menuWatchVideoName == "Time") {
        if (mm) mm->ClosePopUpMenu(PopUpWatchVideoForTime.get());
        StartRoutine("DelayErrorMessage", DelayErrorMessage());
    }
}

Routine RoomScene::CloseHintError() {
    co_await WaitSeconds(2.5);
    StartRoutine("DelayPause", DelayPause());
    if (MenuManager* mm = menuManager()) mm->ClosePopUpMenu(PopUpVideoNotAvailable.get());
}

Routine RoomScene::DelayErrorMessage() {
    co_await WaitSeconds(0.5);
    if (MenuManager* mm = menuManager()) mm->ShowPopUpMessage("", "Video not available at the moment");
}

void RoomScene::btnClosePopUpVideoNotAvailable() {
    StopRoutine("CloseHintError");
    if (auto* s = sound(world())) s->Play_ButtonClick();
    StartRoutine("DelayPause", DelayPause());
    if (MenuManager* mm = menuManager()) mm->ClosePopUpMenu(PopUpVideoNotAvailable.get());
    if (menuWatchVideoName == "Time") {
        StartRoutine("TimeNoThanks", TimeNoThanks());
        menuWatchVideoName = "";
    }
}

// ---------------------------------------------------------------- room menu and pause

void RoomScene::btnMenuClick() {
    if (auto* s = sound(world())) s->Play_ButtonClick();
    bMoreOptionsMenu = !bMoreOptionsMenu;
    if (GameObject* bg = BtnMenuBG.get()) {
        const Vec3 sc = bg->localScale();
        bg->setLocalScale({-sc.x, 1, 1});
    }
    Animator* anim = animatorOf(animMoreOptionsMenu);
    if (bMoreOptionsMenu) {
        if (anim) {
            anim->ResetTrigger("tHide");
            anim->SetTrigger("tShow");
        }
        StopRoutine("AutoHideMoreOptionsMenu");
        StartRoutine("AutoHideMoreOptionsMenu", AutoHideMoreOptionsMenu());
    } else {
        if (anim) {
            anim->ResetTrigger("tShow");
            anim->SetTrigger("tHide");
        }
        StopRoutine("AutoHideMoreOptionsMenu");
    }
}

Routine RoomScene::AutoHideMoreOptionsMenu() {
    waitingTime = 0;
    do {
        if (!bPause) waitingTime += 0.5f;
        co_await WaitSeconds(0.5);
    } while (waitingTime < 5.0f);
    Log::write("HIDE MORE OPTIONS");
    if (Animator* anim = animatorOf(animMoreOptionsMenu)) {
        anim->ResetTrigger("tShow");
        anim->SetTrigger("tHide");
    }
    bMoreOptionsMenu = false;
    if (GameObject* bg = BtnMenuBG.get()) bg->setLocalScale({1, 1, 1});
}

void RoomScene::btnPauseClick() {
    if (bPause || Tutorial::bTutorial || bTaskAnim || GameData::CompletedTasks == GameData::TotalTasks) return;
    bPause = true;
    if (bMoreOptionsMenu) btnMenuClick();
    blockForAWhile();
    if (MenuManager* mm = menuManager()) mm->ShowPopUpMenu(PopUpPause.get());
}

void RoomScene::btnResumeGameClick() {
    if (auto* s = sound(world())) s->Play_ButtonClick();
    StartRoutine("DelayPause", DelayPause());
    if (MenuManager* mm = menuManager()) mm->ClosePopUpMenu(PopUpPause.get());
    blockForAWhile();
}

void RoomScene::blockForAWhile() {
    // A release still pending from the pause must not cut the resume's block short (nor the other way round).
    StopRoutine("SetBlockAll");
    setBlockAll(true);
    StartRoutine("SetBlockAll", SetBlockAll(GameData::AnimationInactiveTime, false));
}

Routine RoomScene::DelayPause() {
    co_await WaitSeconds(0.7);
    if (!moreAppsOpen && !ParentalGateAsking(world())) bPause = false;
}

Routine RoomScene::SetBlockAll(float time, bool blockRays) {
    co_await WaitSeconds(time);
    if (CanvasGroup* g = blocker()) {
        g->blocksRaycasts = blockRays;
        g->alpha = blockRays ? 1.0f : 0.0f;
    }
}

void RoomScene::btnSoundClick() {
    SoundManager* s = sound(world());
    if (SoundManager::soundOn == 0) {
        if (s) s->SetSound(true);
        if (Image* icon = imageOf(BtnSoundIcon)) icon->sprite = SoundOn;
    } else {
        if (s) s->SetSound(false);
        if (Image* icon = imageOf(BtnSoundIcon)) icon->sprite = SoundOff;
    }
    if (s) s->Play_ButtonClick();
}

void RoomScene::btnMoreAppsClick() {
    if (Tutorial::bTutorial || bTaskAnim || GameData::CompletedTasks == GameData::TotalTasks) return;
    bPause = true;
    if (auto* s = sound(world())) s->Play_ButtonClick();
    // More games lead out of the game: a grown-up opens them; otherwise play goes on.
    AskParentalGate(
        world(),
        [this] {
            if (MenuManager* mm = menuManager()) mm->ShowPopUpMenu(PopUpCrossPromotion.get());
            // One entry however often it is pressed: a second one would outlive the pop-up.
            if (!moreAppsOpen)
                moreAppsEntry_ =
                    EscapeButtonManager::AddEscapeButonFunction("btnCloseMoreAppsClick", "", [this] { btnCloseMoreAppsClick(); });
            moreAppsOpen = true;
        },
        [this] { StartRoutine("DelayPause", DelayPause()); });
}

void RoomScene::btnCloseMoreAppsClick() {
    Log::write(EscapeButtonManager::topName());
    // The back key has already taken its entry; closed by its own button the entry is still there, and left
    // in place it would swallow the next back press and later release the room under the pause pop-up.
    if (!moreAppsOpen) return;
    moreAppsOpen = false;
    moreAppsEntry_.release();
    StartRoutine("DelayPause", DelayPause());
    if (auto* s = sound(world())) s->Play_ButtonClick();
    if (MenuManager* mm = menuManager()) mm->ClosePopUpMenu(PopUpCrossPromotion.get());
}

void RoomScene::ClickSound() {
    if (auto* s = sound(world())) s->Play_ButtonClick();
}

// ---------------------------------------------------------------- time-out

void RoomScene::OutOfTime() {
    bPause = true;
    MenuManager* mm = menuManager();
    if (!mm) return;
    if (GameData::bWatchVideoReady && videoBonusTime == 0 && !adsOff()) {
        mm->ShowPopUpMenu(PopUpWatchVideoForTime.get());
        videoBonusTime += 1;
    } else {
        showFailed(mm);
    }
}

void RoomScene::btnTimeNoThanksClick() {
    if (auto* s = sound(world())) s->Play_ButtonClick();
    setBlockAll(true);
    if (MenuManager* mm = menuManager()) mm->ClosePopUpMenu(PopUpWatchVideoForTime.get());
    StartRoutine("TimeNoThanks", TimeNoThanks());
}

Routine RoomScene::TimeNoThanks() {
    if (MenuManager* mm = menuManager()) mm->ClosePopUpMenu(PopUpWatchVideoForTime.get());
    stopTimer();
    co_await WaitSeconds(0.5);
    showFailed(menuManager());
}

void RoomScene::btnWatchVideoTime() {
    Log::write("와치비디오타임");
    if (auto* s = sound(world())) s->Play_ButtonClick();
    setBlockAll(true);
    menuWatchVideoName = "Time";
    GameData::bWatchVideoStart = true;
    StartRoutine("ErrorWatchVideoUnblock", ErrorWatchVideoUnblock());
}

Routine RoomScene::ErrorWatchVideoUnblock() {
    co_await WaitSeconds(1.0);
    setBlockAll(false);
}

}  // namespace tr
