/*
 * Lets the cashier pick the customer of a sale, from a row that shows the current choice and a
 * modal sheet opened from it. The row follows the business's customer stream and hands the sheet a
 * copy of the latest list. In the sheet the cashier searches that list or adds a customer by name;
 * both ways end in choose(), which closes the sheet. The choice travels back through a future to
 * the row, which reports it by callback and leaves its own display alone until the owner calls
 * setSelected(). The walk-in customer is reported as no customer at all.
 */
#include "features/sales/presentation/register/customer_selection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/clock_provider.h"
#include "core/utils/when_finished.h"
#include "features/customers/domain/customer_display_name.h"
#include "features/customers/domain/repositories/customer_repository.h"
#include "features/customers/providers/customer_repository_provider.h"
#include "features/customers/providers/customers_stream_provider.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/app_snack_bar.h"
#include "shared/button_label.h"
#include "shared/layout_start_text.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

CustomerSelectorRow::CustomerSelectorRow(
    ProviderContainer& container, QString businessId, std::optional<CustomerEntity> selected,
    std::function<void(std::optional<CustomerEntity>)> onChanged, QWidget* parent)
    : QFrame(parent),
      container_(container),
      businessId_(std::move(businessId)),
      selected_(std::move(selected)),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("customerRow"));
    markAsCard(this);
    setCursor(Qt::PointingHandCursor);
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& p = theme.colorScheme;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    icon_ = new QLabel(this);
    icon_->setFixedSize(36, 36);
    icon_->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    caption_ = makeLabel(QString(), theme.textTheme.labelSmall, this, p.onSurfaceVariant);
    alignByLayoutDirection(caption_);
    texts->addWidget(caption_);
    name_ = new ElidedLabel(this);
    name_->setFont(theme.textTheme.titleSmall.font(name_->font()));
    name_->setObjectName(QStringLiteral("customerRowName"));
    texts->addWidget(name_);
    layout->addLayout(texts, 1);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(appIcon(AppIcon::expandMore, p.onSurfaceVariant, 20).pixmap(20, 20));
    layout->addWidget(chevron);

    const auto& provider = customersForBusinessProvider(businessId_);
    // The subscription is kept as a member so that updates keep arriving. An update that is an
    // error or has no value empties the list, so the picker doesn't offer customers from before
    // it.
    subscription_ =
        container_.listen(provider, [this](const AsyncValue<std::vector<CustomerEntity>>*,
                                           const AsyncValue<std::vector<CustomerEntity>>& next) {
            customers_ =
                next.hasValue() && !next.hasError() ? next.value() : std::vector<CustomerEntity>();
            refresh();
        });
    // The present value is read separately, so the picker has its list without waiting for the
    // next change. While the stream has no usable value, customers_ simply stays empty.
    const AsyncValue<std::vector<CustomerEntity>> now = container_.read(provider);
    if (now.hasValue() && !now.hasError()) customers_ = now.value();
    onLanguageChanged(this, [this] { retranslate(); });
    // The first fill of the texts. It has to come after the labels are made, since retranslate()
    // and refresh() write to them.
    retranslate();
}

void CustomerSelectorRow::retranslate() {
    caption_->setText(registerTexts(this).customer());
    refresh();
}

// Changes the display only and doesn't call onChanged_, so the owner can push its state here from
// within that callback without starting a loop.
void CustomerSelectorRow::setSelected(std::optional<CustomerEntity> selected) {
    selected_ = std::move(selected);
    refresh();
}

void CustomerSelectorRow::refresh() {
    const AppLocalizations& t = registerTexts(this);
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& p = theme.colorScheme;
    // Two cases count as unnamed: no selection and the walk-in record. Both get the store icon and
    // the plain colours; they differ in the text, which is the translated walk-in label for the
    // first and the record's own name for the second.
    const bool named = selected_ && !selected_->isWalkIn;
    name_->setText(selected_ ? selected_->name : t.walkInCustomer());
    applyTextStyle(name_, theme.textTheme.titleSmall, named ? p.primary : p.onSurface);
    icon_->setPixmap(appIcon(named ? AppIcon::person : AppIcon::store,
                             named ? p.primary : p.onSurfaceVariant, 22)
                         .pixmap(22, 22));
    icon_->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                             .arg((named ? p.primaryContainer : p.surfaceContainerHigh).name()));
}

