#pragma once

#include <QString>

// The digest stored for a staff PIN: SHA-256 of the UTF-8 text "<salt>:<pin>", written as
// 64 lower-case hexadecimal digits. Every device of a business verifies PINs with this
// exact form, so it must never change. The PIN is digested exactly as passed; callers
// trim where their input needs it.
QString hashPin(const QString& pin, const QString& salt);
