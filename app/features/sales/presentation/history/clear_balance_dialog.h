#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "features/sales/domain/entities/sale_payment_split_input.h"
#include "ui/theme/app_theme.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class SplitPaymentEditor;

// Asks how an outstanding balance (or an open order's bill) was paid: one method for the
// whole amount, or split over several lines that must add up to it. Built once; each change
// updates the tiles and the split editor in place.
class ClearBalanceDialog : public QDialog {
    Q_OBJECT

public:
    ClearBalanceDialog(const AppTheme& theme, double balance, QString currencyCode,
                       QStringList methods, bool openOrder, QWidget* parent);

    void selectMethod(const QString& method);
    void setSplitMode(bool on);
    bool splitMode() const { return split_; }
    bool canSplit() const { return methods_.size() >= 2; }
    const std::vector<SalePaymentSplitInput>& lines() const { return lines_; }
    void setLineAmount(int index, double amount);
    void setLineMethod(int index, const QString& method);
    void addLine();
    void removeLine(int index);
    void balanceLastLine();
    bool splitValid() const;
    const QString& selectedMethod() const { return selected_; }
    // The answer, when submitted.
    const std::optional<std::vector<SalePaymentSplitInput>>& answer() const { return answer_; }
    void submit();
    QPushButton* submitButton() const { return submit_; }

private:
    void refresh();

    AppTheme theme_;
    double balance_;
    QString currency_;
    QStringList methods_;
    bool openOrder_;
    QString selected_;
    bool split_ = false;
    std::vector<SalePaymentSplitInput> lines_;
    std::optional<std::vector<SalePaymentSplitInput>> answer_;

    QLabel* prompt_;
    QStackedWidget* modes_;
    QWidget* methodTiles_;
    QList<QPushButton*> tiles_;
    SplitPaymentEditor* editor_;
    QCheckBox* splitSwitch_;
    QLabel* splitHint_;
    QPushButton* submit_;
};

// Opens the dialog window-modal; `answer` runs once with the lines, or none when it closed
// without paying.
void showClearBalanceDialog(
    const AppTheme& theme, QWidget* parent, double balance, const QString& currencyCode,
    const QStringList& methods, bool openOrder,
    std::function<void(std::optional<std::vector<SalePaymentSplitInput>>)> answer);

// Asks for an amount of at least 0; `answer` runs once with it, or none.
void askBalanceAmount(const AppTheme& theme, QWidget* parent, double current,
                      std::function<void(std::optional<double>)> answer);
