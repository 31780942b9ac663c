#pragma once
// Builds the room on screen from its table: the background, the tools in their slots, one item per row on
// a start anchor, and each row's picture in the hint layer.

#include <string>

#include "room/content/ItemData.h"

namespace tr {

class GameObject;
class RoomScene;

class RoomBuilder {
public:
    explicit RoomBuilder(RoomScene& room) : room_(room) {}

    void build();  // the room of RoomScene::selectedRoom
    void CreateTools();
    void CreateItems();
    void FadeOutHint2();

private:
    // One table row: its item on a start anchor (false when its template is missing or broken), and its
    // picture in the hint layer on `anchor`.
    bool createItem(const std::string& key, const ItemData& r);
    void createHint(const std::string& key, const ItemData& r, const std::string& anchor, float endRot);
    // This room's anchor `name` in `layer` ("ImageBG" or "HelpImageBG"). One the layout lacks is a stand-in
    // in the middle of the room, so that the row's item keeps its table's size and stays playable; with
    // `role` the lookup warns, naming the room, the row and the anchor. nullptr only when the
    // room's group itself is missing.
    GameObject* anchorOf(const std::string& layer, const std::string& name, const std::string& row, const char* role);

    RoomScene& room_;
};

}  // namespace tr
