#pragma once

#include <QString>
#include <QStringList>

// A new random (version 4) UUID in its 36-character lower-case text form. Every row id,
// tombstone id, device row id and PIN salt comes from here, so rows made on different
// installations never collide.
QString generateUuid();

// The id of a row that stands for one event, the same on every installation that records
// that event: a name-based (version 5) UUID of the event's kind and the ids it concerns, in
// the same 36-character lower-case form. Two tills that record the same event (a refund of
// one sale line) write one row, so the server and every device hold one copy.
QString eventRowId(const QString& kind, const QStringList& parts);
