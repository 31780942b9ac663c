#pragma once
// An item of a room: one task. Taps, fades and the task report; dragging, placing and returning.

#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Signal.h"
#include "room/content/ItemData.h"
#include "room/content/RoomPlay.h"
#include "state/ItemFields.h"

namespace tr {

class SpriteRenderer;
class Collider2D;

class Item : public Component, public ItemFields {
public:
    bool bTaskCompleted = false;
    ItemActionType itemActionType = ItemActionType::rotate;
    float startRotation = 0;
    float endRotation = 0;
    float endScaleFactor = 1;
    bool bDrag = false;
    Vec3 StartPosition;
    ObjRef EndPosition;
    float SnapItemOffset = 1.13f;
    float x = 0, y = 0;
    Vec3 diffPos;
    std::int32_t sortingOrder = 0;
    std::string itemHolder;
    bool destroyWithItemHolder = false;
    std::string DepnedentItemsList;
    std::string ContainingItemsList;
    std::vector<ObjRef> alternativeEndPositions;
    std::string alternativePrefabsName;
    std::string selectedAltPrefabName;
    bool bMovingBack = false;
    bool bRotated = false;
    // Its task is done (argument: the item's world position); the room connects to it when it makes the item.
    Signal<Vec3> taskDone;

    const char* typeName() const override { return "Item"; }
    void Start() override;
    void Update() override;
    bool handlesPointer(PointerKind k) const override;
    void OnPointer(PointerKind k, const PointerEvent& e) override;
    const MessageTable* messages() const override;

    // The room this item belongs to, set by the room when it makes the item.
    void joinRoom(const RoomPlay& room) { room_ = room.handle(); }

    void OnTap();
    void OnBeginDrag(const PointerEvent& e);
    void OnDrag(const PointerEvent& e);
    void OnEndDrag(const PointerEvent& e);

    void Rotate();
    void ChangeSprite();
    void EraseSprite();
    void FadeOut_CleaningTool();
    void SetGlow();
    void ReleaseGlow();

    Routine FadeOutSprite(float waitTime, float fadeTime);
    Routine RotateSprite(float waitTime, float rotateTime);
    Routine CiscenjeJeUToku();
    Routine SnapToPosition();
    Routine MoveBack();

private:
    void taskReport();
    void lastTaskPause();
    bool roomAcceptsInput(RoomPlay::Touch who = RoomPlay::Touch::item) const;
    bool dependenciesMet(bool forSwap) const;
    void holderBookkeeping(GameObject& placed);
    void finishSorting();
    SpriteRenderer* sprite() const;
    Collider2D* collider() const;
    std::weak_ptr<RoomPlay> room_;
};

}  // namespace tr
