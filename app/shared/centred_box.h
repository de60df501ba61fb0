#pragma once

#include <QMargins>
#include <QWidget>

class QHBoxLayout;

// Holds its content at most `maxWidth` wide and centred: the room left over becomes equal
// margins at both sides, never less than the base margins.
class CentredBox : public QWidget {
public:
    CentredBox(int maxWidth, QWidget* parent = nullptr, QMargins base = {});

    QHBoxLayout* row() const { return row_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int width);

    int maxWidth_;
    QMargins base_;
    QHBoxLayout* row_;
};
