/*
 * Measures a live widget tree for layout faults and returns each one as a LayoutFinding: the check
 * that failed, the widget's path and a text with the measured numbers. The checks that take a root
 * start from visibleWidgets and hand suitable widgets to small helpers, which return nullopt when
 * all fits or the detail text when it does not. Hidden widgets are skipped and geometry is read as
 * it stands, so the tree must be shown and laid out first. geometrySnapshot and geometryChanges
 * are a pair: take one snapshot before and one after, from the same root, because the widget paths
 * are the keys. paintedCardFaults works on rectangles given by its caller instead of on widgets.
 */
#include "layout_checks.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPicture>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtMath>
#include <algorithm>
#include <limits>

#include "shared/app_icon.h"
#include "shared/elided_on_purpose.h"

namespace {

// A pixel of rounding between a size hint and what the layout gave.
constexpr int kSlack = 1;

// The class name comes from the meta object, so a subclass without Q_OBJECT goes by the name of
// its nearest base that has one. A label named title gives "QLabel#title", an unnamed one just
// "QLabel".
QString nameOf(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += QLatin1Char('#') + w->objectName();
    return name;
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

LayoutFinding finding(LayoutCheck check, const QWidget* w, const QWidget* root, QString detail) {
    return {check, widgetPath(w, root), std::move(detail)};
}

// The viewport of a scroll area moves its one child about; that child may be any size.
bool isScrolledByParent(const QWidget* w) {
    // The content's parent is the viewport and the viewport's parent is the scroll area. Comparing
    // with viewport() keeps out widgets that sit elsewhere in the area, such as those beside its
    // scroll bars.
    const QWidget* parent = w->parentWidget();
    if (parent == nullptr) return false;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    return area != nullptr && area->viewport() == parent;
}

// Gives the text as it is drawn. A doubled ampersand stands for a real one, so it is parked as
// \x01 before the single ones go: "Save && &Exit" becomes "Save & Exit". Removing the single ones
// first would lose the real one too.
QString withoutMnemonic(QString text) {
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// Lines are measured one by one because horizontalAdvance takes its text as a single run and would
// add the widths of all the lines together.
int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// How high the letters of `text` reach, over `lines` lines.
int inkHeight(const QFontMetrics& metrics, const QString& text, int lines) {
    // Several lines count as full line steps plus one font height: 3 lines at a spacing of 17 and
    // a height of 16 need 2 * 17 + 16 = 50 px. A single line counts only the box around its drawn
    // letters, so "aces" needs less than "Ágy".
    if (lines > 1) return metrics.lineSpacing() * (lines - 1) + metrics.height();
    return metrics.tightBoundingRect(text).height();
}

// Tells how a label's text fails to fit, or nullopt. Wrapping labels are tested for height and
// then for their longest word, the others for width and then for height, and the first failure is
// the one returned.
std::optional<QString> labelCut(const QLabel* label) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return std::nullopt;
    // QLabel's own measure of its text, whatever a subclass makes of its size hint.
    const QSize wanted = label->QLabel::sizeHint();
    // With word wrap the width hint says little, since the text takes whatever width it gets; what
    // can run out is the height at the present width.
    if (label->wordWrap()) {
        const int height = label->heightForWidth(label->width());
        if (height > label->height() + kSlack) {
            return QStringLiteral("wraps to %1 px high in %2").arg(height).arg(label->height());
        }
        // A word longer than the line is not broken: it runs past the edge.
        QString longest;
        // The longest word is picked by its count of characters, not by its width in pixels, and
        // only that one is measured.
        for (const QString& word :
             label->text().split(QRegularExpression(QStringLiteral("\\s+")))) {
            if (word.size() > longest.size()) longest = word;
        }
        const int room = label->contentsRect().width() - 2 * label->margin();
        // The split above works on the raw string, where tags would pass for words, so rich text
        // gets the height test only. Text set to PlainText is shown literally and goes on even if
        // it looks like markup.
        if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
            return std::nullopt;
        }
        const int word = label->fontMetrics().horizontalAdvance(longest);
        if (word > room + kSlack) {
            return QStringLiteral("word \"%1\" needs %2 px of %3").arg(longest).arg(word).arg(room);
        }
        return std::nullopt;
    }
    // QLabel's hint includes its margins and frame, so it is compared with the full width and not
    // with the contents rect.
    if (wanted.width() > label->width() + kSlack) {
        return QStringLiteral("needs %1 px wide, has %2").arg(wanted.width()).arg(label->width());
    }
    // The ink of the lines alone: a label may sit in a row lower than its margins ask, and
    // the line's leading above and below the letters may go.
    const int lines = int(label->text().count(QLatin1Char('\n'))) + 1;
    const int textHeight = inkHeight(label->fontMetrics(), label->text(), lines);
    if (textHeight > label->contentsRect().height() + kSlack) {
        return QStringLiteral("needs %1 px high, has %2")
            .arg(textHeight)
            .arg(label->contentsRect().height());
    }
    return std::nullopt;
}

// Tells how a button's text fails to fit, or nullopt. Push buttons, check boxes and radio buttons
// are measured against the contents rect their style gives; tool buttons and other classes are
// judged by their own size hint and return inside their branch.
std::optional<QString> buttonCut(QAbstractButton* button) {
    const QString text = withoutMnemonic(button->text());
    if (text.isEmpty()) return std::nullopt;
    const QFontMetrics metrics = button->fontMetrics();
    const int needed = widestLine(metrics, text);
    QRect room;
    int icon = 0;
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        // The option is filled from the button's present state and size, so the style answers with
        // the room inside this very button, less its frame and padding.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        // The icon shares the contents rect with the text, so its width and 4 px more are taken as
        // needed: a 16 px icon and an 80 px text ask for 100 px.
        if (!push->icon().isNull()) icon = push->iconSize().width() + 4;
    } else if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The contents element of either kind leaves out the indicator, so only the room beside
        // the box or circle counts.
        const auto element = qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxContents
                                                              : QStyle::SE_RadioButtonContents;
        room = button->style()->subElementRect(element, &option, button);
        if (!button->icon().isNull()) icon = button->iconSize().width() + 4;
    } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
        // In this style the text is not drawn, so it cannot be cut off, even though text() is set.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return std::nullopt;
        const int wanted = tool->sizeHint().width();
        if (wanted > tool->width() + kSlack) {
            return QStringLiteral("needs %1 px wide, has %2").arg(wanted).arg(tool->width());
        }
        return std::nullopt;
    } else {
        // A button that draws itself: its own size hint says what its text needs.
        const QSize wanted = button->sizeHint();
        if (wanted.width() > button->width() + kSlack) {
            return QStringLiteral("needs %1 px wide, has %2")
                .arg(wanted.width())
                .arg(button->width());
        }
        return std::nullopt;
    }
    if (needed + icon > room.width() + kSlack) {
        return QStringLiteral("text needs %1 px, has %2").arg(needed + icon).arg(room.width());
    }
    // Reached only by the kinds that have a style rect in room. The count of line breaks plus one
    // gives the lines, so a one-line text is held to its ink height alone.
    const int ink = inkHeight(metrics, text, int(text.count(QLatin1Char('\n'))) + 1);
    if (ink > room.height() + kSlack) {
        return QStringLiteral("text needs %1 px high, has %2").arg(ink).arg(room.height());
    }
    return std::nullopt;
}

