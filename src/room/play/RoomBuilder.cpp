/*
 * Turns the loaded room scene into the selected room. build sets the background, removes the other
 * rooms' groups and empties the anchors, then makes the tools and after them the items. createItem
 * handles one row of the task table: it places the item on a start anchor, hands the row's values
 * to its Item and, for some actions, has createHint put a finished-looking copy into the hint
 * layer. The total of tasks, the actions left for each tool and the list of hint sprites grow
 * along the way, and the hint layer is hidden at the end.
 */
#include "room/play/RoomBuilder.h"

#include "platform/Components.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "room/content/ItemsData.h"
#include "room/play/RoomLook.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"

namespace tr {

using roomlook::animatorOf;
using roomlook::imageOf;
using roomlook::sound;

void RoomBuilder::build() {
    GameObject* hintLayer = room_.HintBg.get();
    const std::string n = std::to_string(RoomScene::selectedRoom);
    std::string bgArt;
    // A background that cannot be found costs a warning, not the room: the build goes on.
    try {
        bgArt = room_.world().resources().spriteArt("BGCompressed/Room" + n);
    } catch (const std::exception& e) {
        Log::warn(e.what());
    }
    GameObject* container = room_.LevelBg.get() ? room_.LevelBg.get()->parent() : nullptr;
    if (hintLayer)
        if (GameObject* hbg = hintLayer->FindChild("BG"))
            if (auto* img = hbg->GetComponent<Image>()) {
                img->sprite = bgArt;
                img->setEnabled(true);
            }
    if (Image* lb = imageOf(room_.LevelBg)) lb->sprite = bgArt;
    // Keep this room's group and the background; the other rooms go.
    for (GameObject* layer : {hintLayer, container}) {
        if (!layer) continue;
        // Counts downwards, so that removing a child cannot shift those still to be visited. The
        // whole name is compared: for room 1, a group called Room10 goes.
        for (std::size_t i = layer->childCount(); i-- > 0;) {
            GameObject* ch = layer->child(i);
            if (ch->name() == "Room" + n || ch->name() == "BG")
                ch->SetActive(true);
            else
                room_.world().Destroy(ch);
        }
    }
    bool known = false;
    const float v = RoomScene::BackgroundOffset(RoomScene::selectedRoom, known);
    // Both backgrounds move by the same amount, so the hint picture stays in line with the room.
    // Without a known offset they stay where the scene put them.
    if (known) {
        if (GameObject* lb = room_.LevelBg.get()) lb->setAnchoredPosition({0, v});
        if (hintLayer)
            if (GameObject* hbg = hintLayer->FindChild("BG")) hbg->setAnchoredPosition({0, v});
    }
    // This has to come before CreateItems, which hangs the new items under anchors; run later, it
    // would remove them as well.
    for (GameObject* anchor : room_.world().FindGameObjectsWithTag("ANCHOR"))
        for (const auto& ch : anchor->children()) room_.world().Destroy(ch.get());
    // Tools come first: createItem compares each row's TOOL with room_.tools, which is filled
    // here.
    CreateTools();
    CreateItems();
}

void RoomBuilder::CreateTools() {
    room_.tools = CleaningTool::ReturnRoomTools(RoomScene::selectedRoom);
    // The template goes by the slot, not by room_.tools, so both must keep the same order: duster,
    // brush, sponge.
    static const char* templates[] = {"Prefabs/Tools/Duster", "Prefabs/Tools/Brush", "Prefabs/Tools/Sponge"};
    for (int slot = 1; slot <= 3; ++slot) {
        GameObject* holder = room_.world().Find("Tool0" + std::to_string(slot) + "Mask");
        GameObject& tool = room_.world().Instantiate(templates[slot - 1], holder);
        tool.setLocalScale({1, 1, 1});
        if (auto* ct = tool.GetComponent<CleaningTool>()) {
            // Slots count from 1, the same number that createItem puts into layer names such as
            // Tool1Interact.
            ct->ToolNo = slot;
            ct->joinRoom(room_);
        }
    }
}

// TotalTasks and ToolActionsLeft are only added to here, not cleared, so they must be at zero
// before the room is built.
void RoomBuilder::CreateItems() {
    room_.HintSprites.clear();
    room_.tasks.reset();
    if (GameObject* border = room_.world().Find("TopLeftBorder")) {
        const Vec3 p = border->position();
        Item::TopBorder = p.y;
        Item::LeftBorder = p.x;
    }
    // Init must run before the loop, which reads the table through ActiveRoom.
    ItemsData::Init(RoomScene::selectedRoom);
    for (const auto& [key, r] : *ItemsData::ActiveRoom) {
        GameData::TotalTasks += 1;
        // A missing template loses that one task, not the room: the count stays reachable.
        if (!createItem(key, r)) GameData::TotalTasks -= 1;
    }
    // Comes after the loop because it fades the sprites that createHint has collected.
    FadeOutHint2();
    room_.setText(room_.txtAllTasks, std::to_string(GameData::TotalTasks));
    room_.setText(room_.txtCompletedTasks, "0");
}

// Returns false when the template or the room's group is missing, and the caller then takes the
// task off the total. A missing anchor or hint picture does not fail the row.
bool RoomBuilder::createItem(const std::string& key, const ItemData& r) {
    const std::string n = std::to_string(RoomScene::selectedRoom);
    const std::string roomPath = "ImageBG/Room" + n + "/";
    const std::string name = itemNameOfKey(key);
    Log::write(name);
    std::string error;
    GameObject* made = room_.world().TryInstantiate("Items/Room" + n + "/" + name, error);
    if (!made) {
        Log::write("room " + n + ": " + key + " left out: " + error);
        return false;
    }
    GameObject& obj = *made;
    // The draw is used as an index without a check, so the list needs at least one name. For
    // "A24;A25" it must give 0 or 1: the upper bound, 2, is left out.
    const auto parts = splitList(r.START_POS_ANCHORS, true);
    const std::string& startName =
        parts[static_cast<std::size_t>(room_.world().device().RandomRange(0, static_cast<int>(parts.size())))];
    GameObject* start = anchorOf("ImageBG", startName, key, "start");
    if (!start) {
        Log::warn("room " + n + ": row " + key + " left out: the room has no group ImageBG/Room" + n);
        room_.world().Destroy(&obj);
        return false;
    }
    obj.setParent(start);
    start->setLocalScale({1, 1, 1});
    obj.setLocalPosition({0, 0, 0});
    obj.setLocalScale({r.SCALE.x, r.SCALE.y, 1});
    obj.setLocalRotation(obj.localRotation() + static_cast<float>(r.START_ROT));
    Item* item = obj.GetComponent<Item>();
    // -999 stands for "keep the start angle": with START_ROT 20 the end is 20, while an END_ROT of
    // 0.01 is used as it is.
    const float endRot = r.END_ROT == -999.0f ? static_cast<float>(r.START_ROT) : r.END_ROT;
    if (item) {
        item->joinRoom(room_);
        room_.tasks.count(*item);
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
        // Read after the item was put at the zero point of its anchor, so this is the anchor's own
        // position in the world.
        item->StartPosition = obj.position();
    }
    const bool placed = r.ACTION == ItemActionType::move || r.ACTION == ItemActionType::changeSprite ||
                        r.ACTION == ItemActionType::moveAndChangeSprite;
    if (placed && item) {
        item->EndPosition = ObjRef(anchorOf("ImageBG", r.END_POS_ANCHOR, key, "end"));
        if (!r.END_POS_ANCHOR2.empty()) {
            item->alternativeEndPositions.clear();
            for (const std::string& alt : splitList(r.END_POS_ANCHOR2, false))
                item->alternativeEndPositions.emplace_back(room_.world().Find(roomPath + alt));
        }
        item->alternativePrefabsName = r.PREFAB2;
    }
    if (r.ACTION == ItemActionType::clean) {
        // If slot 1 holds the duster, a cobweb goes to layer Tool1Interact and ToolActionsLeft[0]
        // rises by one.
        for (int i = 1; i <= 3; ++i)
            if (room_.tools[static_cast<std::size_t>(i - 1)] == r.TOOL) {
                obj.setLayer("Tool" + std::to_string(i) + "Interact");
                RoomScene::ToolActionsLeft[static_cast<std::size_t>(i - 1)] += 1;
            }
        // Moves the anchor and the item under it by 0.1 in z. StartPosition was taken before this
        // and keeps the old z.
        start->setPosition(start->position() + Vec3{0, 0, 0.1f});
    }
    // Clean and eraseSprite rows get no hint, nor do moved items that are destroyed with their
    // holder.
    const bool hinted =
        r.ACTION == ItemActionType::rotate || r.ACTION == ItemActionType::changeSprite ||
        ((r.ACTION == ItemActionType::move || r.ACTION == ItemActionType::moveAndChangeSprite) && !r.DESTROY_WITH_I_H);
    if (hinted) {
        // A rotated item stays in place, so its hint uses the start anchor that was drawn. For the
        // others the end anchor really used counts, and the row's own name serves if there is
        // none.
        const std::string anchor = r.ACTION == ItemActionType::rotate
                                       ? startName
                                       : (item && item->EndPosition ? item->EndPosition->name() : r.END_POS_ANCHOR);
        createHint(key, r, anchor, endRot);
    }
    return true;
}

// Finds an anchor in the selected room's group of a layer. A missing anchor is replaced by a made
// one, so null means only that the group itself is missing. A null role keeps the warning quiet.
GameObject* RoomBuilder::anchorOf(const std::string& layer, const std::string& name, const std::string& row, const char* role) {
    const std::string n = std::to_string(RoomScene::selectedRoom);
    GameObject* group = room_.world().Find(layer + "/Room" + n);
    if (!group) return nullptr;
    if (!name.empty() && name.find('/') == std::string::npos)
        if (GameObject* found = group->FindChild(name)) return found;
    if (role)
        Log::warn("room " + n + ": row " + row + ": no " + role + " anchor \"" + name.substr(0, 64) + "\" in the layout; " +
                  (std::string(role) == "start" ? "its item is placed" : "its place is") + " in the middle of the room");
    std::string standIn = "(" + (name.empty() ? std::string("unnamed") : name.substr(0, 64)) + ")";
    std::replace(standIn.begin(), standIn.end(), '/', '_');
    if (GameObject* made = group->FindChild(standIn)) return made;
    GameObject& made = room_.world().createObject(standIn, group);
    RectData rd;
    rd.sizeDelta = {10, 10};
    made.setRect(rd);
    return &made;
}

// A failure here is only logged; the item is already in the room and its task still counts.
void RoomBuilder::createHint(const std::string& key, const ItemData& r, const std::string& anchor, float endRot) {
    const std::string n = std::to_string(RoomScene::selectedRoom);
    const std::string hintName = tidyName(itemNameOfKey(key));
    std::string error;
    GameObject* made = room_.world().TryInstantiate("Items/Room" + n + "/" + hintName, error);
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
        room_.world().Destroy(&hint);
        return;
    }
    hint.setParent(hp);
    hp->setLocalScale({1, 1, 1});
    const float e = r.END_SCALE_FACTOR;
    hint.setLocalPosition({0, 0, 0});
    // The hint shows the finished size: scale 35 with factor 0.85 gives 29.75.
    hint.setLocalScale({r.SCALE.x * e, r.SCALE.y * e, e});
    hint.setLocalRotation(hint.localRotation() + endRot);
    if (auto* s = hint.GetComponent<SpriteRenderer>()) {
        s->sortingLayerName = "HINT";
        room_.HintSprites.push_back(s);
    }
    // Here a child carries a sprite of its own. The step above takes only the one on the hint
    // itself, so without this the child would miss both the HINT layer and the fading.
    if (hint.name() == "HLP_Chandelier" && hint.childCount() > 0 && hint.child(0)->name() == "Chandelier") {
        Log::write("SP SL");
        if (auto* s = hint.child(0)->GetComponent<SpriteRenderer>()) {
            s->sortingLayerName = "HINT";
            room_.HintSprites.push_back(s);
        }
    }
    // The hint is made from an item template, so its collider and Item are switched off: it must
    // not be touched, and IdleNudge passes over such objects when it looks for things to do.
    if (auto* c = hint.GetComponent<Collider2D>()) c->setEnabled(false);
    if (auto* it = hint.GetComponent<Item>()) it->setEnabled(false);
}

// Hides the hints at once, without an animation: each sprite and the group become fully
// transparent and the layer is made inactive.
void RoomBuilder::FadeOutHint2() {
    for (SpriteRenderer* s : room_.HintSprites) s->color = {1, 1, 1, 0};
    if (GameObject* h = room_.HintBg.get()) {
        if (auto* g = h->GetComponent<CanvasGroup>()) g->alpha = 0;
        h->SetActive(false);
    }
}

}  // namespace tr
