#pragma once
// One row of a room table: one item, one task.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tr {

enum class ToolType : std::int32_t { mop = 0, cloth = 1, glass = 2, duster = 3, sponge = 4, broom = 5, brush = 6, none = 7 };

enum class ItemActionType : std::int32_t {
    rotate = 0,
    move = 1,
    moveAndChangeSprite = 2,
    dispose = 3,
    clean = 4,
    changeSprite = 5,
    eraseSprite = 6,
    hide = 7,
    none = 8
};

const char* toString(ToolType t);
const char* toString(ItemActionType a);

struct Scale2 {
    float x = 45, y = 45;
};

// One row as a table writes it, in ItemData's field order: text as literals, so that a table's rows are
// constants copied in (rows of strings made in place cost the browser build a tenth of its code).
struct ItemRow {
    ItemActionType ACTION = ItemActionType::rotate;
    const char* START_POS_ANCHORS = "";
    Scale2 SCALE{45, 45};
    std::int32_t START_ROT = 0;
    float END_ROT = -999;
    ToolType TOOL = ToolType::none;
    float END_SCALE_FACTOR = 1;
    const char* END_POS_ANCHOR = "";
    const char* ITEM_HOLDER = "";
    bool DESTROY_WITH_I_H = false;
    const char* ITEMS_LIST = "";
    const char* END_POS_ANCHOR2 = "";
    const char* PREFAB2 = "";
};

// Field order matters: tables are written with designated initialisers in this order.
struct ItemData {
    ItemActionType ACTION = ItemActionType::rotate;
    std::string START_POS_ANCHORS;
    Scale2 SCALE{45, 45};
    std::int32_t START_ROT = 0;
    float END_ROT = -999;
    ToolType TOOL = ToolType::none;
    float END_SCALE_FACTOR = 1;
    std::string END_POS_ANCHOR;
    std::string ITEM_HOLDER;
    bool DESTROY_WITH_I_H = false;
    std::string ITEMS_LIST;
    std::string END_POS_ANCHOR2;
    std::string PREFAB2;
};

// Map from key to row that keeps insertion order (rows are built in table order).
class ItemTable {
public:
    using Row = std::pair<std::string, ItemData>;
    void add(const char* key, const ItemRow& row);
    const ItemData* find(const std::string& key) const;
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

private:
    std::vector<Row> rows_;
};

// "Cobweb*2" -> "Cobweb"; "Pillow_A" -> "Pillow_A".
std::string itemNameOfKey(const std::string& key);
// Every "_A" replaced by "_B".
std::string tidyName(const std::string& name);
// Splits at ';'. keepEmpty keeps empty parts (start anchors), otherwise they are dropped.
std::vector<std::string> splitList(const std::string& s, bool keepEmpty, char sep = ';');

}  // namespace tr
