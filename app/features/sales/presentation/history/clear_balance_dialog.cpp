/*
 * Collects the payment lines that settle a balance, and holds the small prompt that edits one
 * line's amount. The dialog's state is the chosen method, the split flag and the split lines; the
 * methods that change it end in refresh(), which brings the visible page and the submit button in
 * line with it. submit() turns the state into answer_ and accepts the dialog. The finished signal
 * then hands answer_ to the caller's callback, still empty when the dialog was dismissed.
 */
#include "features/sales/presentation/history/clear_balance_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/utils/money_format.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/domain/cart/payment_split_rules.h"
#include "features/sales/domain/history/balance_split.h"
#include "features/sales/presentation/split_payment_editor.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/app_switch.h"
#include "shared/button_label.h"
#include "shared/dialog_actions.h"
#include "shared/flow_layout.h"
#include "shared/stack_pages.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"

namespace {

// Looks for the keywords inside the lower-cased name and takes the first row that matches, so the
// order of rows decides mixed names: "Bank Card" contains "card" and gets the credit card icon
// before the "bank" row is tried. A name without any keyword gets the general payment icon.
AppIcon methodIcon(const QString& method) {
    const QString name = method.toLower();
    struct Row {
        QStringList keywords;
        AppIcon icon;
    };
    static const Row rows[] = {
        {{QStringLiteral("cash")}, AppIcon::money},
        {{QStringLiteral("card"), QStringLiteral("credit"), QStringLiteral("debit")},
         AppIcon::creditCard},
        {{QStringLiteral("transfer"), QStringLiteral("bank")}, AppIcon::accountBalance},
        {{QStringLiteral("mobile"), QStringLiteral("momo"), QStringLiteral("phone")},
         AppIcon::smartphone},
        {{QStringLiteral("pos"), QStringLiteral("terminal")}, AppIcon::pointOfSale},
    };
    for (const Row& row : rows) {
        for (const QString& keyword : row.keywords) {
            if (name.contains(keyword)) return row.icon;
        }
    }
    return AppIcon::payment;
}

// The split editor and PaymentSplitRules take this type. The order is kept, so an index reported
// by the editor is also the index in lines_.
std::vector<CartPaymentSplit> editorLines(const std::vector<SalePaymentSplitInput>& lines) {
    std::vector<CartPaymentSplit> out;
    out.reserve(lines.size());
    for (const SalePaymentSplitInput& line : lines) out.push_back({line.methodName, line.amount});
    return out;
}

}  // namespace