// Tells whether the placeholder of an empty line edit fits. A field with text is passed over,
// because the placeholder is not shown then and long input scrolls with the cursor.
std::optional<QString> hintCut(const QLineEdit* field) {
    if (!field->text().isEmpty() || field->placeholderText().isEmpty()) return std::nullopt;
    // What the field draws its text in: its frame and padding less its text margins.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    // The frame width has to be set by hand, since initFrom fills in only what is common to all
    // widgets; without it the style would reckon with no frame.
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    QRect room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    room = room.marginsRemoved(field->textMargins());
    // Qt keeps two pixels each side beside the text.
    const int available = room.width() - 4;
    // Visible child widgets, such as the buttons of actions or a clear button, lie over the field
    // and take room from the hint. With 196 px available and one 24 px child, 172 are left: a hint
    // of 173 px passes by the slack, one of 174 is reported.
    int actions = 0;
    for (const QObject* child : field->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (w != nullptr && w->isVisible()) actions += w->width();
    }
    const int needed = field->fontMetrics().horizontalAdvance(field->placeholderText());
    if (needed > available - actions + kSlack) {
        return QStringLiteral("hint needs %1 px, has %2").arg(needed).arg(available - actions);
    }
    return std::nullopt;
}

// Only the current choice is measured, not the other entries of the list. An editable box shows
// its text in a line edit of its own, which visibleWidgets hands out as a separate widget.
std::optional<QString> choiceCut(const QComboBox* box) {
    if (box->isEditable() || box->currentText().isEmpty()) return std::nullopt;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.currentText = box->currentText();
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    // The edit field is the part the style leaves for the text once the frame and the drop-down
    // arrow are taken off. The icon is drawn inside it, so its width is added to what is needed
    // below.
    const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, box);
    int needed = box->fontMetrics().horizontalAdvance(box->currentText());
    if (!option.currentIcon.isNull()) needed += box->iconSize().width() + 4;
    if (needed > room.width() + kSlack) {
        return QStringLiteral("choice needs %1 px, has %2").arg(needed).arg(room.width());
    }
    return std::nullopt;
}

