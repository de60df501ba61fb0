/*
 * Words a stock shortage once, at construction, and returns that sentence without a prefix as the
 * display text.
 */
#include "core/errors/insufficient_stock_exception.h"

namespace {
QString textForm(const QString& name, int64_t available, int64_t requested) {
    return QStringLiteral("Insufficient stock for \"%1\": available %2, requested %3")
        .arg(name)
        .arg(available)
        .arg(requested);
}
}  // namespace

// textForm() reads the name before it is moved, because the base is initialised ahead of the
// members.
InsufficientStockException::InsufficientStockException(QString productName, int64_t available,
                                                       int64_t requested)
    : AppException(textForm(productName, available, requested)),
      productName_(std::move(productName)),
      available_(available),
      requested_(requested) {}

QString InsufficientStockException::displayText() const { return message(); }
