/*
 * Checks the two scan beeps and the object that plays them. The first test reads the WAV bytes
 * directly, header fields and then samples, against numbers worked out from length, pitch and
 * loudness. The others put a recording player behind BarcodeFeedbackSounds to see the order of
 * calls, what dispose does, and that a throwing or absent player stays unnoticed by the caller.
 */
#include "shared/barcode_feedback_sounds.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <cmath>
#include <stdexcept>

namespace {

// Sample i of a 16-bit mono file: the samples follow 44 bytes of header and take 2 bytes each, so
// sample 10 starts at byte 64.
qint16 sample(const QByteArray& wav, int i) {
    return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i);
}
quint32 u32(const QByteArray& wav, int at) {
    return qFromLittleEndian<quint32>(wav.constData() + at);
}
quint16 u16(const QByteArray& wav, int at) {
    return qFromLittleEndian<quint16>(wav.constData() + at);
}

// Kept outside the player because the player is handed over and destroyed by its owner. A log must
// be declared before the sounds object that writes to it, so that it outlives it.
struct PlayerLog {
    QStringList calls;
    QByteArray lastBytes;
    bool destroyed = false;
};

// Each call is logged before the failing variant throws, so failed calls can be counted too.
class RecordingPlayer : public FeedbackAudioPlayer {
public:
    explicit RecordingPlayer(PlayerLog& log, bool failing = false) : log_(log), failing_(failing) {}
    ~RecordingPlayer() override { log_.destroyed = true; }
    void setVolume(double volume) override {
        log_.calls << QStringLiteral("volume %1").arg(volume);
        if (failing_) throw std::runtime_error("no device");
    }
    void stop() override {
        log_.calls << QStringLiteral("stop");
        if (failing_) throw std::runtime_error("no device");
    }
    void play(const QByteArray& bytes, const QString& mime) override {
        log_.calls << QStringLiteral("play ") + mime;
        log_.lastBytes = bytes;
        if (failing_) throw std::runtime_error("no device");
    }

private:
    PlayerLog& log_;
    bool failing_;
};

}  // namespace

TEST(BarcodeFeedbackSounds, BeepsAreMono16BitWavsOfTheirLength) {
    struct Case {
        const char* name;
        const QByteArray& wav;
        int samples;
        int size;
        double frequency;
        double amplitude;
    };
    // Sizes are header plus data: 44 + 2 * 3881 = 7806 and 44 + 2 * 10584 = 21212. At 44100
    // samples a second that is about 88 ms and exactly 240 ms.
    const Case cases[] = {
        {"success", BarcodeFeedbackSounds::successWav(), 3881, 7806, 988, 0.58},
        {"error", BarcodeFeedbackSounds::errorWav(), 10584, 21212, 185, 0.68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray& wav = c.wav;
        ASSERT_EQ(wav.size(), c.size);
        EXPECT_EQ(wav.left(4), "RIFF");
        // The RIFF length leaves out its own first 8 bytes: 7806 - 8 = 7798 = 36 + 2 * 3881.
        EXPECT_EQ(u32(wav, 4), quint32(36 + 2 * c.samples));
        EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32(wav, 16), 16u);
        EXPECT_EQ(u16(wav, 20), 1);  // PCM
        EXPECT_EQ(u16(wav, 22), 1);  // mono
        EXPECT_EQ(u32(wav, 24), 44100u);
        // Bytes per second: 44100 samples of 2 bytes.
        EXPECT_EQ(u32(wav, 28), 88200u);
        EXPECT_EQ(u16(wav, 32), 2);
        EXPECT_EQ(u16(wav, 34), 16);
        EXPECT_EQ(wav.mid(36, 4), "data");
        EXPECT_EQ(u32(wav, 40), quint32(2 * c.samples));

        // Soft edges: silent at both ends, full tone in the middle.
        EXPECT_EQ(sample(wav, 0), 0);
        EXPECT_EQ(sample(wav, c.samples - 1), 0);
        // In the middle the fades no longer act, so the sample must equal the plain sine, which
        // starts at phase 0 with sample 0.
        const int mid = c.samples / 2;
        const double expected =
            c.amplitude * 32767 * std::sin(2 * M_PI * c.frequency * mid / 44100);
        EXPECT_EQ(sample(wav, mid), qint16(std::lround(expected)));
        int peak = 0;
        for (int i = 0; i < c.samples; ++i) peak = std::max(peak, std::abs(int(sample(wav, i))));
        // The loudest sample must come within 1 % of the wanted level without passing it: for the
        // success beep between 18815 and 19005.
        EXPECT_LE(peak, std::lround(c.amplitude * 32767));
        EXPECT_GE(peak, std::lround(c.amplitude * 32767 * 0.99));
    }
    // Built once and shared.
    EXPECT_EQ(BarcodeFeedbackSounds::successWav().constData(),
              BarcodeFeedbackSounds::successWav().constData());
}

TEST(BarcodeFeedbackSounds, PlaysThroughItsPlayer) {
    PlayerLog log;
    BarcodeFeedbackSounds sounds(std::make_unique<RecordingPlayer>(log));
    QFuture<void> done = sounds.playSuccess();
    EXPECT_TRUE(done.isFinished());
    EXPECT_EQ(log.calls, QStringList({"volume 1", "stop", "play audio/wav"}));
    EXPECT_EQ(log.lastBytes, BarcodeFeedbackSounds::successWav());
    sounds.playError();
    EXPECT_EQ(log.lastBytes, BarcodeFeedbackSounds::errorWav());

    // Dispose destroys the player at once; playing or disposing again afterwards does nothing and
    // does not fail.
    sounds.dispose();
    EXPECT_TRUE(log.destroyed);
    log.calls.clear();
    sounds.playSuccess();
    sounds.dispose();
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST(BarcodeFeedbackSounds, PlayerErrorsNeverReachTheCaller) {
    PlayerLog log;
    BarcodeFeedbackSounds sounds(std::make_unique<RecordingPlayer>(log, true));
    QFuture<void> done;
    EXPECT_NO_THROW(done = sounds.playError());
    EXPECT_TRUE(done.isFinished());
    EXPECT_FALSE(done.isCanceled());
    // All three calls are made although the first already throws, so each one has to be guarded on
    // its own.
    EXPECT_EQ(log.calls.size(), 3);

    // With no player at all, playing still gives a future that finishes.
    BarcodeFeedbackSounds silent(nullptr);
    EXPECT_NO_THROW(silent.playSuccess().waitForFinished());
    EXPECT_NO_THROW(barcodeScanErrorHaptic());
}

TEST(BarcodeFeedbackSounds, SystemPlayerIsSilentWithoutAnOutput) {
    // Here there may be no audio output at all; either way nothing fails.
    BarcodeFeedbackSounds sounds;
    EXPECT_NO_THROW(sounds.playSuccess().waitForFinished());
    EXPECT_NO_THROW(sounds.playError().waitForFinished());
    EXPECT_NO_THROW(sounds.dispose());
    // Holds on machines with and without an output, since dispose has dropped any player there
    // was.
    EXPECT_FALSE(sounds.hasPlayer());
}
