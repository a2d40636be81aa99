// An item's identifier: what the item store keys its items by and what each
// row of the list holds. Where the window's operations take an identifier
// as a `long` (GetContent, DisplayItem, DisplayList), it becomes an ItemId
// once, as it comes in.
#ifndef VORLUND_MODEL_ITEMID_H
#define VORLUND_MODEL_ITEMID_H

#include <cstdint>

// Dense, from 0 up in the order the items were made; the starting folder
// is 0.
typedef std::int32_t ItemId;

#endif
