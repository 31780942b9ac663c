#pragma once
// A cleaning tool in its slot: picked up, dragged onto dirt, a cleaning stroke, and the way back.

#include <array>

#include "platform/Object.h"
#include "room/content/ItemData.h"
#include "room/content/RoomPlay.h"
#include "state/CleaningToolFields.h"

namespace tr {

class CleaningTool : public Component, public CleaningToolFields {
public:
    ToolType toolType = ToolType::none;
    std::int32_t ToolNo = 0;
    Vec3 StartPosition;
    ObjRef StartParent;
    ObjRef ActiveToolParent;
    bool bIskoriscen = false;
    bool bDrag = false;
    bool bMovingBack = false;
    float x = 0, y = 0;
    Vec3 diffPos;

    const char* typeName() const override { return "CleaningTool"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    void Update() override;
    bool handlesPointer(PointerKind k) const override;
    void OnPointer(PointerKind k, const PointerEvent& e) override;
    const MessageTable* messages() const override;

    // The room this tool belongs to, set by the room when it makes the tool.
    void joinRoom(const RoomPlay& room) { room_ = room.handle(); }

    void StartMoveBack();
    Routine CleanAndMoveBack(Vec3 poz2);
    Routine MoveBack();

    // This tool is the one for `mark`, which another tool was just dropped on: its slot wiggles once and the
    // mark shows this tool's small picture for a moment.
    void ShowYourself(GameObject& mark);
    Routine Wiggle();
    Routine ShowTip(ObjRef tip);
    static constexpr float kWiggleSeconds = 0.6f;
    static constexpr float kTipSeconds = 1.5f;

    static std::array<ToolType, 3> ReturnRoomTools(std::int32_t room);

private:
    void OnBeginDrag(const PointerEvent& e);
    void OnDrag(const PointerEvent& e);
    void OnEndDrag(const PointerEvent& e);
    void setSlotVisible(bool on);
    // On a drop that cleaned nothing: the tool whose mark lies under this one shows itself.
    void pointToRightTool(Vec2 at);
    GameObject* slot() const;
    bool roomAcceptsInput() const;
    ObjRef tip_;
    std::weak_ptr<RoomPlay> room_;
    Vec3 slotScale_{1, 1, 1};
};

}  // namespace tr
