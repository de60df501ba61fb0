#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <optional>

#include "core/export/pdf_export_document.h"
#include "core/export/pdf_layout.h"

// An export document placed on pages, in points from each page's top-left corner. Laying out
// first keeps the page breaks testable without reading a PDF; painting only draws the items.

// One thing drawn on a page: a framed or filled rectangle, a text, or both (a table cell).
struct PdfExportItem {
    enum class Role {
        title,
        generatedLine,
        headerCell,
        bodyCell,
        summaryBox,
        summaryText,
        summaryDivider,
        sectionHeading
    };
    Role role = Role::title;
    QRectF rect;
    std::optional<QColor> fill;
    double borderWidth = 0;
    QColor borderColor;
    double radius = 0;
    QString text;
    QRectF textRect;
    PdfTextStyle style;
    PdfAlign align = PdfAlign::left;
    // The advance of a text that its rectangle holds on one line: painted without a layout.
    std::optional<double> lineAdvance;
};

struct PdfExportPageLayout {
    QList<PdfExportItem> items;
};

struct PdfExportLayout {
    QSizeF pageSize;
    QList<PdfExportPageLayout> pages;  // at least one
};

PdfExportLayout layoutPdfExport(const PdfExportDocument& document);
void paintPdfExportPage(QPainter& painter, const PdfExportPageLayout& page);
