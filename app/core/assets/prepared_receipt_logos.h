#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

// A receipt's logo as one kind of print draws it (greyed for a thermal roll, fitted into a PDF
// template's square): small next to the file it comes from.
using ReceiptLogoPicture = std::optional<QImage>;

// Reads `file` into the picture of one kind of print. Runs on a worker thread: it may touch no
// widget and nothing of the caller's but what it holds itself.
using ReceiptLogoReader = std::function<ReceiptLogoPicture(const QString& file)>;

// Calls `then` on the main thread with the picture `read` makes of `file` for `purpose` (a
// name that tells one kind of print from another, such as the paper's logo width). A logo file
// can take seconds to decode, so it is read on a worker thread, never on the calling one, and
// the picture is kept for that version of the file (path, modification time and size): the
// next print of the same logo reads nothing and `then` runs before this returns, as it does
// when `file` is none (no logo: `then` gets none). Two prints that ask for a picture still
// being read share the one read. `then` runs even when the screen that asked is closed
// meanwhile, so that a print once started is still sent; a failed read reaches it as the
// future's exception and is not kept. Main thread only.
void withReceiptLogoPicture(const std::optional<QString>& file, const QString& purpose,
                            ReceiptLogoReader read,
                            std::function<void(QFuture<ReceiptLogoPicture>)> then);