void CustomerSelectorRow::mouseReleaseEvent(QMouseEvent* event) {
    // The pointer must still be over the row at release, so dragging off it cancels. Other buttons
    // go on to the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openPicker();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// Opens the sheet and returns at once; the answer comes later. By then the row may be gone, so the
// lambda holds a guarded pointer and its own copy of the callback and doesn't capture the row
// directly. The sheet works on the customers as they are now, and stream updates that arrive while
// it is open don't reach it.
void CustomerSelectorRow::openPicker() {
    QPointer<CustomerSelectorRow> guard(this);
    auto callback = onChanged_;
    whenFinished(showCustomerPicker(container_.read(appThemeProvider), this, customers_, selected_,
                                    businessId_, container_.read(customerRepositoryProvider),
                                    container_.read(clockProvider)),
                 this, [guard, callback](QFuture<std::optional<CustomerEntity>> done) {
                     const std::optional<CustomerEntity> picked = done.result();
                     // An empty result means the sheet was dismissed, which must leave the present
                     // customer alone. It differs from picking the walk-in entry, which calls back
                     // with no customer and so clears a named one.
                     if (!guard || !picked || !callback) return;
                     callback(picked->isWalkIn ? std::nullopt : picked);
                 });
}

CustomerPickerSheet::CustomerPickerSheet(const AppTheme& theme,
                                         std::vector<CustomerEntity> customers,
                                         std::optional<CustomerEntity> selected, QString businessId,
                                         std::shared_ptr<CustomerRepository> repository,
                                         std::shared_ptr<Clock> clock, QWidget* parent)
    : QDialog(parent),
      theme_(theme),
      customers_(std::move(customers)),
      selected_(std::move(selected)),
      businessId_(std::move(businessId)),
      repository_(std::move(repository)),
      clock_(clock ? std::move(clock) : Clock::system()) {
    setObjectName(QStringLiteral("customerPicker"));
    setModal(true);
    const AppColorScheme& p = theme_.colorScheme;
    setMinimumWidth(380);
    auto* root = new QVBoxLayout(this);
    auto* handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(p.outlineVariant.name()));
    root->addWidget(handle, 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    title_ = makeLabel(QString(), theme_.textTheme.titleLarge, this, QColor());
    title_->setWordWrap(true);
    alignByLayoutDirection(title_);
    header->addWidget(title_, 1);
    modeButton_ = new QPushButton(this);
    modeButton_->setObjectName(QStringLiteral("quickAddToggle"));
    setButtonVariant(modeButton_, AppButtonVariant::text);
    // "Quick add" and "Cancel" take turns here: the button is never narrower than its text.
    modeButton_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(modeButton_, &QPushButton::clicked, this, [this] { setQuickAddMode(!quickAdd_); });
    header->addWidget(modeButton_);
    root->addLayout(header);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("customerSearch"));
    search_->addAction(appIcon(AppIcon::search, p.onSurfaceVariant, 20),
                       QLineEdit::LeadingPosition);
    // Typing filters the list at each change of the text. The query is held in query_ because
    // filtered() also runs when the language or the mode changes.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        refreshList();
    });
    root->addWidget(search_);

    // The form is built once and only shown or hidden, so what was typed survives a switch back to
    // the search and a failed save.
    quickForm_ = new QWidget(this);
    auto* form = new QVBoxLayout(quickForm_);
    form->setContentsMargins(0, 0, 0, 0);
    nameField_ = new QLineEdit(quickForm_);
    nameField_->setObjectName(QStringLiteral("quickAddName"));
    nameField_->addAction(appIcon(AppIcon::person, p.onSurfaceVariant, 20),
                          QLineEdit::LeadingPosition);
    phoneField_ = new QLineEdit(quickForm_);
    phoneField_->setObjectName(QStringLiteral("quickAddPhone"));
    phoneField_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneField_->addAction(appIcon(AppIcon::phone, p.onSurfaceVariant, 20),
                           QLineEdit::LeadingPosition);
    addButton_ = new QPushButton(appIcon(AppIcon::check, p.onPrimary, 18), QString(), quickForm_);
    addButton_->setObjectName(QStringLiteral("quickAddSubmit"));
    setButtonVariant(addButton_, AppButtonVariant::filled);
    connect(addButton_, &QPushButton::clicked, this, &CustomerPickerSheet::quickAdd);
    form->addWidget(nameField_);
    form->addWidget(phoneField_);
    form->addWidget(addButton_);
    root->addWidget(quickForm_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(320);
    list_ = new QWidget(scroll);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list_);
    root->addWidget(scroll, 1);
    onLanguageChanged(this, [this] { retranslate(); });
    // Besides the texts this fills the list for the first time, through setQuickAddMode() and
    // refreshList(), so the widgets they touch must all exist before it.
    retranslate();
}

void CustomerPickerSheet::retranslate() {
    const AppLocalizations& t = registerTexts(this);
    setWindowTitle(t.selectCustomer());
    title_->setText(t.selectCustomer());
    search_->setPlaceholderText(t.searchCustomers());
    nameField_->setPlaceholderText(t.name());
    phoneField_->setPlaceholderText(t.phoneOptional());
    addButton_->setText(buttonLabel(t.addSelect()));
    // Passing the current mode again renews the text of the mode button, which depends on the
    // mode, and rebuilds the entries, whose names may be translated too.
    setQuickAddMode(quickAdd_);
}

