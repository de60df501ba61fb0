#pragma once

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// How a wrapping rich-text label lays out a file path its text holds, at the label's width,
// font and direction: the lines the path takes, the words of the sentence that share them, and
// whether each character of the path stands right of the one before it on its line. A path
// that reads whole from left to right shares its lines with no word and runs left to right.
struct PathLines {
    bool found = false;
    int lines = 0;
    QString sharedWith;
    bool leftToRight = true;
};

inline PathLines pathLinesIn(const QLabel* label, const QString& path) {
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(label->layoutDirection());
    option.setAlignment(QStyle::visualAlignment(label->layoutDirection(), label->alignment()));
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    document.setHtml(label->text());
    document.setTextWidth(label->contentsRect().width());
    document.documentLayout();  // lays every block out
    PathLines found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const qsizetype start = text.indexOf(path);
        if (start < 0) continue;
        found.found = true;
        const qsizetype end = start + path.size();
        QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qsizetype from = line.textStart();
            const qsizetype to = from + line.textLength();
            if (to <= start || from >= end) continue;
            ++found.lines;
            for (qsizetype k = from; k < to; ++k) {
                if ((k < start || k >= end) && text.at(k).isLetterOrNumber())
                    found.sharedWith += text.at(k);
            }
            // The cursor places strictly inside the path's part of the line (its two ends lie
            // on direction boundaries, where a cursor place has two positions).
            for (qsizetype k = qMax(from, start) + 1; k + 1 < qMin(to, end); ++k) {
                if (line.cursorToX(int(k + 1)) <= line.cursorToX(int(k))) found.leftToRight = false;
            }
        }
    }
    return found;
}
