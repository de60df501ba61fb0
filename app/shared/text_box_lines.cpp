#include "shared/text_box_lines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <cmath>

namespace {

class TextBoxLines : public QObject {
public:
    TextBoxLines(QPlainTextEdit* box, int lines) : QObject(box), box_(box), lines_(lines) {
        box->installEventFilter(this);
        fitSoon();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Polish:
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::Show:
            case QEvent::Resize:
                if (watched == box_) fitSoon();
                break;
            default:
                break;
        }
        return false;
    }

private:
    // After the box has laid out its viewport for the event at hand.
    void fitSoon() {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                fit();
            },
            Qt::QueuedConnection);
    }

    void fit() {
        // What the box draws around its text: the difference of its height and its viewport's.
        const int chrome = box_->height() - box_->viewport()->height();
        // The box shows a scroll bar unless its viewport, less the document margin and a
        // pixel, holds the lines and the first line's top margin: three margins in all.
        const double margin = box_->document()->documentMargin();
        const int text =
            QFontMetrics(box_->font()).lineSpacing() * lines_ + int(std::ceil(margin * 3)) + 1;
        const int wanted = std::max(0, chrome) + text;
        if (box_->minimumHeight() != wanted || box_->maximumHeight() != wanted) {
            box_->setFixedHeight(wanted);
        }
    }

    QPlainTextEdit* box_;
    int lines_;
    bool pending_ = false;
};

}  // namespace

void fitTextBoxToLines(QPlainTextEdit* box, int lines) { new TextBoxLines(box, lines); }
