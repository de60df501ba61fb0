/*
 * Fills a modal list from the caller's entries, paints each row by hand and reports one row index
 * back. The constructor packs an entry into a list item: title and subtitle joined by a newline as
 * the display text, icon and default mark under the two custom roles, and the enabled state in the
 * item flags. The delegate reads the same data back when it paints. A click on an enabled row
 * stores its index and accepts the dialog, and the finished signal then hands that index, or -1,
 * to the callback. Placement at the owner's bottom edge waits for the show event.
 */
#include "features/settings/presentation/printer_choice_sheet.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "ui/theme/app_theme.h"

namespace {

constexpr int kRowHeight = 60;
constexpr int kIconSize = 24;

// Paints one printer row: icon at the start, name over details, check mark at the end.
class PrinterRowDelegate : public QStyledItemDelegate {
public:
    PrinterRowDelegate(const AppColorScheme& colors, QObject* parent)
        : QStyledItemDelegate(parent), cs_(colors) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const AppColorScheme& cs = cs_;
        const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
        const bool rtl = option.direction == Qt::RightToLeft;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (enabled && option.state.testFlag(QStyle::State_MouseOver)) {
            p->setPen(Qt::NoPen);
            p->setBrush(withOpacity(cs.onSurface, 0.08));
            p->drawRoundedRect(QRectF(option.rect).adjusted(4, 2, -4, -2), 12, 12);
        }
        if (!enabled) p->setOpacity(0.38);
        const QRect row = option.rect.adjusted(16, 0, -16, 0);
        // Turns a distance from the reading start into a rectangle, mirrored for right-to-left.
        // For an option 400 wide the row spans x 16 to 383, so place(0, 24) starts at 16, or at
        // 383 - 24 + 1 = 360 when mirrored. The + 1 is there because QRect::right() is the last
        // pixel inside.
        const auto place = [&](int fromStart, int width) {
            return rtl ? QRect(row.right() - fromStart - width + 1, row.top(), width, row.height())
                       : QRect(row.left() + fromStart, row.top(), width, row.height());
        };
        const auto icon = static_cast<AppIcon>(index.data(PrinterChoiceSheet::kIconRole).toInt());
        const QRect iconBox = place(0, kIconSize);
        // In a row 60 high starting at 0, center().y() is 29, so the icon starts at 29 - 12 + 1 =
        // 18 and leaves 18 pixels above and below.
        paintAppIcon(*p,
                     QRectF(iconBox.left(), iconBox.center().y() - kIconSize / 2.0 + 1, kIconSize,
                            kIconSize),
                     icon, cs.onSurfaceVariant);
        const bool highlighted = index.data(PrinterChoiceSheet::kHighlightedRole).toBool();
        const int checkWidth = highlighted ? kIconSize + 8 : 0;
        const int textStart = kIconSize + 16;
        const QRect textBox = place(textStart, row.width() - textStart - checkWidth);
        const QStringList lines = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
        // AlignAbsolute stops Qt from swapping left and right again in a right-to-left layout, as
        // the side is already chosen here.
        const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        QFont title = option.font;
        title.setWeight(QFont::DemiBold);
        QFont detail = option.font;
        // A font sized in points reports a pixel size of -1, in which case the floor of 10
        // applies.
        detail.setPixelSize(std::max(10, option.font.pixelSize() - 2));
        const QFontMetrics tm(title), dm(detail);
        const bool twoLines = lines.size() > 1 && !lines[1].isEmpty();
        const int height = tm.height() + (twoLines ? dm.height() + 2 : 0);
        int y = textBox.center().y() - height / 2;
        p->setFont(title);
        p->setPen(cs.onSurface);
        p->drawText(QRect(textBox.left(), y, textBox.width(), tm.height()), side | Qt::AlignVCenter,
                    tm.elidedText(lines.value(0), Qt::ElideRight, textBox.width()));
        if (twoLines) {
            y += tm.height() + 2;
            p->setFont(detail);
            p->setPen(cs.onSurfaceVariant);
            p->drawText(QRect(textBox.left(), y, textBox.width(), dm.height()),
                        side | Qt::AlignVCenter,
                        dm.elidedText(lines[1], Qt::ElideRight, textBox.width()));
        }
        if (highlighted) {
            const QRect check = place(row.width() - kIconSize, kIconSize);
            paintAppIcon(*p,
                         QRectF(check.left(), check.center().y() - kIconSize / 2.0 + 1, kIconSize,
                                kIconSize),
                         AppIcon::check, cs.primary);
        }
        p->restore();
    }

private:
    // A copy, so painting does not depend on the caller's theme object staying alive.
    AppColorScheme cs_;
};

}  // namespace

PrinterChoiceSheet::PrinterChoiceSheet(QWidget* parent, const AppTheme& theme,
                                       const QList<Entry>& entries, std::function<void(int)> chosen)
    : QDialog(parent) {
    setObjectName(QStringLiteral("printerPickerSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 10, 8, 16);
    auto* handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                              .arg(theme.colorScheme.onSurfaceVariant.name()));
    v->addWidget(handle, 0, Qt::AlignHCenter);
    v->addSpacing(8);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("printerPickerList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    list_->setItemDelegate(new PrinterRowDelegate(theme.colorScheme, list_));
    for (const Entry& e : entries) {
        auto* item = new QListWidgetItem(
            e.title + (e.subtitle.isEmpty() ? QString() : QStringLiteral("\n") + e.subtitle),
            list_);
        item->setData(kHighlightedRole, e.highlighted);
        item->setData(kIconRole, static_cast<int>(e.icon));
        // This one flag drives both the dimmed painting and the click check below.
        if (!e.enabled) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // Shows up to six rows before scrolling: three entries give 3 * 60 + 4 = 184, ten give 364.
    list_->setMinimumHeight(std::min(int(entries.size()), 6) * kRowHeight + 4);
    v->addWidget(list_);
    // Both lambdas run after the constructor has returned, so they share the index on the heap.
    auto picked = std::make_shared<int>(-1);
    connect(list_, &QListWidget::itemClicked, this, [this, picked](QListWidgetItem* item) {
        if (!(item->flags() & Qt::ItemIsEnabled)) return;
        *picked = list_->row(item);
        accept();
    });
    // Accepting and rejecting both emit finished, so closing without a pick still reports, with
    // -1.
    connect(this, &QDialog::finished, this, [picked, chosen](int) { chosen(*picked); });
}

void PrinterChoiceSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A sheet rises from the bottom edge of the window it belongs to.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner == nullptr) return;
    const QRect area = owner->geometry();
    const int width = std::min(area.width(), 640);
    resize(width, std::min(sizeHint().height(), area.height() * 9 / 10));
    // height() is read after the resize, since the layout's minimum may exceed the requested
    // height. For an owner of 1000 by 800 at the origin and a sheet 300 high, x is 180 and y is
    // 799 - 300 + 1 = 500.
    move(area.left() + (area.width() - width) / 2, area.bottom() - height() + 1);
}
