#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>
#include <optional>
#include <vector>

// How a JPEG will be decoded, told from its markers before a pixel is: a progressive picture
// (and any whose first scan does not carry every colour component) makes the decoder keep the
// coefficients of the whole picture in memory until the last scan, whatever size it is read
// at, so its cost follows its full size, not the fraction a reduced read gives.

// The most bytes from the start of a file that are looked at for its frame and first scan.
// Metadata (camera notes, colour profiles, thumbnails) comes first and rarely takes more than
// a few hundred kilobytes.
inline constexpr qsizetype kJpegHeaderBytes = qsizetype(1) << 20;

struct JpegFrame {
    struct Component {
        int horizontal = 1;  // sampling factors, 1 to 4
        int vertical = 1;
    };
    QSize size;
    std::vector<Component> components;
    // Whether the decoder holds the coefficients of the whole picture while it reads it.
    bool holdsWholePicture = true;
};

// The frame of the JPEG that `head` starts with, found by walking its markers up to its first
// scan; none when `head` is no JPEG, its markers are broken, or its frame or first scan does not
// come within `head`. Reads no pixel; safe on any bytes.
std::optional<JpegFrame> readJpegFrame(QByteArrayView head);

// The bytes of coefficients a decoder keeps for the whole of `frame`; 0 when it decodes row by
// row.
qint64 heldCoefficientBytes(const JpegFrame& frame);

// The same for a JPEG of `size` whose frame could not be read: as if it held four components
// at full resolution, the most a decoder takes on.
qint64 heldCoefficientBytesAtMost(QSize size);
