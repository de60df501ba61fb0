/*
 * Scans a snapshot reply in one forward pass and later reads chosen stretches of it again, so that
 * memory holds a buffer, the head values and the businesses rows rather than the whole reply.
 * scanSnapshot drives nlohmann's SAX parser: ByteReader feeds it bytes through ByteIterator and
 * counts them, and ScanHandler receives the events. The handler knows its place from the depth and
 * the last key, and turns the reader's count into spans of table rows. Both classes can end the
 * parse early, and their flags tell scanSnapshot why. readSnapshotSpan then takes one span and
 * parses its rows.
 */
#include "core/sync/snapshot_stream.h"

#include <iterator>
#include <string>

#include "core/errors/app_exception.h"
#include "core/sync/sync_json_builder.h"
#include "core/sync/sync_json_reader.h"
#include "core/sync/sync_payload.h"

namespace {

// The device's bytes one by one for the parser, read a buffer at a time, counting how many
// the parser has taken: that count tells where a row begins and ends.
// It also measures each text and number as the parser meets it, and ends the input once one
// is longer than the largest value, before the parser has gathered it whole.
class ByteReader {
public:
    ByteReader(QIODevice& device, const SnapshotScanOptions& options)
        : device_(device), buffer_(kBuffer, Qt::Uninitialized), options_(options) {}

    // Refills the buffer when it is used up, so it must have returned false before current() or
    // advance() is called. A raised flag looks to the parser like the end of the input.
    bool atEnd() {
        if (tooLarge_ || cancelled_) return true;
        if (at_ < filled_) return false;
        fill();
        return at_ >= filled_;
    }
    char current() const { return buffer_[at_]; }
    void advance() {
        measure(buffer_[at_]);
        ++at_;
        ++consumed_;
    }
    // When the parser reports a bracket, this is the offset just past it, counted from where the
    // scan began.
    qint64 consumed() const { return consumed_; }
    bool tooLarge() const { return tooLarge_; }
    void setTooLarge() { tooLarge_ = true; }
    bool cancelled() const { return cancelled_; }

private:
    static constexpr qsizetype kBuffer = 1 << 20;

    // The run of the text or number under way, in bytes.
    void measure(char c) {
        if (inText_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inText_ = false;
                run_ = 0;
                return;
            }
        } else if (c == '"') {
            inText_ = true;
            run_ = 0;
            return;
        } else if (c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}' ||
                   c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            // A separator ends a number or literal, so the lengths of neighbouring values are not
            // added up.
            run_ = 0;
            return;
        }
        if (++run_ > options_.maxValueBytes) tooLarge_ = true;
    }

    void fill() {
        // Both are reset first, so that an early return leaves the buffer empty and atEnd()
        // reports the end. Cancellation is looked at here, once per buffer of up to 1 MiB, not per
        // byte.
        at_ = 0;
        filled_ = 0;
        if (ended_) return;
        if (options_.cancelled && options_.cancelled->load()) {
            cancelled_ = true;
            return;
        }
        const qint64 n = device_.read(buffer_.data(), buffer_.size());
        // A read error counts as the end too; a reply cut short by it then fails in the parser.
        if (n <= 0) {
            ended_ = true;
            return;
        }
        filled_ = qsizetype(n);
    }

    QIODevice& device_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    qsizetype filled_ = 0;
    qint64 consumed_ = 0;
    bool ended_ = false;
    const SnapshotScanOptions& options_;
    bool inText_ = false;
    bool escaped_ = false;
    qint64 run_ = 0;
    bool tooLarge_ = false;
    bool cancelled_ = false;
};

// An input iterator over a ByteReader; the one without a reader is the end.
struct ByteIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    ByteReader* reader = nullptr;

    char operator*() const { return reader->current(); }
    ByteIterator& operator++() {
        reader->advance();
        return *this;
    }
    ByteIterator operator++(int) {
        ByteIterator before = *this;
        reader->advance();
        return before;
    }
    bool atEnd() const { return !reader || reader->atEnd(); }
    // Two iterators are equal when both or neither are at the end, which is enough for the
    // parser's test against the one without a reader. Comparing may read from the device, through
    // atEnd().
    bool operator==(const ByteIterator& other) const { return atEnd() == other.atEnd(); }
    bool operator!=(const ByteIterator& other) const { return !(*this == other); }
};

