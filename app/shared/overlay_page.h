#pragma once

#include <QWidget>

// A view laid over the whole window of its host, above everything else in it, following the
// window's size; it deletes itself when closed. The register's pages and sheets are these,
// so they stay inside the app's one window.
class OverlayPage : public QWidget {
    Q_OBJECT
public:
    explicit OverlayPage(QWidget* host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Called whenever the window's size changes; the page already covers the window.
    virtual void relayout() {}
};
