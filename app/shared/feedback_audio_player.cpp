/*
 * Plays short WAV sounds from memory on the audio output that was the default when the player was
 * made. play checks the header, stops the previous sound, and hands the sample data to a new sink
 * through a buffer. Sink, buffer and bytes form a chain in which each reads from the next, so they
 * are built from the bytes up and released from the sink down.
 */
#include "shared/feedback_audio_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>

namespace {

// The samples are taken to start right after these 44 bytes, so a file with further chunks before
// its data does not fit.
constexpr int kHeaderSize = 44;

// Plays the PCM data of a mono 16-bit WAV straight on the default output.
class SystemFeedbackAudioPlayer final : public FeedbackAudioPlayer {
public:
    explicit SystemFeedbackAudioPlayer(const QAudioDevice& device) : device_(device) {}
    ~SystemFeedbackAudioPlayer() override { stop(); }

    void setVolume(double volume) override {
        // Kept even without a sink, so a volume set in silence applies to the next sound.
        volume_ = qBound(0.0, volume, 1.0);
        if (sink_) sink_->setVolume(volume_);
    }

    void stop() override {
        if (sink_) sink_->stop();
        // The sink goes first because it reads from the buffer.
        sink_.reset();
        buffer_.reset();
    }

    void play(const QByteArray& bytes, const QString& mimeType) override {
        if (mimeType != QLatin1String("audio/wav") || bytes.size() < kHeaderSize) return;
        const char* h = bytes.constData();
        if (qstrncmp(h, "RIFF", 4) != 0 || qstrncmp(h + 8, "WAVE", 4) != 0) return;
        const quint16 channels = qFromLittleEndian<quint16>(h + 22);
        const quint32 rate = qFromLittleEndian<quint32>(h + 24);
        const quint16 bits = qFromLittleEndian<quint16>(h + 34);
        if (bits != 16 || channels == 0) return;

        QAudioFormat format;
        format.setSampleRate(int(rate));
        format.setChannelCount(channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device_.isFormatSupported(format)) return;

        // Must come before pcm_ is replaced, since the old buffer still points at it.
        stop();
        pcm_ = bytes.mid(kHeaderSize);
        buffer_ = std::make_unique<QBuffer>(&pcm_);
        buffer_->open(QIODevice::ReadOnly);
        sink_ = std::make_unique<QAudioSink>(device_, format);
        sink_->setVolume(volume_);
        sink_->start(buffer_.get());
    }

private:
    QAudioDevice device_;
    double volume_ = 1.0;
    QByteArray pcm_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace

std::unique_ptr<FeedbackAudioPlayer> createSystemFeedbackAudioPlayer() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return nullptr;
    return std::make_unique<SystemFeedbackAudioPlayer>(device);
}
