#pragma once

#include <QFrame>
#include <QStringList>
#include <functional>
#include <optional>

#include "features/customers/domain/entities/customer_entity.h"
#include "ui/theme/app_theme.h"

class QComboBox;
class QPushButton;
class QLabel;
class QWidget;

// The checkout's credit sale: whose credit, how much is paid now and by which method, and
// what stays owed. Built once; rows that do not apply are hidden.
class CheckoutCreditSection : public QFrame {
public:
    CheckoutCreditSection(const AppTheme& theme, QString currency, QStringList methods,
                          std::function<void()> editPaid,
                          std::function<void(const QString&)> setPayMethod, QWidget* parent);

    void showState(double total, double paidAmount, const QString& payMethod,
                   const std::optional<CustomerEntity>& customer);
    // The fixed captions in the language of the section's window now.
    void retranslate();

private:
    QLabel* valueRow(QLabel*& caption, const QString& valueName, QWidget* button,
                     QWidget** rowOut = nullptr);

    AppTheme theme_;
    QString currency_;
    QStringList methods_;
    QLabel* customer_;
    QLabel* chip_;
    QLabel* totalCaption_ = nullptr;
    QLabel* paidCaption_ = nullptr;
    QLabel* balanceCaption_ = nullptr;
    QLabel* payViaCaption_ = nullptr;
    QPushButton* edit_ = nullptr;
    QLabel* total_;
    QLabel* paid_;
    QWidget* divider_;
    QWidget* balanceRow_;
    QLabel* balance_;
    QWidget* payViaRow_;
    QComboBox* payVia_;
};