const std::string kBusinesses = "businesses";

// Follows the reply's events: builds the head values and the businesses rows, and notes
// where every other row begins and ends without building it.
class ScanHandler {
public:
    using number_integer_t = SyncJson::number_integer_t;
    using number_unsigned_t = SyncJson::number_unsigned_t;
    using number_float_t = SyncJson::number_float_t;
    using string_t = SyncJson::string_t;
    using binary_t = SyncJson::binary_t;

    ScanHandler(SnapshotScan& out, const SnapshotScanOptions& options, ByteReader& reader)
        : out_(out), options_(options), reader_(reader) {}

    bool null() {
        return scalar([](auto& b) { return b.null(); });
    }
    bool boolean(bool value) {
        return scalar([value](auto& b) { return b.boolean(value); });
    }
    bool number_integer(number_integer_t value) {
        return scalar([value](auto& b) { return b.number_integer(value); });
    }
    bool number_unsigned(number_unsigned_t value) {
        return scalar([value](auto& b) { return b.number_unsigned(value); });
    }
    bool number_float(number_float_t value, const string_t& text) {
        return scalar([&](auto& b) { return b.number_float(value, text); });
    }
    bool string(string_t& value) {
        return scalar([&](auto& b) { return b.string(value); });
    }
    bool binary(binary_t& value) {
        return scalar([&](auto& b) { return b.binary(value); });
    }

    bool start_object(std::size_t size) { return open(true, size); }
    bool start_array(std::size_t size) { return open(false, size); }
    bool end_object() { return close(true); }
    bool end_array() { return close(false); }

    // Keys inside a value being built go to the builder. Otherwise two levels matter: names
    // directly in the reply and names directly in "tables". A key of a skipped row, at depth 4,
    // changes nothing.
    bool key(string_t& name) {
        if (capture_ != Capture::none) return withinBound() && builder_.key(name);
        if (depth_ == 1 && topIsObject_) {
            topKey_ = name;
        } else if (depth_ == 2 && inTables_) {
            tableKey_ = name;
        }
        return true;
    }

    // Returning false makes sax_parse return false instead of throwing; scanSnapshot finds the
    // reason from the flags.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    bool stopped() const { return stopped_; }

private:
    enum class Capture { none, ok, serverCursor, business, businessRow };

    // What a value about to start is, from where it stands.
    Capture captureAt() const {
        if (depth_ == 1 && topIsObject_) {
            if (topKey_ == "ok") return Capture::ok;
            if (topKey_ == "server_cursor") return Capture::serverCursor;
            if (topKey_ == "business") return Capture::business;
        }
        return Capture::none;
    }

    // A value being built may be no larger than a single value may be.
    bool withinBound() {
        // ByteReader bounds one text or number; this bounds a container made up of many small
        // ones. captureBegin_ lies just after the opening bracket.
        if (reader_.consumed() - captureBegin_ <= options_.maxValueBytes) return true;
        reader_.setTooLarge();
        return false;
    }

    template <class Event>
    bool scalar(Event event) {
        // Inside a container being built, the scalar is one more element and the capture goes on
        // while the builder has an open level. Elsewhere a scalar is kept where captureAt() names
        // it, and is complete at once.
        if (capture_ != Capture::none) {
            if (!withinBound()) return false;
            const bool ok = event(builder_);
            return ok && (builder_.depth() > 0 || finishCapture());
        }
        const Capture capture = captureAt();
        if (capture == Capture::none) return true;
        capture_ = capture;
        return event(builder_) && finishCapture();
    }

