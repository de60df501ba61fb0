#pragma once

#include <QObject>
#include <vector>

#include "shared/held_keys.h"

class QWidget;

// Carries the keys typed while one page of a window gives way to another (the sign-in to the
// shell): from start() it holds the window's keys, after those it is given, and hands them
// all, in order, to the first widget that takes the focus, so a scan sent meanwhile is typed
// into the new page and not into the void between the two.
class KeyRelay : public QObject {
public:
    explicit KeyRelay(QWidget* host);

    // Takes the focus from `leaving`, the page that goes, when it has it or keys were held
    // for it; a mouse elsewhere in the window leaves the focus where it is.
    void start(std::vector<HeldKeys::Key> keys, QWidget* leaving);
    // Once the new page has had its first turn: what it focused has the keys by now; when it
    // focused nothing, the keys are dropped and the focus given up.
    void settle();
    bool isHolding() const;

private:
    void passTo(QWidget* field);

    QWidget* holder_;
    HeldKeys* held_;
};