// Matches the query anywhere in the name as the entry displays it, ignoring case, or in the phone
// number. Typing "AN" finds a customer shown as "Diana", and "55" finds the phone 0551234. An
// empty query returns the whole list, and the order of customers_ is kept.
std::vector<CustomerEntity> CustomerPickerSheet::filtered() const {
    if (query_.isEmpty()) return customers_;
    const QString query = query_.toLower();
    const AppLocalizations& texts = registerTexts(this);
    std::vector<CustomerEntity> out;
    for (const CustomerEntity& c : customers_) {
        if (customerDisplayName(texts, c).toLower().contains(query) ||
            (c.phone && c.phone->contains(query))) {
            out.push_back(c);
        }
    }
    return out;
}

// Swaps the search field and the quick-add form. The list stays visible in both modes and remains
// filtered by the last query, because hiding the search field doesn't clear it.
void CustomerPickerSheet::setQuickAddMode(bool on) {
    quickAdd_ = on;
    const AppLocalizations& t = registerTexts(this);
    const AppColorScheme& p = theme_.colorScheme;
    modeButton_->setText(on ? t.cancel() : t.quickAdd());
    modeButton_->setIcon(appIcon(on ? AppIcon::close : AppIcon::personAdd, p.primary, 18));
    search_->setVisible(!on);
    quickForm_->setVisible(on);
    // The name is the one field the form requires, so the cursor goes there. The focus test is for
    // calls that find the form already open, such as a change of language.
    if (on && !nameField_->hasFocus()) nameField_->setFocus();
    refreshList();
}

void CustomerPickerSheet::refreshList() {
    // Empties the layout before refilling it. takeAt() hands over the item, which must be deleted
    // here, while its widget belongs to list_ and needs its own removal. Hiding the widget first
    // keeps old entries from showing until the event loop deletes them. The stretch at the end has
    // no widget, hence the test.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    const AppColorScheme& p = theme_.colorScheme;
    for (const CustomerEntity& customer : filtered()) {
        // With nobody selected the walk-in entry carries the mark, as that is what an empty
        // selection stands for. Once a customer is selected, only an entry with the same id is
        // marked.
        const bool checked = selected_ ? selected_->id == customer.id : customer.isWalkIn;
        const bool hasPhone = customer.phone && !customer.phone->isEmpty();
        // The name and phone are labels in the entry's own row rather than the button's text:
        // a button measures a two-line text by its plain font, and the semi-bold name of a
        // tall script then loses its lower line.
        auto* entry = new QPushButton(list_);
        entry->setObjectName(QStringLiteral("customerEntry"));
        entry->setProperty("customerId", customer.id);
        entry->setProperty("checked", checked);
        const QString shownName = customerDisplayName(registerTexts(this), customer);
        // The button has no text of its own for a screen reader, so the name is set here, followed
        // by a space and the phone number when there is one.
        entry->setAccessibleName(hasPhone ? shownName + QLatin1Char(' ') + *customer.phone
                                          : shownName);
        setButtonVariant(entry, AppButtonVariant::text);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(12);
        auto* avatar = new QLabel(entry);
        avatar->setObjectName(QStringLiteral("customerAvatar"));
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setPixmap(
            appIcon(customer.isWalkIn ? AppIcon::store : AppIcon::person, p.primary, 20)
                .pixmap(20, 20));
        avatar->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 18px;").arg(p.primaryContainer.name()));
        row->addWidget(avatar);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        QLabel* name = makeLabel(shownName, theme_.textTheme.bodyLarge, entry, QColor());
        name->setObjectName(QStringLiteral("customerEntryName"));
        QFont semiBold = name->font();
        semiBold.setWeight(QFont::DemiBold);
        name->setFont(semiBold);
        lines->addWidget(name);
        if (hasPhone) {
            QLabel* phone =
                makeLabel(*customer.phone, theme_.textTheme.bodySmall, entry, p.onSurfaceVariant);
            phone->setObjectName(QStringLiteral("customerEntryPhone"));
            lines->addWidget(phone);
        }
        row->addLayout(lines, 1);
        if (checked) {
            // The same end-side check the chosen payment method carries; a child of the
            // button so it follows the button's direction and needs no text of its own.
            auto* mark = new QLabel(entry);
            mark->setObjectName(QStringLiteral("customerChosenMark"));
            mark->setPixmap(appIcon(AppIcon::checkCircle, p.primary, 20).pixmap(20, 20));
            row->addWidget(mark);
        }
        // Labels cover most of the button, so they let the mouse through and a click on the name
        // still presses the entry. Those without a pixmap are the texts and follow the reading
        // direction; the avatar and the mark keep their own alignment.
        for (QLabel* label : entry->findChildren<QLabel*>()) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (label->pixmap().isNull()) {
                alignByLayoutDirection(label);
            }
        }
        // A button sizes itself by its own text, which it has none of; its row says how high
        // the two lines are.
        entry->setMinimumHeight(row->totalMinimumSize().height());
        // The customer is captured by copy, because the loop runs over a temporary list that is
        // gone before anyone can click.
        connect(entry, &QPushButton::clicked, this, [this, customer] { choose(customer); });
        listLayout_->addWidget(entry);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // area.
    listLayout_->addStretch();
}

void CustomerPickerSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opened to find somebody: the search takes the typing at once.
    if (!quickAdd_) search_->setFocus(Qt::PopupFocusReason);
}

// chosen_ must be set before accept(), which emits finished at once; the handler in
// showCustomerPicker() reads the choice at that moment.
void CustomerPickerSheet::choose(const CustomerEntity& customer) {
    chosen_ = customer;
    accept();
}

// Checks the form and starts the save. A name of nothing but spaces is ignored without a message,
// and saving_ turns away a second call while the first is still running, so a double click creates
// one customer.
void CustomerPickerSheet::quickAdd() {
    const QString name = nameField_->text().trimmed();
    if (name.isEmpty() || saving_) return;
    saving_ = true;
    addButton_->setEnabled(false);
    addButton_->setIcon(QIcon());
    CustomerEntity customer;
    customer.businessId = businessId_;
    customer.name = name;
    const QString phone = phoneField_->text().trimmed();
    // A blank phone stays unset instead of becoming an empty string, so the record says there is
    // none.
    if (!phone.isEmpty()) customer.phone = phone;
    customer.isWalkIn = false;
    customer.createdAt = clock_->now();
    runQuickAdd(std::move(customer));
}

// Stores the customer, reads it back and chooses the stored record, which is looked up by the id
// that create() returned. The customer comes by value and the repository is copied to a local, so
// both last through the waits. On success saving_ stays set, as the sheet is closing and should
// take no further add.
Task<void> CustomerPickerSheet::runQuickAdd(CustomerEntity customer) {
    const std::shared_ptr<CustomerRepository> repository = repository_;
    std::exception_ptr error;
    try {
        const QString id = co_await awaitFuture(repository->create(customer), this);
        const std::optional<CustomerEntity> stored =
            co_await awaitFuture(repository->getById(id), this);
        if (stored) {
            choose(*stored);
            co_return;
        }
    } catch (...) {
        // Only kept here, so that a thrown error and a record that couldn't be found again share
        // the clean-up below; in the second case the pointer stays null.
        error = std::current_exception();
    }
    // A failure leaves the form as typed for another try, says so, and goes to the log.
    saving_ = false;
    addButton_->setEnabled(true);
    addButton_->setIcon(appIcon(AppIcon::check, theme_.colorScheme.onPrimary, 18));
    const QString text =
        error ? loggedUserFacingErrorText(error, QStringLiteral("Customer quick add"))
              : QStringLiteral("The new customer could not be read back.");
    // Only for the case without an exception: there is no error object to hand to the logging
    // helper above, so the message itself is recorded.
    if (!error) CrashLogger::recordError(text, QString(), QStringLiteral("Customer quick add"));
    AppSnackBar::error(this, theme_, textsFor(this).unexpectedError(text));
}

// Opens the sheet without blocking and returns a future that is completed when it closes. The
// promise is shared with the finished handler, which outlives this function. The parent is the
// whole window of the context widget, so the modal sheet isn't tied to the life of the row it was
// opened from.
QFuture<std::optional<CustomerEntity>> showCustomerPicker(
    const AppTheme& theme, QWidget* context, std::vector<CustomerEntity> customers,
    std::optional<CustomerEntity> selected, QString businessId,
    std::shared_ptr<CustomerRepository> repository, std::shared_ptr<Clock> clock) {
    auto promise = std::make_shared<QPromise<std::optional<CustomerEntity>>>();
    promise->start();
    QFuture<std::optional<CustomerEntity>> future = promise->future();
    auto* sheet = new CustomerPickerSheet(theme, std::move(customers), std::move(selected),
                                          std::move(businessId), std::move(repository),
                                          std::move(clock), context ? context->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The finished signal covers both accepting and dismissing, so one handler completes the
    // future in either case. The result must be added before finish(), after which the promise
    // takes no more. The sheet deletes itself on closing, but deferred, so it can still be read
    // here.
    QObject::connect(sheet, &QDialog::finished, sheet, [sheet, promise](int code) {
        promise->addResult(code == QDialog::Accepted ? sheet->chosen() : std::nullopt);
        promise->finish();
    });
    sheet->open();
    return future;
}