// A text box that scrolls while it holds a line or two is too low for what it shows.
std::optional<QString> textBoxCut(const QAbstractScrollArea* box, const QString& text) {
    // Two line breaks or more mean at least three lines, which may well scroll. A scroll bar
    // maximum of 0 means that everything fits already.
    if (text.count(QLatin1Char('\n')) > 1 || box->verticalScrollBar()->maximum() <= 0) {
        return std::nullopt;
    }
    const QTextDocument* document = nullptr;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box)) document = plain->document();
    if (const auto* rich = qobject_cast<const QTextEdit*>(box)) document = rich->document();
    // The text may have few line breaks and still be long: where the document's layout counts
    // wrapped lines, a single paragraph that fills more than two of them is let off here.
    if (document != nullptr && document->lineCount() > 2) return std::nullopt;
    return QStringLiteral("scrolls its %1 line(s) in a view %2 px high")
        .arg(std::max(1, int(text.count(QLatin1Char('\n'))) + 1))
        .arg(box->viewport()->height());
}

// True when the widget or an ancestor up to and including the root was given left-to-right
// explicitly. WA_SetLayoutDirection is set by setLayoutDirection, so a direction merely inherited
// does not count.
bool keepsLeftToRightOnPurpose(const QWidget* w, const QWidget* root) {
    for (const QWidget* at = w; at != nullptr; at = at->parentWidget()) {
        if (at->testAttribute(Qt::WA_SetLayoutDirection) &&
            at->layoutDirection() == Qt::LeftToRight) {
            return true;
        }
        if (at == root) break;
    }
    return false;
}

// An item's rectangle and the name it goes by in messages. Two of them can be compared only when
// their rectangles share one coordinate system.
struct Placed {
    QRect rect;
    QString name;
};

// The items of a layout that show, in the layout's order, with their place in the parent.
std::vector<Placed> shownItems(QLayout* layout) {
    std::vector<Placed> out;
    // A nested layout counts as one item, and only if it has an area and something in it shows,
    // which the recursion finds out. Spacers are neither widget nor layout and drop out, so
    // neighbours in the result may have had a spacer between them.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            if (w->isVisible() && !w->isWindow()) out.push_back({w->geometry(), nameOf(w)});
        } else if (QLayout* inner = item->layout()) {
            if (!inner->geometry().isEmpty() && !shownItems(inner).empty()) {
                out.push_back(
                    {inner->geometry(), QStringLiteral("layout ") + nameOf(inner->parentWidget())});
            }
        }
    }
    return out;
}

