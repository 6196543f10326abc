#pragma once

// What the three remedial windows share: the store they write through, the rebuild when
// another window wrote the same file, and the report of a refused change.

#include "gev/remedial/recstore.h"

#include <QObject>

#include <functional>

class QWidget;

namespace remedial {

// Calls `rebuild` whenever another store wrote the file of `store` (a write of `store`
// itself, or one made while `busy` says so, is not another's).
void WatchRevisions(QObject* owner, RecStore& store, std::function<void()> rebuild);

// Runs a change of the store; on failure tells the user why and returns false. The store is
// then read again, so that what the window shows is the file.
bool RunChange(RecStore& store, const std::function<void()>& change);

} // namespace remedial
