/*
 * Declares the builder that turns payment lines into a PDF description; the lines are only read,
 * and an empty list still yields a document.
 */
#pragma once

#include <QDateTime>
#include <vector>

#include "core/export/pdf_export_document.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/entities/sale_entity.h"

class AppLocalizations;

PdfExportDocument transactionsExportPdf(const BusinessEntity& business,
                                        const std::vector<PaymentTransactionLineEntity>& lines,
                                        const QDateTime& generatedAt, const AppLocalizations& t);