// True when the vertical extents overlap by more than an edge line. QRect's bottom is its last
// pixel row, so an item covering rows 0 to 19 does not share a row with one that starts at 19, but
// does with one that starts at 18.
bool shareARow(const QRect& a, const QRect& b) {
    return a.top() < b.bottom() && b.top() < a.bottom();
}

// Of two items on one row, the earlier one must start further right than the later.
std::optional<QString> earlierNotRight(const Placed& first, const Placed& second) {
    // Centres are compared, so items of different widths that overlap still have a clear order.
    // Centres at 50 and 100 are a fault, while at 100 and 100, or 99 and 100, they pass. The
    // message gives the left edges, not the centres.
    if (first.rect.center().x() + kSlack >= second.rect.center().x()) return std::nullopt;
    return QStringLiteral("first %1 at x %2 left of %3 at x %4")
        .arg(first.name)
        .arg(first.rect.x())
        .arg(second.name)
        .arg(second.rect.x());
}

// Returns the first pair found in the wrong order in this one layout, without going into nested
// ones; startSideNotRight calls it for each of those.
std::optional<QString> layoutStartSide(QLayout* layout) {
    // The pages of a stacked layout lie in the same place, so they have no order from side to
    // side.
    if (qobject_cast<QStackedLayout*>(layout)) return std::nullopt;
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            if (label == nullptr || field == nullptr || label->widget() == nullptr ||
                !label->widget()->isVisible() || field->geometry().isEmpty()) {
                continue;
            }
            // A form may wrap a long row and put the field below its label; such a pair has no
            // side to check.
            if (!shareARow(label->geometry(), field->geometry())) continue;
            const Placed a{label->geometry(), nameOf(label->widget())};
            const Placed b{field->geometry(), QStringLiteral("its field")};
            if (auto wrong = earlierNotRight(a, b)) return wrong;
        }
        return std::nullopt;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        // Each row from its lowest column to the next one shown.
        QMap<int, QMap<int, Placed>> rows;
        for (int i = 0; i < grid->count(); ++i) {
            QLayoutItem* item = grid->itemAt(i);
            QWidget* w = item->widget();
            if (w == nullptr || !w->isVisible()) continue;
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            rows[row][column] = {w->geometry(), nameOf(w)};
        }
        for (const auto& columns : rows) {
            if (columns.size() < 2) continue;
            if (auto wrong = earlierNotRight(columns.first(), *std::next(columns.begin()))) {
                return wrong;
            }
        }
        return std::nullopt;
    }
    const std::vector<Placed> items = shownItems(layout);
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        // Items above one another, as in a vertical box, have no side order, so the search goes on
        // to the next pair. The first neighbours that do share a row decide for the whole layout,
        // and later pairs are not looked at.
        if (!shareARow(items[i].rect, items[i + 1].rect)) continue;
        // Two items with the same rectangle are laid over each other, so neither comes first.
        if (items[i].rect == items[i + 1].rect) continue;
        return earlierNotRight(items[i], items[i + 1]);
    }
    return std::nullopt;
}

// The items of a list view are drawn by the view and are not in any layout, so they are checked
// through the model: the rectangles of the first two rows under the root index stand for the whole
// list.
std::optional<QString> listStartSide(QListView* view) {
    if (view->model() == nullptr || view->model()->rowCount(view->rootIndex()) < 2) {
        return std::nullopt;
    }
    // Only lists that can put items side by side go on: icon mode, wrapping, or a left-to-right
    // flow. In a plain top-down list the items have no side order.
    if (view->viewMode() != QListView::IconMode && !view->isWrapping() &&
        view->flow() != QListView::LeftToRight) {
        return std::nullopt;
    }
    const QModelIndex a = view->model()->index(0, view->modelColumn(), view->rootIndex());
    const QModelIndex b = view->model()->index(1, view->modelColumn(), view->rootIndex());
    const QRect first = view->visualRect(a), second = view->visualRect(b);
    // An item that is hidden or not laid out has an empty rectangle, and when the view is one item
    // wide the second lies below the first; neither case says anything about the side.
    if (first.isEmpty() || second.isEmpty() || !shareARow(first, second)) return std::nullopt;
    return earlierNotRight({first, QStringLiteral("item 0")}, {second, QStringLiteral("item 1")});
}

}  // namespace

