#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Reads PDF bytes back with poppler-utils, which know nothing of how they were written.
class PopplerReader {
public:
    explicit PopplerReader(const QByteArray& pdf) {
        QFile f(dir_.filePath(QStringLiteral("doc.pdf")));
        if (f.open(QIODevice::WriteOnly)) f.write(pdf);
        file_ = f.fileName();
    }
    // pdfinfo's report: "Pages:", "Page size:", "Title:", ...
    QString info() const { return run(QStringLiteral("pdfinfo"), {file_}); }
    int pages() const {
        for (const QString& line : info().split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
        return 0;
    }
    // The text with its layout kept; one page, or all when page is 0.
    QString text(int page = 0) const {
        QStringList args{QStringLiteral("-layout")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                 << QString::number(page);
        return run(QStringLiteral("pdftotext"), args << file_ << QStringLiteral("-"));
    }

    // pdffonts' table: one line per font the file uses, with its name and whether it is embedded.
    QString fonts() const { return run(QStringLiteral("pdffonts"), {file_}); }
    // pdfimages' list: after two heading lines, one line per picture the file holds, with its
    // page, number, kind and its width and height in pixels.
    QString imageList() const {
        return run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file_});
    }
    // The page drawn as a greyscale image of `dpi` dots per inch.
    QImage image(int page, int dpi = 72) const {
        const QString base = dir_.filePath(QStringLiteral("page"));
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-r"),
             QString::number(dpi), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), file_,
             base});
        return QImage(base + QStringLiteral(".png"));
    }

private:
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir dir_;
    QString file_;
};
