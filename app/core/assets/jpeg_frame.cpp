#include "core/assets/jpeg_frame.h"

#include <algorithm>

namespace {

// Past this many segments before the first scan a file is not a picture a camera wrote.
constexpr int kMaxSegments = 512;
constexpr int kMaxComponents = 4;
constexpr qint64 kBytesPerBlock = 64 * 2;

bool isFrameMarker(quint8 marker) {
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Baseline, extended and arithmetic sequential frames; every other kind (progressive, lossless,
// hierarchical) is read scan by scan over the whole picture.
bool isSequentialFrame(quint8 marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC9; }

bool isStandalone(quint8 marker) {
    // TEM, SOI and the restart markers carry no length.
    return marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
}

qint64 ceilDiv(qint64 a, qint64 b) { return (a + b - 1) / b; }

}  // namespace

std::optional<JpegFrame> readJpegFrame(QByteArrayView head) {
    const qsizetype n = head.size();
    const auto at = [&](qsizetype i) { return quint8(head[i]); };
    if (n < 4 || at(0) != 0xFF || at(1) != 0xD8) return std::nullopt;
    std::optional<JpegFrame> frame;
    bool sequential = false;
    qsizetype pos = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        if (pos >= n || at(pos) != 0xFF) return std::nullopt;
        while (pos < n && at(pos) == 0xFF) ++pos;  // fill bytes
        if (pos >= n) return std::nullopt;
        const quint8 marker = at(pos++);
        if (marker == 0x00 || marker == 0xD9) return std::nullopt;  // stray byte, end of image
        if (isStandalone(marker)) continue;
        if (pos + 2 > n) return std::nullopt;
        const qsizetype length = (qsizetype(at(pos)) << 8) | at(pos + 1);
        if (length < 2) return std::nullopt;
        const qsizetype start = pos + 2;
        const qsizetype end = pos + length;
        if (isFrameMarker(marker)) {
            // A second frame is a hierarchical picture: not one a camera writes.
            if (frame || end > n || length < 8) return std::nullopt;
            const int height = (at(start + 1) << 8) | at(start + 2);
            const int width = (at(start + 3) << 8) | at(start + 4);
            const int count = at(start + 5);
            // A height of 0 is set later by a DNL marker, which the decoder does not take.
            if (width == 0 || height == 0 || count < 1 || count > kMaxComponents ||
                length < 8 + 3 * count)
                return std::nullopt;
            JpegFrame read;
            read.size = QSize(width, height);
            for (int c = 0; c < count; ++c) {
                const quint8 sampling = at(start + 6 + 3 * c + 1);
                const int h = sampling >> 4, v = sampling & 0x0F;
                if (h < 1 || h > 4 || v < 1 || v > 4) return std::nullopt;
                read.components.push_back({h, v});
            }
            sequential = isSequentialFrame(marker);
            frame = std::move(read);
        } else if (marker == 0xDA) {
            if (!frame || start >= n) return std::nullopt;
            const int scanComponents = at(start);
            // A sequential picture whose first scan leaves components out is read in several
            // passes over the whole picture, as a progressive one is.
            frame->holdsWholePicture =
                !sequential || scanComponents < int(frame->components.size());
            return frame;
        }
        pos = end;
    }
    return std::nullopt;
}

qint64 heldCoefficientBytes(const JpegFrame& frame) {
    if (!frame.holdsWholePicture || frame.components.empty()) return 0;
    int hMax = 1, vMax = 1;
    for (const JpegFrame::Component& c : frame.components) {
        hMax = std::max(hMax, c.horizontal);
        vMax = std::max(vMax, c.vertical);
    }
    qint64 blocks = 0;
    for (const JpegFrame::Component& c : frame.components) {
        // Each component's blocks, rounded up to whole units of its sampling, as the decoder
        // allocates them.
        const qint64 across =
            ceilDiv(ceilDiv(qint64(frame.size.width()) * c.horizontal, 8 * hMax), c.horizontal) *
            c.horizontal;
        const qint64 down =
            ceilDiv(ceilDiv(qint64(frame.size.height()) * c.vertical, 8 * vMax), c.vertical) *
            c.vertical;
        blocks += across * down;
    }
    return blocks * kBytesPerBlock;
}

qint64 heldCoefficientBytesAtMost(QSize size) {
    JpegFrame frame;
    frame.size = size;
    frame.components.assign(kMaxComponents, {1, 1});
    return heldCoefficientBytes(frame);
}