// The switch has no default, so a compiler that warns of unhandled enumerators points here when a
// check is added. The empty string after it is reached only by a value outside the enumerators
// listed.
QString checkName(LayoutCheck check) {
    switch (check) {
        case LayoutCheck::textCutOff:
            return QStringLiteral("text cut off");
        case LayoutCheck::outsideParent:
            return QStringLiteral("outside its parent");
        case LayoutCheck::sameAfterResize:
            return QStringLiteral("changed after the round trip of widths");
        case LayoutCheck::startSide:
            return QStringLiteral("first item not on the right");
        case LayoutCheck::emptyText:
            return QStringLiteral("shows no text");
        case LayoutCheck::arrowNotMirrored:
            return QStringLiteral("back arrow not toward the start side");
        case LayoutCheck::outsideWindow:
            return QStringLiteral("outside its window");
    }
    return {};
}

// Builds the path from the widget up to the root, both included, such as
// "Page#main/QWidget/QLabel[2]". The index counts the earlier unnamed siblings of the same class,
// so the first has none and [2] is the third. It follows the parent's child list: adding or
// reordering siblings changes the path, and with it the snapshot keys and what a KnownFault entry
// matches.
QString widgetPath(const QWidget* widget, const QWidget* root) {
    QStringList parts;
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        QString part = nameOf(at);
        // Unnamed siblings of one class apart by their order.
        if (at->objectName().isEmpty() && at->parentWidget() != nullptr && at != root) {
            int index = 0;
            for (const QObject* sibling : at->parentWidget()->children()) {
                if (sibling == at) break;
                const auto* w = qobject_cast<const QWidget*>(sibling);
                if (w != nullptr && w->objectName().isEmpty() &&
                    w->metaObject() == at->metaObject()) {
                    ++index;
                }
            }
            if (index > 0) part += QStringLiteral("[%1]").arg(index);
        }
        parts.prepend(part);
        if (at == root) break;
    }
    return parts.join(QLatin1Char('/'));
}

// Lists the root and its shown descendants level by level, parents before children. Child windows
// such as dialogs are left out with all they hold, though the root itself may be a window. A
// hidden root gives an empty list.
std::vector<QWidget*> visibleWidgets(QWidget* root) {
    std::vector<QWidget*> out;
    if (!root->isVisible()) return out;
    out.push_back(root);
    // The vector grows while it is walked and serves as the queue. The index must stay an index:
    // push_back may move the storage, which would invalidate an iterator or a range-for.
    for (size_t i = 0; i < out.size(); ++i) {
        for (QObject* child : out[i]->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w != nullptr && !w->isWindow() && w->isVisible()) out.push_back(w);
        }
    }
    return out;
}

std::vector<LayoutFinding> cutOffTexts(QWidget* root) {
    std::vector<LayoutFinding> found;
    for (QWidget* w : visibleWidgets(root)) {
        // Widgets marked as shortening their text by design would be reported for doing their
        // work. One without width shows no text to measure.
        if (elidesOnPurpose(w) || w->width() <= 0) continue;
        std::optional<QString> cut;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            cut = labelCut(label);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            cut = buttonCut(button);
        } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
            cut = hintCut(field);
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            cut = choiceCut(box);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            cut = textBoxCut(plain, plain->toPlainText());
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            cut = textBoxCut(rich, rich->toPlainText());
        }
        if (cut) found.push_back(finding(LayoutCheck::textCutOff, w, root, *cut));
    }
    return found;
}

