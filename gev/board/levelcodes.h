#pragma once

// Which level of a scale a typed text stands for. The codes of a scale are what the cells
// show ("6½", "7-", "BU"); the keyboard does not always have their characters, so the common
// ways of typing them are read too: "6,5", "6.5" and "6 1/2" for "6½", letters in either case.

#include <QString>
#include <QStringList>

namespace board {

// The index in `codes` of the level `typed` stands for, or -1. The trimmed text equal to a
// code takes that code; otherwise the text and the codes are compared in a loose form (case,
// decimal comma or point, "½" or " 1/2"), and the text is taken only when exactly one code
// matches it so.
int MatchLevelCode(const QString& typed, const QStringList& codes);

} // namespace board
