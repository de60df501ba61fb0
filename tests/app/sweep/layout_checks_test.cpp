// Each check of the sweep fails on a widget broken on purpose, and lets the sound one be.
#include "layout_checks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <memory>

#include "shared/app_icon.h"
#include "shared/layout_start_text.h"
#include "support/ui/cut_texts.h"

namespace {

// Long enough to overflow the 60 to 80 pixel rooms the tests give it, so one string serves for the
// broken widgets and, given enough width, for the sound ones.
const QString kLong = QStringLiteral("Track stock quantity for this product");

// A bare 600 by 400 top-level widget that owns what is placed in it. Nothing lays the placed
// widgets out, so they keep the exact rectangles a test gives them. Place first, then call show(),
// then run a check: the checks look at visible widgets only.
struct Window {
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    Window() { root->resize(600, 400); }
    // Hands the widget to the root, which deletes it along with itself, and returns the same
    // pointer with its own type so that a call can go on to name or fill it. setParent() hides a
    // widget, so one placed after show() stays hidden until it is shown by itself.
    template <class W>
    W* place(W* w, QRect at) {
        w->setParent(root.get());
        w->setGeometry(at);
        return w;
    }
    void show() {
        root->show();
        // Lets the events queued by showing run, so that layouts have placed their items before a
        // check measures them.
        QCoreApplication::processEvents();
    }
};

// Keeps the order of the findings and any duplicates, so comparing the result with a list also
// pins the order in which a check reports.
QStringList paths(const std::vector<LayoutFinding>& found) {
    QStringList out;
    for (const LayoutFinding& f : found) out << f.widget;
    return out;
}

TEST(SweepChecks, ATextWiderOrTallerThanItsRoomIsCutOffUnlessElidedOnPurpose) {
    Window w;
    // Measured in the root's font rather than fixed, so the sound label fits whatever font the
    // machine has. The extra 20 pixels leave slack around the text.
    const int wide = QFontMetrics(w.root->font()).horizontalAdvance(kLong) + 20;
    w.place(new QLabel(kLong), {0, 0, wide, 30})->setObjectName("fits");
    w.place(new QLabel(kLong), {0, 40, 60, 30})->setObjectName("narrow");
    // Wide enough but only 5 pixels high, so it is the height alone that has to be caught.
    w.place(new QLabel(kLong), {0, 80, wide, 5})->setObjectName("flat");
    // Wrapping makes width harmless here: the doubled text breaks into several lines at 120
    // pixels, and a height of 20 can't hold them.
    auto* wrapped = w.place(new QLabel(kLong + " " + kLong), {0, 100, 120, 20});
    wrapped->setWordWrap(true);
    wrapped->setObjectName("wrappedTooLow");
    auto* elided = w.place(new ElidedLabel(), {0, 130, 60, 30});
    elided->setText(kLong);
    elided->setObjectName("elided");
    w.place(new QPushButton(kLong), {0, 170, 70, 32})->setObjectName("narrowButton");
    w.place(new QPushButton(QStringLiteral("OK")), {100, 170, 90, 32})->setObjectName("button");
    auto* field = w.place(new QLineEdit(), {0, 210, 80, 30});
    field->setPlaceholderText(kLong);
    field->setObjectName("narrowHint");
    // Carries the same overlong hint as the field before it, but a field with text in it doesn't
    // draw its hint, so it must not be reported.
    auto* filled = w.place(new QLineEdit(), {100, 210, 80, 30});
    filled->setPlaceholderText(kLong);
    filled->setText(QStringLiteral("tea"));
    filled->setObjectName("filled");
    auto* narrowChoice = w.place(new QComboBox(), {0, 250, 80, 30});
    narrowChoice->addItem(kLong);
    narrowChoice->setObjectName("narrowChoice");
    // The 60 pixels beyond the label's width make room for the frame and the drop-down arrow,
    // which take space from the text.
    auto* choice = w.place(new QComboBox(), {100, 250, wide + 60, 30});
    choice->addItem(kLong);
    choice->setObjectName("choice");
    w.place(new QPlainTextEdit(), {0, 290, 200, 18})->setObjectName("lowNote");
    w.place(new QPlainTextEdit(), {250, 290, 200, 90})->setObjectName("note");
    w.show();

    const QStringList found = paths(cutOffTexts(w.root.get()));
    // The root has no object name, so each path starts with the bare class "QWidget". The findings
    // come in the order the widgets were placed.
    EXPECT_EQ(
        found,
        (QStringList{"QWidget/QLabel#narrow", "QWidget/QLabel#flat", "QWidget/QLabel#wrappedTooLow",
                     "QWidget/QPushButton#narrowButton", "QWidget/QLineEdit#narrowHint",
                     "QWidget/QComboBox#narrowChoice", "QWidget/QPlainTextEdit#lowNote"}))
        << found.join('\n').toStdString();
}

// The screens' own tests measure with the shared helper; it reads the same mark as the sweep,
// so a label that elides on purpose is left alone by both.
TEST(SweepChecks, TheScreensOwnHelperLeavesWhatElidesOnPurposeAlone) {
    Window w;
    auto* elided = w.place(new ElidedLabel(), {0, 0, 60, 30});
    elided->setText(kLong);
    elided->setObjectName("elided");
    w.place(new QLabel(kLong), {0, 40, 60, 30})->setObjectName("narrow");
    w.show();

    const QStringList found = cutTexts(w.root.get());
    // Has to stop the test on failure, since the next line reads the first entry.
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("narrow "))) << found[0].toStdString();
}

