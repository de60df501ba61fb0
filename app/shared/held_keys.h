#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QWidget;

// Keeps the keys typed into `holder` (a page that stands in for a field until the field is
// shown, such as a loading page) and hands them to the field with the focus, in the order
// they came, so a scan or a word typed meanwhile is not lost.
class HeldKeys : public QObject {
public:
    explicit HeldKeys(QWidget* holder);

    // Gives `field` the focus and the keys held so far, if the holder had the focus.
    void handTo(QWidget* field);
    bool holdsAny() const { return !keys_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    QWidget* holder_;
    std::vector<Key> keys_;
};
