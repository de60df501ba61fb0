/*
 * Shows dialogs without modality and puts a DialogCover over the window below each one that has a
 * parent. A list shared by the covers records the open dialogs, so a press on one of them rejects
 * the newest visible dialog, whichever window was pressed. When its dialog hides or closes, a
 * cover drops it from the list, gives the focus back and deletes itself.
 */
#include "shared/outside_tap_dismiss.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace {

// The dialogs shown this way and still open, oldest first.
std::vector<QPointer<QDialog>>& openDialogs() {
    static std::vector<QPointer<QDialog>> dialogs;
    return dialogs;
}

void forget(QDialog* dialog) {
    auto& dialogs = openDialogs();
    // Entries whose dialog has been destroyed are cleared out on the same pass.
    std::erase_if(dialogs,
                  [dialog](const QPointer<QDialog>& d) { return d.isNull() || d == dialog; });
}

// With A open and B opened from it, the first press outside rejects B and the next one A, even if
// both land on A's cover.
QDialog* topmostOpenDialog() {
    auto& dialogs = openDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        if (*it && (*it)->isVisible()) return *it;
    }
    return nullptr;
}

class DialogCover : public QWidget {
public:
    DialogCover(QWidget* window, QDialog* dialog)
        : QWidget(window), dialog_(dialog), previousFocus_(window->focusWidget()) {
        setObjectName(QStringLiteral("dialogOutsideCover"));
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(window->rect());
        // Watching the window lets the cover follow its size and rise above children added later;
        // watching the dialog tells it when to go.
        window->installEventFilter(this);
        dialog->installEventFilter(this);
        show();
        raise();
        // Keys meant for the window below (a barcode reader typing while the dialog is up)
        // land here and go nowhere.
        setFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        } else if (watched == dialog_ &&
                   (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
            remove();
        } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded) {
            raise();
        }
        return false;
    }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (QDialog* top = topmostOpenDialog()) top->reject();
    }
    // An ignored mouse event would pass on to the parent widget, which is the window being
    // shielded.
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            if (QDialog* top = topmostOpenDialog()) top->reject();
        }
        event->accept();
    }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }

private:
    void remove() {
        // Closing a dialog can deliver both Close and Hide, so the second call must do nothing.
        if (removed_) return;
        removed_ = true;
        forget(dialog_);
        hide();
        // The window's keys go back where they went before the dialog.
        if (previousFocus_ && previousFocus_->isVisible()) previousFocus_->setFocus();
        deleteLater();
    }

    QPointer<QDialog> dialog_;
    QPointer<QWidget> previousFocus_;
    bool removed_ = false;
};

}  // namespace

void showDismissibleDialog(QDialog* dialog) {
    // For a dialog opened from another dialog this is that dialog, not the main window. Without a
    // parent there is nothing to cover, and the dialog is simply shown.
    QWidget* below = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    // Must come before show(), as a change of modality has no effect on a visible window. The call
    // returns at once, so the outcome arrives through the dialog's signals.
    dialog->setWindowModality(Qt::NonModal);
    if (below != nullptr) {
        openDialogs().push_back(dialog);
        // Created before the dialog is shown, while the window's focus widget is still the one to
        // return to.
        auto* cover = new DialogCover(below, dialog);
        // Gone with the dialog, whichever goes first.
        QObject::connect(dialog, &QObject::destroyed, cover, [cover] {
            cover->hide();
            cover->deleteLater();
        });
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