TEST(SweepChecks, AChildReachingPastItsParentIsOutsideUnlessAScrollAreaMovesIt) {
    Window w;
    auto* box = w.place(new QWidget(), {0, 0, 200, 100});
    box->setObjectName("box");
    auto* inside = new QWidget(box);
    inside->setObjectName("inside");
    inside->setGeometry(10, 10, 100, 50);
    // Spans x from 150 to 250 in a box 200 wide, so it sticks out by 50, while "inside" ends at
    // 110.
    auto* past = new QWidget(box);
    past->setObjectName("past");
    past->setGeometry(150, 10, 100, 50);
    // Both scroll bars keep their default policy of appearing when needed, so the 400 by 600
    // content can be reached in both directions and is no fault.
    auto* scroll = w.place(new QScrollArea(), {250, 0, 200, 100});
    auto* content = new QWidget();
    content->setObjectName("content");
    content->setMinimumSize(400, 600);
    scroll->setWidget(content);
    auto* column = w.place(new QScrollArea(), {0, 150, 200, 100});
    column->setObjectName("column");
    // With the sideways bar off and the upright one still available, this area scrolls down only.
    // Its 400 pixel wide content can't be brought into the 200 pixels across, so it counts as
    // outside.
    column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* wide = new QWidget();
    wide->setObjectName("wide");
    wide->setMinimumSize(400, 600);
    column->setWidget(wide);
    // A chip row: no bar either way, scrolled across by the wheel.
    auto* chips = w.place(new QScrollArea(), {0, 260, 200, 40});
    chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* row = new QWidget();
    row->setMinimumSize(400, 40);
    chips->setWidget(row);
    w.show();

    const QStringList found = paths(childrenOutsideParents(w.root.get()));
    EXPECT_EQ(found, (QStringList{"QWidget/QWidget#box/QWidget#past",
                                  "QWidget/QScrollArea#column/QWidget#qt_scrollarea_viewport/"
                                  "QWidget#wide"}))
        << found.join('\n').toStdString();
}

TEST(SweepChecks, InRightToLeftTheFirstItemOfARowSitsOnTheRight) {
    Window w;
    w.root->setLayoutDirection(Qt::RightToLeft);
    // Builds a holder with two labels in a row and returns both holder and layout, so that a case
    // can change the direction of either one. The holder takes its direction from the root unless
    // it is given its own.
    const auto row = [&](const char* name, QRect at) {
        auto* holder = w.place(new QWidget(), at);
        holder->setObjectName(name);
        auto* layout = new QHBoxLayout(holder);
        layout->addWidget(new QLabel(QStringLiteral("first")));
        layout->addWidget(new QLabel(QStringLiteral("second")));
        return std::pair{holder, layout};
    };
    row("mirrored", {0, 0, 300, 40});
    // Turned around by hand, so that Qt's own mirroring turns it back.
    row("turnedBack", {0, 50, 300, 40}).second->setDirection(QBoxLayout::RightToLeft);
    // A row of digits, kept left to right on purpose.
    row("digits", {0, 100, 300, 40}).first->setLayoutDirection(Qt::LeftToRight);
    w.show();

    const std::vector<LayoutFinding> found = startSideNotRight(w.root.get());
    ASSERT_EQ(found.size(), 1u) << paths(found).join('\n').toStdString();
    EXPECT_EQ(found[0].widget, QStringLiteral("QWidget/QWidget#turnedBack"));
    // The same tree turned left to right reports nothing, although the turned row still has its
    // own reversed direction: the rule holds for right-to-left layouts only.
    w.root->setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(startSideNotRight(w.root.get()).empty());
}