ClearBalanceDialog::ClearBalanceDialog(const AppTheme& theme, double balance, QString currencyCode,
                                       QStringList methods, bool openOrder, QWidget* parent)
    : QDialog(parent),
      theme_(theme),
      balance_(balance),
      currency_(std::move(currencyCode)),
      methods_(std::move(methods)),
      openOrder_(openOrder) {
    setObjectName(QStringLiteral("clearBalanceDialog"));
    setMaximumWidth(480);
    const AppLocalizations& texts = textsFor(parent);
    // value(0) gives an empty string when there are no methods, where indexing would be out of
    // range.
    selected_ = methods_.value(0);
    // The split lines are prepared even though the dialog opens in single-method mode. Switching
    // modes never resets them, so edits survive turning the split off and on again.
    lines_ = balance_split::startingLines(balance_, methods_);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* wallet = new QLabel(this);
    wallet->setPixmap(
        appIcon(AppIcon::accountBalanceWallet, theme.colorScheme.primary, 28).pixmap(28, 28));
    header->addWidget(wallet);
    auto* titles = new QVBoxLayout;
    const QString title = openOrder_ ? texts.payAndCloseOrder() : texts.clearOutstandingBalance();
    setWindowTitle(title);
    auto* titleLabel = makeLabel(theme, title, theme.textTheme.titleMedium, this);
    titleLabel->setObjectName(QStringLiteral("clearBalanceTitle"));
    titles->addWidget(titleLabel);
    auto* amount =
        makeLabel(theme, formatMoney(currency_, balance_), theme.textTheme.headlineSmall, this);
    amount->setObjectName(QStringLiteral("clearBalanceAmount"));
    amount->setFont(fontOf(theme.textTheme.headlineSmall, true));
    titles->addWidget(amount);
    header->addLayout(titles, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("clearBalanceCloseButton"));
    close->setAutoRaise(true);
    close->setIcon(appIcon(AppIcon::close, theme.colorScheme.onSurfaceVariant, 20));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    auto* innerColumn = new QVBoxLayout(inner);
    prompt_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, inner, Tone::muted);
    prompt_->setWordWrap(true);
    innerColumn->addWidget(prompt_);
    modes_ = new QStackedWidget(inner);
    methodTiles_ = new QWidget(modes_);
    auto* flow = new FlowLayout(methodTiles_);
    for (const QString& method : methods_) {
        auto* tile = new QPushButton(methodTiles_);
        tile->setObjectName(QStringLiteral("balanceMethodTile"));
        tile->setCheckable(true);
        // A chosen method leaves Enter to the payment.
        tile->setAutoDefault(false);
        // The tile's text is localized, so the raw method name is kept beside it for refresh() to
        // compare with selected_.
        tile->setProperty("method", method);
        setButtonVariant(tile, AppButtonVariant::outlined);
        // Uses clicked, not toggled: refresh() calls setChecked() on the tiles, and only a user's
        // click should choose a method. Clicking the chosen tile unchecks it for a moment, and the
        // refresh() in selectMethod() checks it again.
        connect(tile, &QPushButton::clicked, this, [this, method] { selectMethod(method); });
        flow->addWidget(tile);
        tiles_ << tile;
    }
    modes_->addWidget(methodTiles_);
    editor_ = new SplitPaymentEditor(
        theme, currency_, methods_,
        {.setMethod = [this](size_t i, const QString& name) { setLineMethod(int(i), name); },
         .editAmount =
             [this](size_t i) {
                 // The answer arrives later, so the callback captures the index and not the line.
                 // setLineAmount() checks that index against the lines present at that time, and a
                 // cancelled prompt changes nothing.
                 askBalanceAmount(theme_, this, lines_[i].amount,
                                  [this, i](std::optional<double> v) {
                                      if (v) setLineAmount(int(i), *v);
                                  });
             },
         .remove = [this](size_t i) { removeLine(int(i)); },
         .balance = [this] { balanceLastLine(); },
         .add = [this] { addLine(); }},
        modes_);
    modes_->addWidget(editor_);
    innerColumn->addWidget(modes_);
    auto* toggleRow = new QHBoxLayout;
    auto* splitIcon = new QLabel(inner);
    splitIcon->setPixmap(
        appIcon(AppIcon::callSplit, theme.colorScheme.onSurfaceVariant, 20).pixmap(20, 20));
    toggleRow->addWidget(splitIcon);
    auto* toggleTexts = new QVBoxLayout;
    toggleTexts->addWidget(
        makeLabel(theme, texts.splitPayment(), theme.textTheme.titleSmall, inner));
    splitHint_ = makeLabel(theme, texts.addAtLeastTwoPaymentMethods(), theme.textTheme.bodySmall,
                           inner, Tone::muted);
    splitHint_->setObjectName(QStringLiteral("splitHint"));
    // The method list is fixed after construction, so the hint and the enabled state of the switch
    // are set once here and left out of refresh().
    splitHint_->setVisible(!canSplit());
    toggleTexts->addWidget(splitHint_);
    toggleRow->addLayout(toggleTexts, 1);
    splitSwitch_ = newAppSwitch(inner, QStringLiteral("splitSwitch"));
    splitSwitch_->setEnabled(canSplit());
    connect(splitSwitch_, &QCheckBox::toggled, this, [this](bool on) { setSplitMode(on); });
    toggleRow->addWidget(splitSwitch_);
    innerColumn->addLayout(toggleRow);
    innerColumn->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    auto* cancel = new QPushButton(buttonLabel(texts.cancel()), this);
    cancel->setObjectName(QStringLiteral("clearBalanceCancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    submit_ = new QPushButton(
        buttonLabel(openOrder_ ? texts.payAndCloseOrder() : texts.clearBalance()), this);
    submit_->setObjectName(QStringLiteral("clearBalanceSubmitButton"));
    connect(submit_, &QPushButton::clicked, this, &ClearBalanceDialog::submit);
    column->addLayout(makeDialogActions(cancel, submit_));
    // Enter takes the payment wherever the focus is in the dialog (on a method tile too),
    // as the button does while it is enabled.
    submit_->setDefault(true);
    resize(460, 520);
    // The widget pointers have no initial values and refresh() uses the prompt, the pages, the
    // editor and the submit button, so this first call must come after all of them are created.
    refresh();
}

void ClearBalanceDialog::selectMethod(const QString& method) {
    selected_ = method;
    refresh();
}

void ClearBalanceDialog::setSplitMode(bool on) {
    if (!canSplit() || on == split_) return;
    // The flag is set before the switch because setChecked() emits toggled(), which calls this
    // method again; that inner call then stops at the on == split_ test. In the reverse order the
    // inner call would make the whole change too and refresh twice.
    split_ = on;
    splitSwitch_->setChecked(on);
    refresh();
}

void ClearBalanceDialog::setLineAmount(int index, double amount) {
    if (index < 0 || index >= int(lines_.size())) return;
    lines_[size_t(index)].amount = roundToCents(amount);
    refresh();
}

void ClearBalanceDialog::setLineMethod(int index, const QString& method) {
    if (index < 0 || index >= int(lines_.size())) return;
    lines_[size_t(index)].methodName = method;
    refresh();
}

void ClearBalanceDialog::addLine() {
    // A new line starts with the first method and no amount.
    lines_.push_back({methods_.value(0), 0.0});
    refresh();
}

void ClearBalanceDialog::removeLine(int index) {
    // A split keeps at least two lines: with three lines any valid index can be removed, with two
    // the call does nothing.
    if (lines_.size() <= 2 || index < 0 || index >= int(lines_.size())) return;
    // Later lines move down by one, so an index taken before the removal may now mean the
    // following line.
    lines_.erase(lines_.begin() + index);
    refresh();
}

