/*
 * Synthesises two short tones as complete WAV files in memory and hands them to an audio player.
 * Each tone is built at its first use and kept in a static. Playing is best effort: without a
 * player nothing happens, and whatever the player throws is swallowed, so callers get a finished
 * future either way.
 */
#include "shared/barcode_feedback_sounds.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSampleRate = 44100;
constexpr int kHeaderSize = 44;

void putU32(char* at, quint32 v) { qToLittleEndian<quint32>(v, at); }
void putU16(char* at, quint16 v) { qToLittleEndian<quint16>(v, at); }

// A mono 16-bit PCM WAV holding one sine tone with raised-cosine fades at both ends.
QByteArray _buildWavMonoSine(int durationMs, double frequency, double amplitude) {
    const int n = int(std::lround(double(durationMs) * kSampleRate / 1000.0));
    QByteArray wav(kHeaderSize + 2 * n, '\0');
    char* b = wav.data();
    memcpy(b + 0, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 + 2n, so 7,798 for 3,881 samples.
    putU32(b + 4, quint32(36 + 2 * n));
    memcpy(b + 8, "WAVE", 4);
    memcpy(b + 12, "fmt ", 4);
    putU32(b + 16, 16);
    putU16(b + 20, 1);
    putU16(b + 22, 1);
    putU32(b + 24, kSampleRate);
    // Bytes per second: one channel of two-byte samples, so 88,200.
    putU32(b + 28, kSampleRate * 2);
    putU16(b + 32, 2);
    putU16(b + 34, 16);
    memcpy(b + 36, "data", 4);
    putU32(b + 40, quint32(2 * n));

    // Each fade takes 12% of the tone, 466 of 3,881 samples, and at least 8, which also keeps the
    // divisor below from being zero.
    const int m = std::max(8, int(std::lround(0.12 * n)));
    constexpr double pi = std::numbers::pi;
    for (int i = 0; i < n; ++i) {
        double gain = 1.0;
        if (i < m) {
            gain = (1.0 - std::cos(pi * i / m)) / 2.0;
        } else if (i > n - m - 1) {
            // Mirrors the fade-in: the last sample has n - i - 1 = 0 and so gain 0, which ends the
            // tone without a click.
            gain = (1.0 - std::cos(pi * (n - i - 1) / m)) / 2.0;
        }
        const double value =
            amplitude * 32767.0 * gain * std::sin(2.0 * pi * frequency * i / kSampleRate);
        const long sample = std::clamp(std::lround(value), -32768L, 32767L);
        qToLittleEndian<qint16>(qint16(sample), b + kHeaderSize + 2 * i);
    }
    return wav;
}

}  // namespace

const QByteArray& BarcodeFeedbackSounds::successWav() {
    static const QByteArray wav = _buildWavMonoSine(88, 988, 0.58);
    return wav;
}

const QByteArray& BarcodeFeedbackSounds::errorWav() {
    static const QByteArray wav = _buildWavMonoSine(240, 185, 0.68);
    return wav;
}

BarcodeFeedbackSounds::BarcodeFeedbackSounds() {
    try {
        // A failure here leaves the pointer null, which playing treats as silence.
        _player = createSystemFeedbackAudioPlayer();
    } catch (...) {
        _player.reset();
    }
}

BarcodeFeedbackSounds::BarcodeFeedbackSounds(std::unique_ptr<FeedbackAudioPlayer> player)
    : _player(std::move(player)) {}

BarcodeFeedbackSounds::~BarcodeFeedbackSounds() { dispose(); }

QFuture<void> BarcodeFeedbackSounds::playSuccess() {
    _play(successWav());
    return QtFuture::makeReadyFuture();
}

QFuture<void> BarcodeFeedbackSounds::playError() {
    _play(errorWav());
    return QtFuture::makeReadyFuture();
}

void BarcodeFeedbackSounds::_play(const QByteArray& wav) {
    if (!_player) return;
    // Scan feedback never interrupts a sale: every player error is dropped.
    try {
        // Each call has its own try, so a failed volume change or stop does not keep the beep from
        // playing.
        _player->setVolume(kVolume);
    } catch (...) {
    }
    try {
        _player->stop();
    } catch (...) {
    }
    try {
        _player->play(wav, QStringLiteral("audio/wav"));
    } catch (...) {
    }
}

void BarcodeFeedbackSounds::dispose() {
    // Players release their device in their destructor, which cannot throw.
    std::unique_ptr<FeedbackAudioPlayer> player = std::move(_player);
    // The member is empty before the player is destroyed, and a second call, such as the
    // destructor's after an explicit one, finds nothing to release.
    _player.reset();
    player.reset();
}

void barcodeScanErrorHaptic() {}
