#pragma once

#include <QByteArray>
#include <QFuture>
#include <memory>

#include "shared/feedback_audio_player.h"

// The register's two scan beeps. The WAV data is synthesised once per process and shared by all
// instances. Without a player the beeps are silent; player errors never reach the caller.
class BarcodeFeedbackSounds {
public:
    // With the system's player when the machine has an audio output, else silent.
    BarcodeFeedbackSounds();
    // With the given player (may be null: silent).
    explicit BarcodeFeedbackSounds(std::unique_ptr<FeedbackAudioPlayer> player);
    ~BarcodeFeedbackSounds();

    BarcodeFeedbackSounds(const BarcodeFeedbackSounds&) = delete;
    BarcodeFeedbackSounds& operator=(const BarcodeFeedbackSounds&) = delete;

    // Each cuts off a beep still playing; the future is ready at once and never fails.
    QFuture<void> playSuccess();
    QFuture<void> playError();
    // Releases the player; afterwards nothing plays. Never fails.
    void dispose();

    bool hasPlayer() const { return bool(_player); }

    // 88 ms at 988 Hz, amplitude 0.58: 3,881 samples, 7,806 bytes.
    static const QByteArray& successWav();
    // 240 ms at 185 Hz, amplitude 0.68: 10,584 samples, 21,212 bytes.
    static const QByteArray& errorWav();

    static constexpr double kVolume = 1.0;

private:
    void _play(const QByteArray& wav);

    std::unique_ptr<FeedbackAudioPlayer> _player;
};

// The haptic pulse of a failed scan. A desktop has no haptic motor, so this does nothing.
void barcodeScanErrorHaptic();
