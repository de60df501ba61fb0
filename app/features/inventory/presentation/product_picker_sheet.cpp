/*
 * Lets the user tick products in a searchable list. The ticks live in pending_, a list of product
 * ids, and not in the list widget, whose rows are thrown away and rebuilt by refill() whenever the
 * search or the selection changes. Ticking a row goes through setTicked(), which updates pending_
 * and then refills, so the check marks, the count and the Clear button follow from the same list.
 */
#include "features/inventory/presentation/product_picker_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"

ProductPickerSheet::ProductPickerSheet(const AppTheme& theme, std::vector<ProductEntity> offered,
                                       QStringList selection, QWidget* parent)
    : QDialog(parent), offered_(std::move(offered)), pending_(std::move(selection)) {
    setObjectName(QStringLiteral("productPickerSheet"));
    const AppLocalizations& t = textsFor(parent);
    setWindowTitle(t.selectProduct());
    resize(480, 640);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon(AppIcon::checklist, theme.colorScheme.primary, 22).pixmap(22, 22));
    header->addWidget(icon);
    QLabel* title = makeLabel(theme, t.selectProduct(), theme.textTheme.titleMedium, this);
    title->setFont(fontOf(theme.textTheme.titleMedium, true));
    header->addWidget(title, 1);
    clear_ = new QPushButton(t.clear(), this);
    clear_->setObjectName(QStringLiteral("productPickerClear"));
    setButtonVariant(clear_, AppButtonVariant::text);
    connect(clear_, &QPushButton::clicked, this, [this] { clearPending(); });
    header->addWidget(clear_);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("productPickerOk"));
    setButtonVariant(ok_, AppButtonVariant::filled);
    // OK only closes the dialog as accepted; the selection is already complete in pending_ by
    // then.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(ok_);
    column->addLayout(header);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("productPickerSearch"));
    search_->setPlaceholderText(t.product() + QStringLiteral("..."));
    search_->addAction(appIcon(AppIcon::search, theme.colorScheme.onSurfaceVariant, 18),
                       QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Trimmed and lowercased here because refill() compares it with lowercased names: typing "
        // MIL " finds "Oat Milk".
        query_ = text.trimmed().toLower();
        refill();
    });
    column->addWidget(search_);
    count_ = makeLabel(theme, QString(), theme.textTheme.labelLarge, this, Tone::primary);
    count_->setObjectName(QStringLiteral("productPickerCount"));
    column->addWidget(count_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("productPickerList"));
    // In the card look of the app's panels, as the selection card's list, not a sunken list.
    markAsCard(list_);
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Building a row also fires itemChanged. Without this check, storing the id on a new row
        // whose box is not yet set would count as unticking it, removing the product from pending_
        // and starting another refill inside the running one.
        if (filling_) return;
        setTicked(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });
    column->addWidget(list_, 1);
    none_ = makeLabel(theme, t.noProductsFound(), theme.textTheme.bodyMedium, this, Tone::muted);
    none_->setObjectName(QStringLiteral("productPickerNone"));
    none_->setAlignment(Qt::AlignCenter);
    column->addWidget(none_, 1);
    // The first fill comes last because it uses the list, the empty text, the count and the Clear
    // button, which must exist by then.
    refill();
}

void ProductPickerSheet::setTicked(const QString& productId, bool ticked) {
    // New ids go to the end, so the selection keeps the order of ticking, and an id already there
    // is not added twice.
    if (ticked && !pending_.contains(productId)) pending_.append(productId);
    // Removes every copy, so a duplicate in the selection passed to the constructor cannot keep a
    // product ticked.
    if (!ticked) pending_.removeAll(productId);
    refill();
}

void ProductPickerSheet::clearPending() {
    // Clears the whole selection, including products that the current search hides.
    pending_.clear();
    refill();
}

void ProductPickerSheet::showCount() {
    const AppLocalizations& t = textsFor(parentWidget());
    // Counts pending_ and not the visible rows: with three products ticked and a search that shows
    // one of them, it still says three.
    count_->setText(t.productsSelected(pending_.size()));
    count_->setVisible(!pending_.isEmpty());
    clear_->setVisible(!pending_.isEmpty());
}

void ProductPickerSheet::refill() {
    const AppLocalizations& t = textsFor(parentWidget());
    filling_ = true;
    list_->clear();
    for (const ProductEntity& p : offered_) {
        // Skipping a row leaves pending_ alone, so a ticked product hidden by the search is still
        // selected and shows its tick when it is listed again.
        if (!p.name.toLower().contains(query_)) continue;
        auto* item = new QListWidgetItem(
            p.name + QStringLiteral("   ") + t.stockWithCount(p.stockQty), list_);
        // The id travels with the row, since the itemChanged handler has only the item to tell
        // which product was ticked.
        item->setData(Qt::UserRole, p.id);
        // Without the selectable flag a row cannot be highlighted, which leaves the check box as
        // the only mark of choice.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(pending_.contains(p.id) ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    // The list and the "no products" text take turns in the same stretch of the column, so exactly
    // one of them is shown.
    list_->setVisible(list_->count() > 0);
    none_->setVisible(list_->count() == 0);
    showCount();
}

QStringList ProductPickerSheet::listedNames() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->text().section(QStringLiteral("   "), 0, 0);
    return out;
}