// A scroll area that scrolls one way and shows no bar for the other cuts its content off
// there. One that shows no bar either way is a row (or column) scrolled by the wheel or a
// drag, as chip rows are.
std::optional<QString> contentCutByScrollArea(const QWidget* content) {
    // The cast below is unchecked: callers must have made sure with isScrolledByParent that the
    // parent is the viewport of a scroll area.
    const QWidget* viewport = content->parentWidget();
    const auto* area = static_cast<const QAbstractScrollArea*>(viewport->parentWidget());
    const bool noBarAcross = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    const bool noBarDown = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    // Just one of the two bars must be switched off for a direction to count as cut. With only the
    // horizontal bar off and a viewport 300 px wide, content of 301 px passes and content of 302
    // px is reported.
    const bool across = noBarAcross && !noBarDown;
    const bool down = noBarDown && !noBarAcross;
    if (across && content->width() > viewport->width() + kSlack) {
        return QStringLiteral("%1 px wide in a viewport of %2 that does not scroll across")
            .arg(content->width())
            .arg(viewport->width());
    }
    if (down && content->height() > viewport->height() + kSlack) {
        return QStringLiteral("%1 px high in a viewport of %2 that does not scroll down")
            .arg(content->height())
            .arg(viewport->height());
    }
    return std::nullopt;
}

// Reports widgets that reach beyond their direct parent, which would clip them. The root is
// skipped because its geometry is relative to something outside the tree under test.
std::vector<LayoutFinding> childrenOutsideParents(QWidget* root) {
    std::vector<LayoutFinding> found;
    for (QWidget* w : visibleWidgets(root)) {
        if (w == root) continue;
        // This comes before the plain bounds test because scrolled content is normally larger than
        // its viewport and often lies at negative coordinates; it would be reported each time it
        // was scrolled.
        if (isScrolledByParent(w)) {
            if (auto cut = contentCutByScrollArea(w)) {
                found.push_back(finding(LayoutCheck::outsideParent, w, root, *cut));
            }
            continue;
        }
        const QWidget* parent = w->parentWidget();
        const QRect room = parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
        if (room.contains(w->geometry())) continue;
        found.push_back(
            finding(LayoutCheck::outsideParent, w, root,
                    QStringLiteral("at %1 in %2 %3")
                        .arg(rectText(w->geometry()), nameOf(parent), rectText(parent->rect()))));
    }
    return found;
}

// Only widgets that run right to left are checked, so in a left-to-right tree the result is empty.
// Each layout adds at most one finding, reported under the widget that owns it.
std::vector<LayoutFinding> startSideNotRight(QWidget* root) {
    std::vector<LayoutFinding> found;
    for (QWidget* w : visibleWidgets(root)) {
        if (!w->isRightToLeft() || keepsLeftToRightOnPurpose(w, root)) continue;
        if (QLayout* layout = w->layout()) {
            std::vector<QLayout*> layouts{layout};
            for (size_t i = 0; i < layouts.size(); ++i) {
                for (int k = 0; k < layouts[i]->count(); ++k) {
                    // Nested layouts belong to the same widget and are not found through
                    // visibleWidgets, so they are queued here. The loop goes by index because the
                    // vector grows under it.
                    if (QLayout* inner = layouts[i]->itemAt(k)->layout()) layouts.push_back(inner);
                }
                if (auto wrong = layoutStartSide(layouts[i])) {
                    found.push_back(finding(LayoutCheck::startSide, w, root, *wrong));
                }
            }
        }
        if (auto* list = qobject_cast<QListView*>(w)) {
            if (auto wrong = listStartSide(list)) {
                found.push_back(finding(LayoutCheck::startSide, w, root, *wrong));
            }
        }
    }
    return found;
}

