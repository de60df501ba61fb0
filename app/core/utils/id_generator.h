#pragma once

#include <QString>

// A new random (version 4) UUID in its 36-character lower-case text form. Every row id,
// tombstone id, device row id and PIN salt comes from here, so rows made on different
// installations never collide.
QString generateUuid();
