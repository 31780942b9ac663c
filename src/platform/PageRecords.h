#pragma once
// The numbers the browser page (src/platform/web/tidyrooms.js) and the web back end share: the kinds of
// the events the page queues and the fields of an event record, and the fields of a draw list's header and
// of its item records, with the item's flag bits. The page spells every one of them, by the same name, in
// its $REC block; a test reads that block and fails when a name or a number differs from this table.

#include "platform/Backend.h"

namespace tr::page {

// One event the page queues (tr_web_poll): kEventFields floats.
inline constexpr int kEventKind = 0, kEventX = 1, kEventY = 2, kEventW = 3, kEventH = 4, kEventTouch = 5, kEventFinger = 6,
                     kEventContactMm = 7, kEventPrimary = 8, kEventFields = 9;

// The kinds of event the page queues, as PlatformEvent::Kind numbers them.
inline constexpr int kPointerDown = 0, kPointerMove = 1, kPointerUp = 2, kBack = 3, kResized = 7, kPointerCancel = 9;
static_assert(kPointerDown == static_cast<int>(PlatformEvent::Kind::PointerDown));
static_assert(kPointerMove == static_cast<int>(PlatformEvent::Kind::PointerMove));
static_assert(kPointerUp == static_cast<int>(PlatformEvent::Kind::PointerUp));
static_assert(kBack == static_cast<int>(PlatformEvent::Kind::Back));
static_assert(kResized == static_cast<int>(PlatformEvent::Kind::Resized));
static_assert(kPointerCancel == static_cast<int>(PlatformEvent::Kind::PointerCancel));

// A draw list (tr_web_draw): a header of kListFields floats, then one record of kItemFields per item.
inline constexpr int kListWidth = 0, kListHeight = 1, kViewX = 2, kViewY = 3, kViewW = 4, kViewH = 5, kClearR = 6, kClearG = 7,
                     kClearB = 8, kListFields = 9;
inline constexpr int kItemKind = 0, kItemName = 1, kItemX = 2, kItemY = 3, kItemW = 4, kItemH = 5, kItemTurn = 6, kItemFlags = 7,
                     kItemR = 8, kItemG = 9, kItemB = 10, kItemA = 11, kItemFill = 12, kItemFillMethod = 13, kItemClipX = 14,
                     kItemClipY = 15, kItemClipW = 16, kItemClipH = 17, kItemFontPx = 18, kItemAlign = 19, kItemFields = 20;

// What an item is and how a picture fills (DrawItem::Kind and FillMethod numbers).
inline constexpr int kImage = 0, kText = 1, kRect = 2;
static_assert(kImage == static_cast<int>(DrawItem::Kind::Image));
static_assert(kText == static_cast<int>(DrawItem::Kind::Text));
static_assert(kRect == static_cast<int>(DrawItem::Kind::Rect));
inline constexpr int kFillHorizontal = 0, kFillVertical = 1, kFillRadial = 2;
static_assert(kFillHorizontal == static_cast<int>(FillMethod::Horizontal));
static_assert(kFillVertical == static_cast<int>(FillMethod::Vertical));
static_assert(kFillRadial == static_cast<int>(FillMethod::Radial));

// The bits of an item's flags field.
inline constexpr int kFlipX = 1, kFlipY = 2, kKeepAspect = 4, kBold = 8, kClipped = 16;

// Every number above by the name the page gives it.
struct Named {
    const char* name;
    int value;
};
inline constexpr Named kNamed[] = {
    {"EVENT_KIND", kEventKind},
    {"EVENT_X", kEventX},
    {"EVENT_Y", kEventY},
    {"EVENT_W", kEventW},
    {"EVENT_H", kEventH},
    {"EVENT_TOUCH", kEventTouch},
    {"EVENT_FINGER", kEventFinger},
    {"EVENT_CONTACT_MM", kEventContactMm},
    {"EVENT_PRIMARY", kEventPrimary},
    {"EVENT_FIELDS", kEventFields},
    {"POINTER_DOWN", kPointerDown},
    {"POINTER_MOVE", kPointerMove},
    {"POINTER_UP", kPointerUp},
    {"BACK", kBack},
    {"RESIZED", kResized},
    {"POINTER_CANCEL", kPointerCancel},
    {"LIST_WIDTH", kListWidth},
    {"LIST_HEIGHT", kListHeight},
    {"VIEW_X", kViewX},
    {"VIEW_Y", kViewY},
    {"VIEW_W", kViewW},
    {"VIEW_H", kViewH},
    {"CLEAR_R", kClearR},
    {"CLEAR_G", kClearG},
    {"CLEAR_B", kClearB},
    {"LIST_FIELDS", kListFields},
    {"ITEM_KIND", kItemKind},
    {"ITEM_NAME", kItemName},
    {"ITEM_X", kItemX},
    {"ITEM_Y", kItemY},
    {"ITEM_W", kItemW},
    {"ITEM_H", kItemH},
    {"ITEM_TURN", kItemTurn},
    {"ITEM_FLAGS", kItemFlags},
    {"ITEM_R", kItemR},
    {"ITEM_G", kItemG},
    {"ITEM_B", kItemB},
    {"ITEM_A", kItemA},
    {"ITEM_FILL", kItemFill},
    {"ITEM_FILL_METHOD", kItemFillMethod},
    {"ITEM_CLIP_X", kItemClipX},
    {"ITEM_CLIP_Y", kItemClipY},
    {"ITEM_CLIP_W", kItemClipW},
    {"ITEM_CLIP_H", kItemClipH},
    {"ITEM_FONT_PX", kItemFontPx},
    {"ITEM_ALIGN", kItemAlign},
    {"ITEM_FIELDS", kItemFields},
    {"IMAGE", kImage},
    {"TEXT", kText},
    {"RECT", kRect},
    {"FILL_HORIZONTAL", kFillHorizontal},
    {"FILL_VERTICAL", kFillVertical},
    {"FILL_RADIAL", kFillRadial},
    {"FLIP_X", kFlipX},
    {"FLIP_Y", kFlipY},
    {"KEEP_ASPECT", kKeepAspect},
    {"BOLD", kBold},
    {"CLIPPED", kClipped},
};

}  // namespace tr::page