// Applies the bounds, width and side checks to a card that is painted and has no child widgets.
// The card and its parts must be given in the same coordinates, and the first two parts in reading
// order, since the side check compares just those.
std::vector<LayoutFinding> paintedCardFaults(const QString& where, const QRectF& card,
                                             const std::vector<PaintedPart>& parts,
                                             bool rightToLeft) {
    std::vector<LayoutFinding> found;
    const auto text = [](const QRectF& r) { return rectText(r.toAlignedRect()); };
    const QRectF room = card.adjusted(-kSlack, -kSlack, kSlack, kSlack);
    for (const PaintedPart& part : parts) {
        const QString at = where + QLatin1Char('/') + part.name;
        // A part with a null rectangle takes up no place on the card, so there is nothing to
        // measure.
        if (part.rect.isNull()) continue;
        if (!room.contains(part.rect)) {
            found.push_back(
                {LayoutCheck::outsideParent, at,
                 QStringLiteral("at %1 in the card %2").arg(text(part.rect), text(card))});
        }
        if (part.needs > part.rect.width() + kSlack) {
            found.push_back({LayoutCheck::textCutOff, at,
                             QStringLiteral("needs %1 px wide, has %2")
                                 .arg(qCeil(part.needs))
                                 .arg(qFloor(part.rect.width()))});
        }
    }
    if (rightToLeft && parts.size() >= 2 && !parts[0].rect.isNull() && !parts[1].rect.isNull()) {
        if (auto wrong = earlierNotRight({parts[0].rect.toAlignedRect(), parts[0].name},
                                         {parts[1].rect.toAlignedRect(), parts[1].name})) {
            found.push_back({LayoutCheck::startSide, where, *wrong});
        }
    }
    return found;
}

// Maps each shown widget below the root to its rectangle within its parent. The root is left out,
// so moving or resizing it is not in itself a change.
GeometrySnapshot geometrySnapshot(QWidget* root) {
    GeometrySnapshot snapshot;
    for (QWidget* w : visibleWidgets(root)) {
        if (w == root) continue;
        QRect rect = w->geometry();
        // Where a scroll area shows its content depends on how far it was scrolled.
        if (isScrolledByParent(w)) rect.moveTopLeft(QPoint());
        snapshot.insert(widgetPath(w, root), rect);
    }
    return snapshot;
}

std::vector<LayoutFinding> geometryChanges(const GeometrySnapshot& before,
                                           const GeometrySnapshot& after) {
    std::vector<LayoutFinding> found;
    // Each of the four numbers may differ by the slack on its own. A widget moved from x 10 to 11
    // passes, one moved to 12 is reported.
    const auto near = [](const QRect& a, const QRect& b) {
        return std::abs(a.x() - b.x()) <= kSlack && std::abs(a.y() - b.y()) <= kSlack &&
               std::abs(a.width() - b.width()) <= kSlack &&
               std::abs(a.height() - b.height()) <= kSlack;
    };
    for (auto it = before.begin(); it != before.end(); ++it) {
        const auto now = after.find(it.key());
        if (now == after.end()) {
            found.push_back({LayoutCheck::sameAfterResize, it.key(), QStringLiteral("gone")});
        } else if (!near(*now, *it)) {
            found.push_back({LayoutCheck::sameAfterResize, it.key(),
                             QStringLiteral("%1 became %2").arg(rectText(*it), rectText(*now))});
        }
    }
    // The first pass goes through the old keys and cannot see widgets that have appeared since;
    // this one adds them. A widget whose path has changed therefore shows up twice, as gone and as
    // new.
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key())) {
            found.push_back({LayoutCheck::sameAfterResize, it.key(), QStringLiteral("new")});
        }
    }
    return found;
}

// Reports labels and buttons that take up room but show nothing. A label counts as filled if it
// has text, a pixmap, a movie or a picture, and a button also passes with an accessible name
// alone.
std::vector<LayoutFinding> emptyTexts(QWidget* root) {
    std::vector<LayoutFinding> found;
    for (QWidget* w : visibleWidgets(root)) {
        if (w->width() <= 0 || w->height() <= 0) continue;
        std::optional<QString> empty;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() && label->pixmap().isNull() && label->movie() == nullptr &&
                label->picture().isNull()) {
                empty = QStringLiteral("an empty label");
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Switches, the icons of fields and buttons drawn by labels of their own say what
            // they are otherwise.
            const bool drawnByChildren = button->findChild<QWidget*>() != nullptr;
            if (!drawnByChildren && !qobject_cast<QCheckBox*>(button) &&
                !qobject_cast<QRadioButton*>(button) && button->text().isEmpty() &&
                button->icon().isNull() && button->accessibleName().isEmpty()) {
                empty = QStringLiteral("a button without text or icon");
            }
        }
        if (empty) found.push_back(finding(LayoutCheck::emptyText, w, root, *empty));
    }
    return found;
}

