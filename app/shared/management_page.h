#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct AppTheme;

// The frame of a pushed management page: an app bar with a back button that closes the page
// (the outermost widget below the window),
// a title (and an optional subtitle), trailing actions, a body, and an optional floating
// button at the bottom end of the page. Built once; its texts are set by the screen.
class ManagementPage : public QWidget {
    Q_OBJECT

public:
    explicit ManagementPage(const AppTheme& theme, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // A title too long for a narrow bar goes on to a second line instead of being cut.
    void setTitleWraps(bool wraps);
    // An empty subtitle hides it.
    void setSubtitle(const QString& subtitle);
    void setAppBarVisible(bool visible);
    // A small picture before the title (the page keeps it; hide it to leave the title alone).
    void setTitleIcon(QWidget* icon);
    void addTrailing(QWidget* widget);
    // Takes `body` as the page's content below the app bar.
    void setBody(QWidget* body);

    QToolButton* backButton() const { return back_; }
    QPushButton* floatingButton() const { return floating_; }
    // The floating button shows only when given a label (and an icon, optionally).
    void setFloatingVisible(bool visible);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeFloating();

    QWidget* bar_;
    QToolButton* back_;
    QLabel* title_;
    QLabel* subtitle_;
    QHBoxLayout* trailing_;
    QHBoxLayout* row_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    QPushButton* floating_;
    bool floatingVisible_ = false;
};

// A centred, wrapping text in the muted colour: the plain refusal and "no business" pages.
QLabel* makeCentredMessage(const AppTheme& theme, const QString& text, QWidget* parent,
                           const QString& objectName);
