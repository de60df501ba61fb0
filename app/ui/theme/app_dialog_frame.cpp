/*
 * Gives dialogs their frameless rounded look and dims the window behind them, through one event
 * filter on the application object. The filter decides once, at a widget's Create event, whether
 * it is an app dialog or a system one, and records that as a dynamic property on the widget. Later
 * Paint, Show and Hide events act on that mark alone. So the hook must be installed before a
 * dialog is constructed, and a SystemDialogScope must already be open when a system dialog is
 * constructed.
 */
#include "ui/theme/app_dialog_frame.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "core/services/system_dialog_scope.h"
#include "ui/theme/app_theme.h"

namespace {

// A dialog window gets one of these two marks in shape, not both, and the event handling below
// relies on that.
constexpr const char* kFramedProperty = "appFramedDialog";
constexpr const char* kSystemProperty = "appSystemDialog";
const QString kScrimName = QStringLiteral("appDialogScrim");

// Compares the whole window type, so popups, tool windows and plain windows do not count as
// dialogs.
bool isDialogWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

// Dims the window behind a dialog, and follows the window's size until the dialog hides.
class DialogScrim : public QWidget {
public:
    // The window is both the parent and the watched object, which is what eventFilter compares. A
    // child added to a window already on screen stays hidden until shown, hence show, then raise
    // to lie above its siblings.
    DialogScrim(QWidget* window, QWidget* dialog, QColor scrim)
        : QWidget(window), dialog_(dialog), scrim_(std::move(scrim)) {
        setObjectName(kScrimName);
        // The scrim only paints: clicks pass through it and it takes no focus.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        window->installEventFilter(this);
        setGeometry(window->rect());
        show();
        raise();
    }
    QWidget* dialog() const { return dialog_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        // The window still has to handle its own resize, so the event is passed on.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor scrim = scrim_;
        if (!scrim.isValid()) scrim = Qt::black;
        // Replaces the alpha the scheme's scrim came with (0.60 light, 0.80 dark), so the dimming
        // is equally strong in both themes.
        scrim.setAlphaF(0.32);
        p.fillRect(rect(), scrim);
    }

private:
    // Becomes null when the dialog is destroyed, so a new dialog at the same address is not taken
    // for the old one.
    QPointer<QWidget> dialog_;
    QColor scrim_;
};

// DialogScrim has no Q_OBJECT, so the search goes by object name and a dynamic_cast confirms the
// type. Direct children only: a dialog owned by this window can carry scrims of its own.
QList<DialogScrim*> scrimsOf(const QWidget* window) {
    QList<DialogScrim*> out;
    for (QWidget* child : window->findChildren<QWidget*>(kScrimName, Qt::FindDirectChildrenOnly)) {
        if (auto* scrim = dynamic_cast<DialogScrim*>(child)) out.append(scrim);
    }
    return out;
}

void paintDialogShape(QWidget* dialog, const AppTheme& theme) {
    QPainter p(dialog);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the one-pixel border fills whole pixels: at a width of 400 the line is
    // centred on 0.5 and 399.5 and covers 0 to 400.
    const QRectF box = QRectF(dialog->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, theme.dialog.radius, theme.dialog.radius);
    QColor border = theme.colorScheme.outlineVariant;
    if (!border.isValid()) border = theme.colorScheme.outline;
    p.setPen(QPen(border, 1));
    p.setBrush(theme.dialog.background);
    p.drawPath(shape);
}

class DialogFrameHook : public QObject {
public:
    DialogFrameHook(AppTheme theme, QObject* parent) : QObject(parent), theme_(std::move(theme)) {}
    // Painting reads the new theme from the next Paint event on; a scrim already showing keeps the
    // colour it was made with.
    void setTheme(AppTheme theme) { theme_ = std::move(theme); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Create:
                // Sent while the widget is being made, before its window exists: the last
                // moment its window flags can change without recreating it.
                if (watched->isWidgetType()) shape(static_cast<QWidget*>(watched));
                break;
            case QEvent::Paint:
                // Runs before the dialog's own paint handling, so the dialog's content is drawn
                // over the shape. Events for objects that are not widgets reach this filter too;
                // the cast then gives null, which isFramedAppDialog answers with false.
                if (isFramedAppDialog(qobject_cast<QWidget*>(watched)))
                    paintDialogShape(static_cast<QWidget*>(watched), theme_);
                break;
            case QEvent::Show:
                if (isFramedAppDialog(qobject_cast<QWidget*>(watched)))
                    dim(static_cast<QWidget*>(watched));
                if (isSystemDialog(qobject_cast<QWidget*>(watched)))
                    loosen(static_cast<QWidget*>(watched));
                break;
            case QEvent::Hide:
                if (isFramedAppDialog(qobject_cast<QWidget*>(watched)))
                    undim(static_cast<QWidget*>(watched));
                break;
            default:
                break;
        }
        return false;
    }

private:
    // Create is sent from QWidget's constructor, when the derived class does not exist yet, so the
    // choice rests on window flags and parents and not on a cast to a dialog class.
    static void shape(QWidget* w) {
        if (!w->isWindow() || !isDialogWindow(w)) return;
        // A dialog opened from within a system dialog inherits its mark, even when no scope is
        // open by then.
        bool insideSystemDialog = false;
        for (const QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget())
            insideSystemDialog = insideSystemDialog || up->property(kSystemProperty).toBool();
        if (insideSystemDialogScope() || insideSystemDialog) {
            w->setProperty(kSystemProperty, true);
            return;
        }
        // overrideWindowFlags only stores the flags, which is enough before the window exists; the
        // translucent background then leaves the corners outside the rounded shape see-through.
        w->overrideWindowFlags(w->windowFlags() | Qt::FramelessWindowHint);
        w->setAttribute(Qt::WA_TranslucentBackground);
        w->setProperty(kFramedProperty, true);
    }