namespace {

// The alpha mask of an icon drawn at 24 px, for comparing glyphs whatever their colour.
QImage glyphMask(const QIcon& icon) {
    // An icon made at one size hands out its pixmap at that size: all come to 24 px.
    return icon.pixmap(QSize(24, 24), 1.0)
        .toImage()
        .scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Alpha8);
}

// Sums the differences of the two masks pixel by pixel, so 0 means the same shape. The masks must
// be in an 8-bit format, as glyphMask makes them, because each byte is read as one pixel. At 24x24
// the sum is at most 576 * 255 = 146880, well within an int.
int maskDistance(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return std::numeric_limits<int>::max();
    int distance = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) distance += std::abs(int(p[x]) - int(q[x]));
    }
    return distance;
}

}  // namespace

std::vector<LayoutFinding> backArrowsNotMirrored(QWidget* root) {
    std::vector<LayoutFinding> found;
    // The two reference masks are drawn on the first call and kept. They are made from pixmaps, so
    // the application object must exist by then.
    static const QImage left = glyphMask(appIcon(AppIcon::arrowBack, Qt::black, 24));
    static const QImage right = glyphMask(appIcon(AppIcon::arrowForward, Qt::black, 24));
    for (QWidget* w : visibleWidgets(root)) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        // Leaving out the first letter lets both "back" and "Back" match. Other names with these
        // letters match as well, and the glyph comparison below then sets aside icons that are not
        // arrows.
        if (button == nullptr || button->icon().isNull() ||
            !button->objectName().contains(QLatin1String("ack"))) {
            continue;
        }
        const QImage shown = glyphMask(button->icon());
        const int toLeft = maskDistance(shown, left), toRight = maskDistance(shown, right);
        // An arrow is far nearer one of the two than the other; any other glyph is not.
        if (std::min(toLeft, toRight) * 3 > std::max(toLeft, toRight)) continue;
        const bool pointsRight = toRight < toLeft;
        // Back leads toward the start side, which is the right in a right-to-left layout and the
        // left otherwise, so the arrow is wrong exactly when these two values differ.
        if (pointsRight != button->isRightToLeft()) {
            found.push_back(finding(
                LayoutCheck::arrowNotMirrored, w, root,
                pointsRight ? QStringLiteral("points right") : QStringLiteral("points left")));
        }
    }
    return found;
}

// Looks only at what the user operates: buttons, line edits, combo boxes and scroll areas. They
// are measured against the whole window, whereas childrenOutsideParents compares a widget with its
// direct parent.
std::vector<LayoutFinding> controlsOutsideWindow(QWidget* root) {
    std::vector<LayoutFinding> found;
    for (QWidget* w : visibleWidgets(root)) {
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractScrollArea*>(w)) {
            continue;
        }
        QWidget* window = w->window();
        bool scrolled = false;
        // The walk starts at the control itself and takes in each ancestor below the window, since
        // any of them may be scrolled content. Such a control may lie outside the window and still
        // be reached by scrolling.
        for (const QWidget* at = w; at != nullptr && at != window; at = at->parentWidget()) {
            scrolled = scrolled || isScrolledByParent(at);
        }
        if (scrolled) continue;
        // A widget's geometry is relative to its parent, so the corner is first mapped to the
        // window's coordinates, where window->rect() starts at 0,0.
        const QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
        const QRect room = window->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
        if (room.contains(placed)) continue;
        found.push_back(finding(LayoutCheck::outsideWindow, w, root,
                                QStringLiteral("at %1 in a window of %2")
                                    .arg(rectText(placed), rectText(window->rect()))));
    }
    return found;
}