    bool open(bool isObject, std::size_t size) {
        // Tested before anything is built. depth_ counts captured and skipped containers alike, so
        // the limit holds for the whole reply.
        if (depth_ >= kSyncJsonMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        if (capture_ != Capture::none) {
            if (!withinBound()) return false;
            ++depth_;
            return isObject ? builder_.start_object(size) : builder_.start_array(size);
        }
        if (depth_ == 0) {
            topIsObject_ = isObject;
            out_.isObject = isObject;
        } else if (const Capture capture = captureAt(); capture != Capture::none) {
            capture_ = capture;
            // The depth around the container, taken before depth_ goes up: close() finishes the
            // capture once depth_ is back at this number.
            captureBase_ = depth_;
            captureBegin_ = reader_.consumed();
            ++depth_;
            return isObject ? builder_.start_object(size) : builder_.start_array(size);
        } else if (depth_ == 1 && topIsObject_ && topKey_ == "tables" && isObject) {
            inTables_ = true;
            out_.tablesIsObject = true;
        } else if (depth_ == 2 && inTables_ && !isObject) {
            inTable_ = true;
            // An array under a repeated table name starts a new span as well: a span running
            // across two arrays would contain the first one's closing bracket and could not be
            // parsed as one list.
            newArray_ = true;
            table_ = tableKey_;
        } else if (depth_ == 3 && inTable_ && isObject) {
            if (table_ == kBusinesses) {
                capture_ = Capture::businessRow;
                captureBase_ = depth_;
                captureBegin_ = reader_.consumed();
                ++depth_;
                return builder_.start_object(size);
            }
            inRow_ = true;
            // The opening brace is already counted, hence the minus one. In
            // {"ok":true,"tables":{"sales":[{"id":1}]}} the row's brace is byte 30, consumed() is
            // 31 and rowBegin_ becomes 30. At its closing brace consumed() is 38, so the span runs
            // from 30 up to but not including 38, eight bytes.
            rowBegin_ = reader_.consumed() - 1;
        }
        ++depth_;
        return true;
    }

    bool close(bool isObject) {
        // Lowered first, so that the tests below see the depth around the closing container, the
        // same number open() saw when it began.
        --depth_;
        if (capture_ != Capture::none) {
            const bool ok = isObject ? builder_.end_object() : builder_.end_array();
            if (!ok) return false;
            return depth_ > captureBase_ || finishCapture();
        }
        if (depth_ == 3 && inRow_ && isObject) {
            inRow_ = false;
            // A row is read again whole later: one larger than a value may be is refused.
            if (reader_.consumed() - rowBegin_ > options_.maxValueBytes) {
                reader_.setTooLarge();
                return false;
            }
            addRow(rowBegin_, reader_.consumed());
        } else if (depth_ == 2 && inTable_) {
            inTable_ = false;
            if (table_ == kBusinesses) businessesOver_ = true;
        } else if (depth_ == 1 && inTables_) {
            inTables_ = false;
            // Also reached when "tables" has no businesses array, so that a search for
            // stopAtBusiness can end without one.
            businessesOver_ = true;
        }
        return !stopNow();
    }

    bool finishCapture() {
        SyncJson value = builder_.take();
        const Capture capture = capture_;
        capture_ = Capture::none;
        switch (capture) {
            case Capture::ok:
                // Set whatever the value is: an "ok" that is false or not a boolean still lets the
                // scan stop.
                out_.okSeen = true;
                out_.ok = value.is_boolean() && value.get<bool>();
                break;
            case Capture::serverCursor:
                out_.serverCursor = std::move(value);
                break;
            case Capture::business:
                out_.business = std::move(value);
                break;
            case Capture::businessRow:
                if (options_.stopAtBusiness &&
                    syncJsonString(value, "id") == *options_.stopAtBusiness) {
                    targetFound_ = true;
                }
                out_.businesses.push_back(std::move(value));
                break;
            case Capture::none:
                break;
        }
        return !stopNow();
    }

    // Asked after each captured value and each container closed outside a capture, because "ok"
    // may come before or after "tables". When it is true the caller returns false, which breaks
    // off the parse; stopped_ tells that apart from malformed text. Without stopAtBusiness the
    // scan goes on to the end.
    bool stopNow() {
        if (!options_.stopAtBusiness || !out_.okSeen) return false;
        if (!targetFound_ && !businessesOver_) return false;
        stopped_ = true;
        return true;
    }

    // Extends the last span or opens a new one. The length runs from the span's first row to this
    // row's end, separators included. With the default of 500 rows, 1,201 small rows of one table
    // give spans of 500, 500 and 201. A row longer than bytesPerSpan stays alone, since adding the
    // next would only lengthen its span.
    void addRow(qint64 begin, qint64 end) {
        std::vector<SnapshotSpan>& spans = out_.spans;
        const QString table = QString::fromStdString(table_);
        const bool fits = !spans.empty() && !newArray_ && spans.back().table == table &&
                          spans.back().rows < options_.rowsPerSpan &&
                          end - spans.back().begin <= options_.bytesPerSpan;
        newArray_ = false;
        if (fits) {
            spans.back().end = end;
            ++spans.back().rows;
        } else {
            spans.push_back(SnapshotSpan{table, begin, end, 1});
        }
    }

    SnapshotScan& out_;
    const SnapshotScanOptions& options_;
    ByteReader& reader_;
    sync_json_detail::SyncJsonBuilder builder_;
    Capture capture_ = Capture::none;
    // The depth outside the value being built, and where it began.
    int captureBase_ = 0;
    qint64 captureBegin_ = 0;
    int depth_ = 0;
    bool topIsObject_ = false;
    std::string topKey_;
    bool inTables_ = false;
    std::string tableKey_;
    bool inTable_ = false;
    bool newArray_ = false;
    std::string table_;
    bool inRow_ = false;
    qint64 rowBegin_ = 0;
    bool businessesOver_ = false;
    bool targetFound_ = false;
    bool tooDeep_ = false;
    bool stopped_ = false;
};

}  // namespace