void ClearBalanceDialog::balanceLastLine() {
    balance_split::balanceLastLine(lines_, balance_);
    refresh();
}

// Serves both the enabled state of the submit button and the check in submit(), so the two cannot
// disagree about the same lines.
bool ClearBalanceDialog::splitValid() const {
    return PaymentSplitRules::forBalance(balance_).valid(editorLines(lines_));
}

void ClearBalanceDialog::submit() {
    if (!split_) {
        // A single method is answered in the same form as a split: a balance of 50 with "Cash"
        // chosen gives one line of "Cash" and 50. Callers therefore handle one list in either
        // mode.
        answer_ = std::vector<SalePaymentSplitInput>{{selected_, balance_}};
    } else {
        // submit() is public and can be called without the button, so the split is checked here as
        // well. An invalid one leaves the dialog open and answer_ empty.
        if (!splitValid()) return;
        answer_ = lines_;
    }
    accept();
}

// Must run after each change to the mode, the chosen method or the lines, as the widgets do not
// follow those fields by themselves.
void ClearBalanceDialog::refresh() {
    const AppLocalizations& texts = textsFor(parentWidget());
    prompt_->setText(split_ ? texts.allocateBalanceBetweenPaymentMethods()
                            : texts.howWasBalancePaid());
    if (split_) {
        editor_->showState(editorLines(lines_), PaymentSplitRules::forBalance(balance_));
        showStackPage(modes_, editor_);
        submit_->setEnabled(splitValid());
        // The tiles are left as they were while the split page shows. Going back to single-method
        // mode passes through here again and updates them before their page appears.
        return;
    }
    // as_const keeps the loop from detaching the Qt list, which could copy it.
    for (QPushButton* tile : std::as_const(tiles_)) {
        const QString method = tile->property("method").toString();
        tile->setChecked(method == selected_);
        tile->setText(buttonLabel(localizedPaymentMethodName(texts, method)));
        // The chosen tile shows a check mark in place of its method's icon.
        tile->setIcon(appIcon(method == selected_ ? AppIcon::checkCircle : methodIcon(method),
                              theme_.colorScheme.primary, 20));
    }
    showStackPage(modes_, methodTiles_);
    submit_->setEnabled(true);
}

void showClearBalanceDialog(
    const AppTheme& theme, QWidget* parent, double balance, const QString& currencyCode,
    const QStringList& methods, bool openOrder,
    std::function<void(std::optional<std::vector<SalePaymentSplitInput>>)> answer) {
    auto* dialog = new ClearBalanceDialog(theme, balance, currencyCode, methods, openOrder, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // finished is emitted for acceptance and rejection alike, and the result code is not needed
    // because only submit() fills the answer. WA_DeleteOnClose deletes the dialog later through
    // the event loop, so it can still be read here.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int) { answer(dialog->answer()); });
    // open() returns at once, which is why the callback is moved into the connection: it has to
    // outlive this function.
    dialog->open();
}

void askBalanceAmount(const AppTheme& theme, QWidget* parent, double current,
                      std::function<void(std::optional<double>)> answer) {
    const AppLocalizations& texts = textsFor(parent);
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("balanceAmountDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(texts.amount());
    auto* column = new QVBoxLayout(dialog);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("balanceAmountField"));
    field->setPlaceholderText(texts.amount());
    field->addAction(appIcon(AppIcon::payments, theme.colorScheme.onSurfaceVariant, 18),
                     QLineEdit::LeadingPosition);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // An amount of 12.5 is shown as "12.50"; zero leaves the field empty so that the placeholder
    // is visible.
    if (current > 0) field->setText(QString::number(current, 'f', 2));
    // textEdited reports only the user's edits, so the setText() below does not trigger this
    // handler again.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        const QString kept = balance_split::amountPrefix(text);
        if (kept != text) field->setText(kept);
    });
    column->addWidget(field);
    auto* cancel = new QPushButton(buttonLabel(texts.cancel()), dialog);
    auto* ok = new QPushButton(buttonLabel(texts.ok()), dialog);
    ok->setObjectName(QStringLiteral("balanceAmountOkButton"));
    column->addLayout(makeDialogActions(cancel, ok));
    // Shared by the confirming and the finishing handler, both of which run after this function
    // has returned. It stays empty unless a value is confirmed.
    auto result = std::make_shared<std::optional<double>>();
    auto confirm = [dialog, field, result] {
        bool read = false;
        const double value = field->text().trimmed().toDouble(&read);
        if (!read || !std::isfinite(value) || value < 0) return;
        *result = value;
        dialog->accept();
    };
    QObject::connect(ok, &QPushButton::clicked, dialog, confirm);
    // Enter is OK: an amount that does not read leaves the dialog open, as the button does,
    // where Cancel as the first button would close it.
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [result, answer = std::move(answer)](int) { answer(*result); });
    dialog->open();
    field->setFocus();
}
