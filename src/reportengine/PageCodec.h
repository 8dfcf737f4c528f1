#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "reportengine/DisplayList.h"

// A page display list in the engine's scratch form, which only this build writes and reads: the
// items field by field (the kinds of all items, then their flags, ...; positions as steps from
// the item before), texts in Latin-1 where they fit. Laid out so, a page's runs of equal values
// sit together and compress to a small part of their size.
namespace PageCodec {

// Appends `page` to `out`.
void pack(const PageDisplayList& page, QByteArray& out);
// Reads a page packed by pack(); false when `data` holds no whole page.
bool unpack(QByteArrayView data, PageDisplayList& page);

} // namespace PageCodec
