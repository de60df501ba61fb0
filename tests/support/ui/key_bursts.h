#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <optional>

// Keys as a keyboard or a reader sends them to a window: each goes to the widget that holds
// the window's focus when it comes, so a Tab changes where the next keys go. A burst sends
// its keys with no turn of the event loop between them, as a reader does.
namespace key_bursts {

inline int keyOf(QChar c) {
    if (c.isDigit()) return Qt::Key_0 + c.digitValue();
    if (c.isLetter() && c.toUpper().unicode() < 128)
        return Qt::Key_A + (c.toUpper().unicode() - 'A');
    if (c == QLatin1Char(' ')) return Qt::Key_Space;
    return c.unicode();
}

inline QString textOf(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return QStringLiteral("\t");
        case Qt::Key_Plus:
            return QStringLiteral("+");
        case Qt::Key_Minus:
            return QStringLiteral("-");
        default:
            return QString();
    }
}

inline void sendKey(QWidget* window, int key, const QString& text,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QPointer<QWidget> target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (!target) return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

inline void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendKey(window, key, textOf(key), modifiers);
}

// The characters of `text`, then `end` (Enter, Tab, ...) when given.
inline void burst(QWidget* window, const QString& text, std::optional<int> end = std::nullopt) {
    for (const QChar c : text) sendKey(window, keyOf(c), QString(c));
    if (end) press(window, *end);
}

// Whether `field` took the focus by itself once `ready` holds. When it did not, it is given the
// focus all the same, so the rest of a test looks at its own keys.
[[nodiscard]] inline bool focusedByItself(QWidget* field, const std::function<bool()>& ready) {
    const bool byItself =
        QTest::qWaitFor([&] { return ready() && QApplication::focusWidget() == field; }, 10000);
    if (!byItself) {
        field->setFocus();
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 10000);
    }
    return byItself;
}

}  // namespace key_bursts
