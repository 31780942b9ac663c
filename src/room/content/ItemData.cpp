/*
 * Gives tool and action values their names, stores a room's rows under unique keys, and takes
 * apart the short text codes those rows use. A row arrives as literals, is copied into strings by
 * add, and is then found by its whole key. The name and list helpers return new strings and leave
 * the table untouched.
 */
#include "room/content/ItemData.h"

namespace tr {

const char* toString(ToolType t) {
    switch (t) {
        case ToolType::mop: return "mop";
        case ToolType::cloth: return "cloth";
        case ToolType::glass: return "glass";
        case ToolType::duster: return "duster";
        case ToolType::sponge: return "sponge";
        case ToolType::broom: return "broom";
        case ToolType::brush: return "brush";
        case ToolType::none: return "none";
    }
    return "none";
}

const char* toString(ItemActionType a) {
    switch (a) {
        case ItemActionType::rotate: return "rotate";
        case ItemActionType::move: return "move";
        case ItemActionType::moveAndChangeSprite: return "moveAndChangeSprite";
        case ItemActionType::dispose: return "dispose";
        case ItemActionType::clean: return "clean";
        case ItemActionType::changeSprite: return "changeSprite";
        case ItemActionType::eraseSprite: return "eraseSprite";
        case ItemActionType::hide: return "hide";
        case ItemActionType::none: return "none";
    }
    return "none";
}

void ItemTable::add(const char* key, const ItemRow& r) {
    // Filled by position, so this order must match the fields of ItemData. Each literal becomes a
    // string here, so none of them may be null.
    ItemData row{r.ACTION,     r.START_POS_ANCHORS, r.SCALE,          r.START_ROT,   r.END_ROT,
                 r.TOOL,       r.END_SCALE_FACTOR,  r.END_POS_ANCHOR, r.ITEM_HOLDER, r.DESTROY_WITH_I_H,
                 r.ITEMS_LIST, r.END_POS_ANCHOR2,   r.PREFAB2};
    for (auto& have : rows_)
        if (have.first == key) {
            have.second = std::move(row);  // keys are unique: a repeated key replaces its row in place
            return;
        }
    rows_.emplace_back(key, std::move(row));
}

// Compares whole keys from the front. The result points into the vector, so adding a new key later
// can leave it dangling.
const ItemData* ItemTable::find(const std::string& key) const {
    for (auto& r : rows_)
        if (r.first == key) return &r.second;
    return nullptr;
}

std::string itemNameOfKey(const std::string& key) {
    const auto star = key.find('*');
    return star == std::string::npos ? key : key.substr(0, star);
}

std::string tidyName(const std::string& name) {
    std::string out = name;
    // The replacement keeps the length, so positions stay valid and the search resumes behind the
    // pair: Pillow_A matches at 6 and becomes Pillow_B.
    for (std::size_t p = out.find("_A"); p != std::string::npos; p = out.find("_A", p + 2)) out[p + 1] = 'B';
    return out;
}

std::vector<std::string> splitList(const std::string& s, bool keepEmpty, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto p = s.find(sep, start);
        std::string part = s.substr(start, p == std::string::npos ? std::string::npos : p - start);
        // An empty text still makes one empty part, so it gives a list of one with keepEmpty and
        // an empty list without. "A1;;A3" gives three parts or two.
        if (keepEmpty || !part.empty()) out.push_back(std::move(part));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

}  // namespace tr