SnapshotScan scanSnapshot(QIODevice& device, const SnapshotScanOptions& options) {
    SnapshotScan out;
    ByteReader reader(device, options);
    ScanHandler handler(out, options, reader);
    bool read = false;
    try {
        read = SyncJson::sax_parse(ByteIterator{&reader}, ByteIterator{}, &handler);
    } catch (const SyncJson::exception&) {
        read = false;
    }
    // A limit or a cancellation reaches the parser as an early end, which by itself looks
    // malformed, so the flags are asked before that outcome is chosen. What was found up to then
    // stays in out.
    if (read) {
        out.outcome = SnapshotScan::Outcome::read;
    } else if (reader.tooLarge()) {
        out.outcome = SnapshotScan::Outcome::valueTooLarge;
    } else if (reader.cancelled()) {
        out.outcome = SnapshotScan::Outcome::cancelled;
    } else if (handler.tooDeep()) {
        out.outcome = SnapshotScan::Outcome::tooDeep;
    } else if (handler.stopped()) {
        out.outcome = SnapshotScan::Outcome::stopped;
    } else {
        out.outcome = SnapshotScan::Outcome::malformed;
    }
    return out;
}

std::vector<SyncJson> readSnapshotSpan(QIODevice& device, const SnapshotSpan& span) {
    // The offsets are used as absolute device positions, so they fit a scan that began at position
    // 0.
    const qint64 size = span.end - span.begin;
    if (size < 0 || !device.seek(span.begin)) {
        throw PlainException(QStringLiteral("The downloaded business could not be read again"));
    }
    QByteArray text;
    text.reserve(qsizetype(size) + 2);
    // The span holds rows and the commas between them but not the array's own brackets; adding a
    // pair makes it a complete JSON array.
    text += '[';
    text += device.read(size);
    text += ']';
    // QIODevice::read may return fewer bytes than asked for, so a short read is caught here,
    // before parsing.
    if (text.size() != size + 2) {
        throw PlainException(QStringLiteral("The downloaded business could not be read again"));
    }
    SyncJson rows = parseSyncJsonBytes(text);
    std::vector<SyncJson> out;
    if (!rows.is_array()) {
        throw PlainException(QStringLiteral("The downloaded business could not be read again"));
    }
    out.reserve(rows.size());
    for (SyncJson& row : rows) {
        if (row.is_object()) out.push_back(std::move(row));
    }
    return out;
}
