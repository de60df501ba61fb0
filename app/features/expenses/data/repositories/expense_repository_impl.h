/*
 * Declares the expense repository that works on the app database: a live list for reading, and
 * futures that report the outcome of each write.
 */
#pragma once

#include <memory>

#include "features/expenses/domain/repositories/expense_repository.h"

class AppDatabase;

class ExpenseRepositoryImpl : public ExpenseRepository {
public:
    explicit ExpenseRepositoryImpl(std::shared_ptr<AppDatabase> db);

    Stream<std::vector<ExpenseEntity>> watchByBusiness(QString businessId) override;
    QFuture<QString> create(QString businessId, QString category, QDateTime expenseDate,
                            std::optional<QString> note, std::optional<QString> paymentMethod,
                            double amount, std::optional<QString> userId) override;
    QFuture<void> update(ExpenseEntity expense) override;
    QFuture<void> softDelete(QString businessId, QString id) override;

private:
    /* Shared ownership keeps the database alive for as long as this repository exists. */
    std::shared_ptr<AppDatabase> db_;
};
