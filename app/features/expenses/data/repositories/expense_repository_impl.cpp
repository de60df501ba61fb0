/*
 * Keeps expenses in the app database. Reading gives a stream of row lists, each mapped to
 * entities; every write is a block passed to the database's run, which does its checks and its
 * statements with one session. Category and amount are checked before anything is stored, and a
 * change or removal first loads the row to see that it belongs to the given business.
 */
#include "features/expenses/data/repositories/expense_repository_impl.h"

#include "core/database/app_database.h"
#include "core/database/daos/expense_dao.h"
#include "core/errors/app_exception.h"
#include "core/state/stream_transform.h"
#include "core/utils/id_generator.h"
#include "features/expenses/data/mappers/expense_mapper.h"

namespace {
std::vector<ExpenseEntity> toEntities(const std::vector<Expense>& rows) {
    std::vector<ExpenseEntity> out;
    out.reserve(rows.size());
    for (const Expense& row : rows) out.push_back(ExpenseMapper::toEntity(row));
    return out;
}

// The checks of create and update, in their order; returns the trimmed category.
QString checked(const QString& category, double amount) {
    // The category is checked first, so when both values are bad its message is the one given. A
    // category of spaces trims to nothing and fails.
    const QString trimmed = category.trimmed();
    if (trimmed.isEmpty()) throw PlainException(QStringLiteral("Category is required"));
    // Written so that not-a-number fails too.
    if (!(amount > 0)) throw PlainException(QStringLiteral("Amount must be greater than zero"));
    return trimmed;
}

// One error for an unknown id and for an id of another business, so the caller cannot tell the two
// apart.
StateError notFound() { return StateError(QStringLiteral("Expense not found")); }
}  // namespace

ExpenseRepositoryImpl::ExpenseRepositoryImpl(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db)) {}

Stream<std::vector<ExpenseEntity>> ExpenseRepositoryImpl::watchByBusiness(QString businessId) {
    return mapStream(db_->expenseDao().watchByBusiness(std::move(businessId)), &toEntities);
}

QFuture<QString> ExpenseRepositoryImpl::create(QString businessId, QString category,
                                               QDateTime expenseDate, std::optional<QString> note,
                                               std::optional<QString> paymentMethod, double amount,
                                               std::optional<QString> userId) {
    // Captures by value, as the parameters end when create returns and the block must not refer to
    // them.
    return db_->run([=](DbSession& s) {
        const QString trimmed = checked(category, amount);
        // Read once, so a new expense has equal creation and update times.
        const QDateTime now = s.clock().now();
        const QString id = generateUuid();
        ExpensesCompanion::InsertFields extra;
        extra.id = id;
        // The note " rent " is stored as "rent", and "  " as no note.
        extra.note = note && !note->trimmed().isEmpty() ? std::optional(note->trimmed())
                                                        : std::optional<QString>();
        extra.paymentMethod = paymentMethod;
        extra.userId = userId;
        extra.deletedAt = std::optional<QDateTime>();
        ExpenseDao::insertExpense(s, ExpensesCompanion::insert({.businessId = businessId,
                                                                .category = trimmed,
                                                                .amount = amount,
                                                                .expenseDate = expenseDate,
                                                                .createdAt = now,
                                                                .updatedAt = now},
                                                               std::move(extra)));
        return id;
    });
}

QFuture<void> ExpenseRepositoryImpl::update(ExpenseEntity expense) {
    return db_->run([expense](DbSession& s) {
        const QString trimmed = checked(expense.category, expense.amount);
        const auto row = ExpenseDao::getById(s, expense.id);
        // The lookup is by id alone, so the business has to be compared here; otherwise one
        // business could rewrite another's expense.
        if (!row || row->businessId() != expense.businessId) throw notFound();
        // Every field is written from the entity, so the caller must pass a complete one: the
        // user, creation time and deletion time are stored as given. Only the category is trimmed,
        // and only updatedAt is replaced.
        ExpensesCompanion::Fields f;
        f.id = expense.id;
        f.businessId = expense.businessId;
        f.category = trimmed;
        f.amount = expense.amount;
        f.note = expense.note;
        f.expenseDate = expense.expenseDate;
        f.paymentMethod = expense.paymentMethod;
        f.userId = expense.userId;
        f.createdAt = expense.createdAt;
        f.updatedAt = s.clock().now();
        f.deletedAt = expense.deletedAt;
        ExpenseDao::updateExpense(s, ExpensesCompanion(std::move(f)));
    });
}

QFuture<void> ExpenseRepositoryImpl::softDelete(QString businessId, QString id) {
    return db_->run([businessId, id](DbSession& s) {
        const auto row = ExpenseDao::getById(s, id);
        if (!row || row->businessId() != businessId) throw notFound();
        // A repeated removal succeeds without writing, so the row keeps its first deletion time.
        if (row->deletedAt()) return;
        ExpenseDao::softDeleteById(s, id);
    });
}