TEST(SweepChecks, APaintedCardKeepsItsPartsInsideItsTextsWholeAndItsStartOnTheRight) {
    const QRectF card(0, 0, 300, 100);
    // No needed width is given, so it stays 0 and the part is tested for its place but not for its
    // content.
    const PaintedPart image{"image", QRectF(10, 10, 80, 80)};
    // Has 190 pixels for content that needs 150, and ends at x 290 inside the 300 wide card.
    const PaintedPart name{"name", QRectF(100, 10, 190, 30), 150};
    EXPECT_TRUE(paintedCardFaults("card", card, {image, name}, false).empty());

    // Runs from x 250 to 330, which is 30 past the card's right edge.
    const PaintedPart past{"past", QRectF(250, 10, 80, 30)};
    // Lies inside the card, but its 40 pixels are fewer than the 90 its content needs.
    const PaintedPart narrow{"narrow", QRectF(100, 50, 40, 30), 90};
    QStringList found;
    for (const LayoutFinding& f :
         paintedCardFaults("card", card, {image, name, past, narrow}, false)) {
        found << checkName(f.check) + " " + f.widget;
    }
    EXPECT_EQ(found, (QStringList{"outside its parent card/past", "text cut off card/narrow"}));

    // Right to left the image, the first part, belongs on the right of the name.
    const std::vector<LayoutFinding> mirrored =
        paintedCardFaults("card", card, {image, name}, true);
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_EQ(mirrored[0].check, LayoutCheck::startSide);
    // The first layout mirrored in the 300 wide card: the image moves from 10–90 to 210–290 and
    // the name from 100–290 to 10–200.
    const PaintedPart imageRight{"image", QRectF(210, 10, 80, 80)};
    const PaintedPart nameLeft{"name", QRectF(10, 10, 190, 30), 150};
    EXPECT_TRUE(paintedCardFaults("card", card, {imageRight, nameLeft}, true).empty());
}

TEST(SweepChecks, AWidgetMovedGrownGoneOrNewAfterTheRoundTripIsAChange) {
    Window w;
    auto* still = w.place(new QWidget(), {0, 0, 100, 40});
    still->setObjectName("still");
    auto* moving = w.place(new QWidget(), {0, 50, 100, 40});
    moving->setObjectName("moving");
    auto* going = w.place(new QWidget(), {0, 100, 100, 40});
    going->setObjectName("going");
    w.show();
    // Holds rectangles by path, not widgets, so it keeps the old state while the tree changes
    // below.
    const GeometrySnapshot before = geometrySnapshot(w.root.get());
    EXPECT_TRUE(geometryChanges(before, geometrySnapshot(w.root.get())).empty());

    moving->setGeometry(0, 50, 140, 40);
    // A hidden widget drops out of the next snapshot, which is how it comes to be reported as
    // gone.
    going->hide();
    w.place(new QWidget(), {0, 150, 100, 40})->setObjectName("coming");
    // Placed after the window was shown, so it needs its own show() to count as visible.
    w.root->findChild<QWidget*>("coming")->show();
    const std::vector<LayoutFinding> found =
        geometryChanges(before, geometrySnapshot(w.root.get()));
    QStringList shown;
    for (const LayoutFinding& f : found) shown << f.widget + " " + f.detail;
    // What changed or went comes first, in the sorted order of the paths, and what is new follows.
    // That is why "coming" stands last although its path sorts first. "still" kept its rectangle
    // and is absent.
    EXPECT_EQ(shown, (QStringList{"QWidget/QWidget#going gone",
                                  "QWidget/QWidget#moving 0,50 100x40 became 0,50 140x40",
                                  "QWidget/QWidget#coming new"}))
        << shown.join('\n').toStdString();
}

