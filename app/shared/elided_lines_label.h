#pragma once

#include <QLabel>
#include <QString>

// A label that wraps its text to at most `maxLines` lines and ends the last one in an
// ellipsis when the text needs more, instead of growing past its room or being cut
// mid-line. It keeps the room of all its lines whatever the text, so cards in a row keep
// their rows level. The full text stays fullText(); text() is what is shown.
class ElidedLinesLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLinesLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // `text` broken into at most `maxLines` lines of `width` in `font`, the last ending in an
    // ellipsis when some of the text is left over.
    static QStringList fitLines(const QString& text, const QFont& font, qreal width, int maxLines);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    int maxLines_;
    QString full_;
};
