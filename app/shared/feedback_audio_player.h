#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// What the scan feedback needs of an audio player. Any method may throw; callers swallow it.
class FeedbackAudioPlayer {
public:
    virtual ~FeedbackAudioPlayer() = default;
    virtual void setVolume(double volume) = 0;  // 0..1
    virtual void stop() = 0;
    // Plays in-memory bytes of the given MIME type; what plays before is cut off.
    virtual void play(const QByteArray& bytes, const QString& mimeType) = 0;
};

// The system's audio player, or null when the machine has no audio output (the sounds then stay
// silent).
std::unique_ptr<FeedbackAudioPlayer> createSystemFeedbackAudioPlayer();