TEST(SweepChecks, ALabelOrButtonThatShowsNothingIsEmpty) {
    Window w;
    w.place(new QLabel(), {0, 0, 100, 20})->setObjectName("emptyLabel");
    w.place(new QLabel(QStringLiteral("Subtotal")), {0, 30, 100, 20})->setObjectName("label");
    w.place(new QPushButton(), {0, 60, 100, 30})->setObjectName("blankButton");
    // An icon alone is enough to show something, so this button passes even without a tooltip.
    auto* icon = w.place(new QToolButton(), {0, 100, 30, 30});
    icon->setIcon(appIcon(AppIcon::close, Qt::black, 20));
    icon->setObjectName("unnamedIcon");
    auto* named = w.place(new QToolButton(), {40, 100, 30, 30});
    named->setIcon(appIcon(AppIcon::close, Qt::black, 20));
    named->setToolTip(QStringLiteral("Clear"));
    named->setObjectName("namedIcon");
    w.show();
    EXPECT_EQ(paths(emptyTexts(w.root.get())),
              (QStringList{"QWidget/QLabel#emptyLabel", "QWidget/QPushButton#blankButton"}));
}

TEST(SweepChecks, ABackArrowPointsToTheStartSideOfItsLayout) {
    // Draws the arrow once as a probe. If no pixel has any opacity, there is no shape whose
    // direction could be judged, and the test is skipped instead of failing.
    const QImage glyph = appIcon(AppIcon::arrowBack, Qt::black, 22).pixmap(22, 22).toImage();
    bool inked = false;
    for (int y = 0; y < glyph.height() && !inked; ++y) {
        for (int x = 0; x < glyph.width() && !inked; ++x) inked = qAlpha(glyph.pixel(x, y)) > 0;
    }
    if (!inked) GTEST_SKIP() << "the icons are not drawn in this program";
    // A new window for each direction, holding the same three buttons. All their names contain
    // "Back", so the check considers each of them and only the icon decides the outcome.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        Window w;
        w.root->setLayoutDirection(direction);
        auto* left = w.place(new QToolButton(), {0, 0, 30, 30});
        left->setIcon(appIcon(AppIcon::arrowBack, Qt::black, 22));
        left->setObjectName("pointsLeftBack");
        auto* right = w.place(new QToolButton(), {40, 0, 30, 30});
        right->setIcon(appIcon(AppIcon::arrowForward, Qt::black, 22));
        right->setObjectName("pointsRightBack");
        auto* other = w.place(new QToolButton(), {80, 0, 30, 30});
        // Not an arrow, so it is expected in neither direction's findings.
        other->setIcon(appIcon(AppIcon::close, Qt::black, 22));
        other->setObjectName("closeBack");
        w.show();
        EXPECT_EQ(
            paths(backArrowsNotMirrored(w.root.get())),
            QStringList{direction == Qt::RightToLeft ? "QWidget/QToolButton#pointsLeftBack"
                                                     : "QWidget/QToolButton#pointsRightBack"});
    }
}

TEST(SweepChecks, AControlPastTheWindowsEdgeIsOutsideUnlessAScrollAreaMovesIt) {
    Window w;
    // Wider than the 600 pixel window on purpose. The button at x 620 to 700 is well inside this
    // parent, so only a comparison with the window itself can find it. The holder is no control
    // and isn't reported.
    auto* holder = w.place(new QWidget(), {0, 0, 900, 100});
    auto* button = new QPushButton(QStringLiteral("OK"), holder);
    button->setGeometry(620, 10, 80, 30);
    button->setObjectName("pastTheEdge");
    auto* inside = new QPushButton(QStringLiteral("OK"), holder);
    inside->setGeometry(10, 10, 80, 30);
    inside->setObjectName("inside");
    auto* scroll = w.place(new QScrollArea(), {0, 200, 300, 100});
    auto* content = new QWidget();
    content->resize(300, 900);
    auto* scrolled = new QPushButton(QStringLiteral("OK"), content);
    // At y 800 in content that starts at 200 in the window, this button lies far below the
    // window's bottom edge at 400, but the scroll area between them can bring it into view.
    scrolled->setGeometry(10, 800, 80, 30);
    scroll->setWidget(content);
    w.show();
    EXPECT_EQ(paths(controlsOutsideWindow(w.root.get())),
              QStringList{"QWidget/QWidget/QPushButton#pastTheEdge"});
}

}  // namespace