    // The style sheet gives each push button an explicit minimum size, which lets a layout
    // squeeze it below its text. The system's dialogs rely on their buttons' size hints, so
    // there the button keeps no minimum of its own.
    static bool isSystemDialog(const QWidget* w) {
        return w != nullptr && w->isWindow() && w->property(kSystemProperty).toBool();
    }

    // The layout is activated first so that the size hint reflects the buttons' new minimums. The
    // dialog can only grow: 300x200 with a hint of 360x180 becomes 360x200.
    static void loosen(QWidget* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            button->setMinimumSize(0, 0);
        if (dialog->layout() != nullptr) dialog->layout()->activate();
        dialog->resize(dialog->size().expandedTo(dialog->sizeHint()));
    }

    // A dialog without a parent has no window to dim. Dialogs over the same window get a scrim
    // each, so closing one leaves the other's dimming in place.
    void dim(QWidget* dialog) const {
        QWidget* owner = dialog->parentWidget();
        if (owner == nullptr) return;
        QWidget* window = owner->window();
        for (DialogScrim* scrim : scrimsOf(window))
            if (scrim->dialog() == dialog) return;
        auto* scrim = new DialogScrim(window, dialog, theme_.colorScheme.scrim);
        // Removes the scrim if the dialog is destroyed while the scrim still exists; if the scrim
        // goes first, the connection goes with it.
        QObject::connect(dialog, &QObject::destroyed, scrim, &QObject::deleteLater);
    }

    static void undim(QWidget* dialog) {
        QWidget* owner = dialog->parentWidget();
        if (owner == nullptr) return;
        for (DialogScrim* scrim : scrimsOf(owner->window())) {
            if (scrim->dialog() == dialog) {
                // Hiding brightens the window at once; the deletion waits for the event loop
                // because this runs inside event delivery.
                scrim->hide();
                scrim->deleteLater();
            }
        }
    }

    AppTheme theme_;
};

}  // namespace

void installAppDialogFrame(const AppTheme& theme) {
    // The application object owns the hook. When the application is destroyed the pointer becomes
    // null, and a later application gets a new hook.
    static QPointer<DialogFrameHook> hook;
    if (hook) {
        hook->setTheme(theme);
        return;
    }
    // Without an application object nothing is installed and the theme is not kept, so the call
    // has to be made again once there is one.
    if (QCoreApplication::instance() == nullptr) return;
    hook = new DialogFrameHook(theme, QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(hook);
}

bool isFramedAppDialog(const QWidget* widget) {
    return widget != nullptr && widget->property(kFramedProperty).toBool();
}

QWidget* dialogScrimOf(const QWidget* window) {
    if (window == nullptr) return nullptr;
    for (DialogScrim* scrim : scrimsOf(window)) {
        // Skips a scrim that undim has hidden but the event loop has not deleted yet.
        if (scrim->isVisible()) return scrim;
    }
    return nullptr;
}
