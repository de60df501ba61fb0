#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

// Keeps the keys typed into `holder` (a page that stands in for a field until the field is
// shown, such as a loading page) and hands them to the field with the focus, in the order
// they came, so a scan or a word typed meanwhile is not lost.
class HeldKeys : public QObject {
public:
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    // Holds every key typed into `holder`; with `when`, only while it answers true (the rest
    // reach the holder as usual).
    explicit HeldKeys(QWidget* holder, std::function<bool()> when = {});

    // Gives `field` the focus and the keys held so far, if the holder had the focus.
    void handTo(QWidget* field);
    bool holdsAny() const { return !keys_.empty(); }
    // The keys held so far, which are held here no more.
    std::vector<Key> take();
    // Keys held elsewhere, as if typed here after those held so far.
    void add(std::vector<Key> keys);
    void drop() { keys_.clear(); }

    // Types `keys` into `field`, which keeps or takes no focus by it.
    static void send(QWidget* field, const std::vector<Key>& keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* holder_;
    std::function<bool()> when_;
    std::vector<Key> keys_;
};
