/*
 * Shows the app's privacy policy on a page that moves from a progress ring to either the drawn
 * text or an error message. The raw Markdown comes from the asset store, is split into blocks line
 * by line, and each block becomes one widget in a column; bold marks and links are resolved later,
 * while a block's label is built. The raw text is kept, so a theme change parses and draws it
 * again without another read. A clicked link travels as an index into a list of targets and
 * reaches the launcher after two checks on its URL.
 */
#include "features/settings/presentation/privacy_policy_screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/future_of.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"
#include "core/utils/when_finished.h"
#include "desktop/text_asset_store.h"
#include "desktop/url_launcher.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/circular_progress_indicator.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The alpha goes into the name as #AARRGGBB, which Qt style sheets accept, so translucent colours
// stay translucent. Opaque red scaled to a quarter comes out as #40ff0000.
QString css(const QColor& color) { return color.name(QColor::HexArgb); }

// Scales the alpha the colour already has instead of replacing it: 0.5 scaled by 0.5 gives 0.25.
// The parameter is a copy, so the theme's own colour is not changed.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// `child` with the space a block keeps above and below it.
QWidget* spaced(QWidget* child, int above, int below, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, above, 0, below);
    column->setSpacing(0);
    // The box becomes the child's owner. Blocks built without a parent are adopted here, and
    // deleting the box later frees the whole block.
    child->setParent(box);
    column->addWidget(child);
    return box;
}

// Serves headings and table header cells, where inline marks are not read. The weight replaces the
// one in a copy of the style. Without a valid colour no style sheet is set and the label keeps its
// palette's text colour, as h2 titles do.
QLabel* plainLabel(const QString& text, const AppTextStyle& style, int weight, QWidget* parent,
                   const QColor& color = QColor()) {
    auto* label = new QLabel(text, parent);
    // Left to itself, QLabel guesses the format and could take text that looks like HTML for
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTextStyle s = style;
    s.weight = weight;
    label->setFont(s.font(label->font()));
    if (color.isValid()) {
        label->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: transparent; }").arg(css(color)));
    }
    return label;
}

}  // namespace

// Each branch has to move i forward or the loop would not end. The bullet and table loops do so at
// least once, because their first test repeats the one that chose the branch. An ordinary line
// becomes a paragraph by itself, so two adjacent lines give two paragraphs and are not joined.
std::vector<PrivacyPolicyScreen::Block> PrivacyPolicyScreen::_parseBlocks(const QString& markdown) {
    // Matches the row under a table's header, such as "|---|:--:|", and also a row with nothing
    // but blanks between its pipes.
    static const QRegularExpression separator(QStringLiteral("^\\|[-: |]+\\|$"));
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    std::vector<Block> blocks;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString& line = lines[i];
        if (line.isEmpty()) {
            ++i;
        } else if (line.startsWith(QLatin1String("# "))) {
            blocks.push_back({BlockKind::h1, {line.mid(2).trimmed()}});
            ++i;
        } else if (line.startsWith(QLatin1String("## "))) {
            blocks.push_back({BlockKind::h2, {line.mid(3).trimmed()}});
            ++i;
        } else if (line.startsWith(QLatin1String("### "))) {
            blocks.push_back({BlockKind::h3, {line.mid(4).trimmed()}});
            ++i;
        } else if (line.trimmed() == QLatin1String("---")) {
            blocks.push_back({BlockKind::divider, {}});
            ++i;
        } else if (line.startsWith(QLatin1String("- "))) {
            QStringList items;
            while (i < lines.size() && lines[i].startsWith(QLatin1String("- "))) {
                items << lines[i].mid(2);
                ++i;
            }
            blocks.push_back({BlockKind::bullet, items});
        } else if (line.startsWith(QLatin1Char('|'))) {
            // With separator rows left out, the header sits at index 0 and the body rows follow
            // from index 1, which is how viewOf reads the list.
            QStringList rows;
            while (i < lines.size() && lines[i].startsWith(QLatin1Char('|'))) {
                if (!separator.match(lines[i].trimmed()).hasMatch()) rows << lines[i];
                ++i;
            }
            // A run made up of separators alone leaves no rows and adds no block, so a table block
            // has at least its header row.
            if (!rows.isEmpty()) blocks.push_back({BlockKind::table, rows});
        } else {
            blocks.push_back({BlockKind::paragraph, {line}});
            ++i;
        }
    }
    return blocks;
}

// Cuts a line into runs by walking the matches and keeping the end of the last one in at. For "See
// [site](u) now" the match covers 4 to 13, giving plain "See ", a link "site" with target "u", and
// plain " now".
std::vector<PrivacyPolicyScreen::InlineRun> PrivacyPolicyScreen::_parseInline(const QString& line) {
    // The lazy groups stop at the nearest closing mark, so "**a** and **b**" gives two bold runs,
    // not one long one. Marks do not nest: a link written inside bold stays literal text in the
    // bold run.
    static const QRegularExpression marks(
        QStringLiteral("\\*\\*(.+?)\\*\\*|\\[(.+?)\\]\\((.+?)\\)"));
    std::vector<InlineRun> runs;
    qsizetype at = 0;
    auto it = marks.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Two marks side by side leave no gap, and this test keeps an empty plain run from being
        // added between them.
        if (match.capturedStart() > at) {
            runs.push_back({InlineRun::Style::plain, line.mid(at, match.capturedStart() - at), {}});
        }
        // A link match starts with "[", so the leading characters tell which alternative matched
        // and which groups are filled: 1 for bold, 2 and 3 for a link.
        if (match.captured(0).startsWith(QLatin1String("**"))) {
            runs.push_back({InlineRun::Style::bold, match.captured(1), {}});
        } else {
            runs.push_back({InlineRun::Style::link, match.captured(2), match.captured(3)});
        }
        at = match.capturedEnd();
    }
    // A line without marks comes back here as one plain run; an empty line gives no runs.
    if (at < line.size()) runs.push_back({InlineRun::Style::plain, line.mid(at), {}});
    return runs;
}

// "| a | b |" splits into an empty piece, " a ", " b " and another empty piece. Dropping the empty
// ones removes what lies outside the outer pipes and leaves "a" and "b".
QStringList PrivacyPolicyScreen::_cells(const QString& row) {
    QStringList cells;
    for (const QString& piece : row.split(QLatin1Char('|'))) {
        const QString cell = piece.trimmed();
        if (!cell.isEmpty()) cells << cell;
    }
    return cells;
}

PrivacyPolicyScreen::PrivacyPolicyScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("privacyPolicyScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    const AppTheme theme = container_.read(appThemeProvider);
    page_ = new ManagementPage(theme, this);
    root->addWidget(page_);
    body_ = new QStackedWidget(page_);

    // The order in which pages join the stack matters: ring 0, failure 1, policy 2. showPolicy
    // selects the policy by that number, so a page inserted earlier must be matched there.
    loading_ = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    auto* ring = new CircularProgressIndicator(theme.colorScheme, 36, loading_);
    ring->setObjectName(QStringLiteral("privacyPolicyLoading"));
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    // The message starts empty and is looked up by its object name whenever its text is set, so
    // the name must stay the same here and in both lookups below.
    failure_ = new QWidget(body_);
    auto* failureColumn = new QVBoxLayout(failure_);
    failureColumn->addWidget(
        makeCentredMessage(theme, QString(), failure_, QStringLiteral("privacyPolicyError")));
    body_->addWidget(failure_);

    auto* scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("privacyPolicyScroll"));
    // The policy widget follows the viewport's width, which makes long text wrap. That is needed
    // because horizontal scrolling is off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    policy_ = new QWidget(scroll);
    policy_->setObjectName(QStringLiteral("privacyPolicyBody"));
    auto* policyColumn = new QVBoxLayout(policy_);
    policyColumn->setContentsMargins(20, 12, 20, 48);
    policyColumn->setSpacing(0);
    // The blocks have a layout of their own, so showPolicy can empty it without removing the
    // stretch below, which holds a short text at the top.
    blocks_ = new QVBoxLayout;
    blocks_->setSpacing(0);
    policyColumn->addLayout(blocks_);
    policyColumn->addStretch(1);
    scroll->setWidget(policy_);
    body_->addWidget(scroll);
    page_->setBody(body_);

    // The callback replaces just the title and the error message. The policy itself comes from one
    // fixed asset and is not read again.
    onLanguageChanged(this, [this] {
        const AppLocalizations& texts = textsFor(this);
        page_->setTitle(texts.privacyPolicyLink());
        failure_->findChild<QLabel*>(QStringLiteral("privacyPolicyError"))
            ->setText(texts.unableToLoadPrivacyPolicy());
    });
    // The first texts are looked up through the parent when there is one, while the callback above
    // goes through this widget.
    const AppLocalizations& texts = textsFor(parent != nullptr ? parent : this);
    page_->setTitle(texts.privacyPolicyLink());
    failure_->findChild<QLabel*>(QStringLiteral("privacyPolicyError"))
        ->setText(texts.unableToLoadPrivacyPolicy());
    // Comes last because loading switches pages and fills blocks_, so the stack, its pages and
    // that layout must exist by then.
    load();
}

void PrivacyPolicyScreen::load() {
    body_->setCurrentWidget(loading_);
    const QFuture<QString> text =
        futureOf([&] { return container_.read(textAssetStoreProvider)->loadString(kAsset); });
    whenFinished(text, this, [this](QFuture<QString> done) {
        try {
            // result() rethrows an error stored in the future, so a failed read ends in the catch
            // below, as does an exception thrown while the blocks are drawn.
            showPolicy(done.result());
        } catch (...) {
            body_->setCurrentWidget(failure_);
        }
    });
}

void PrivacyPolicyScreen::showPolicy(const QString& markdown) {
    // On a redraw the argument is a reference to markdown_ itself, so this assigns the string to
    // itself and leaves it unchanged.
    markdown_ = markdown;
    loaded_ = true;
    // takeAt returns null once the layout is empty, which ends the loop. It hands over the layout
    // item without deleting its widget, so both are deleted here, the widget first because it is
    // reached through the item.
    while (QLayoutItem* item = blocks_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Block& block : _parseBlocks(markdown)) blocks_->addWidget(viewOf(block, policy_));
    body_->setCurrentIndex(2);
}

void PrivacyPolicyScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The blocks carry the theme's colours; a new theme draws them again, once the change
    // has reached every child (they cannot go while it is being handed to them).
    if (event->type() == QEvent::PaletteChange && loaded_ && !redrawPending_) {
        // The flag folds several palette events into one redraw. Before the text has loaded there
        // is nothing to redraw, and showPolicy reads the theme when it draws.
        redrawPending_ = true;
        // With this as the timer's context, the redraw is dropped if the screen is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            // Lowered before drawing, so a palette change that arrives meanwhile can queue another
            // redraw.
            redrawPending_ = false;
            showPolicy(markdown_);
        });
    }
}

// Takes the target as written in the policy. A target that fails either check, or a launcher that
// throws, is recorded and the page stays as it is.
void PrivacyPolicyScreen::openLink(const QString& target) {
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid()) {
        // Nothing has been thrown at this point, so an exception is built to give the recorder the
        // same kind of value that the catch below passes.
        CrashLogger::recordError(std::make_exception_ptr(PlainException(
                                     QStringLiteral("FormatException: ") + url.errorString())),
                                 QString(), QStringLiteral("Privacy policy link"));
        return;
    }
    // A well-formed URL can carry any scheme, so parsing alone does not settle whether it may be
    // opened.
    if (!isLaunchableUrl(url)) {
        CrashLogger::recordError(std::make_exception_ptr(PlainException(QStringLiteral(
                                     "Refused to open a link that is not a web or mail address"))),
                                 QString(), QStringLiteral("Privacy policy link"));
        return;
    }
    // This runs inside a signal handler, and Qt does not support exceptions passing out of one.
    try {
        container_.read(urlLauncherProvider)->openUrl(url);
    } catch (...) {
        CrashLogger::recordError(std::current_exception(), QString(),
                                 QStringLiteral("Privacy policy link"));
    }
}

// Builds three things in one pass over the runs: the markup, the same text without markup, and the
// targets, whose positions match the numbers in the hrefs.
QWidget* PrivacyPolicyScreen::inlineLabel(const QString& line, int pixelSize, qreal lineHeight,
                                          QWidget* parent) {
    const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
    QString html;
    QStringList targets;
    QString plain;
    for (const InlineRun& run : _parseInline(line)) {
        // Escaped before it joins the markup, so a "<" or "&" in the policy shows as a character
        // and cannot start a tag.
        const QString text = run.text.toHtmlEscaped();
        plain += run.text;
        switch (run.style) {
            case InlineRun::Style::plain:
                html += text;
                break;
            case InlineRun::Style::bold:
                html += QStringLiteral("<span style=\"font-weight:700\">%1</span>").arg(text);
                break;
            case InlineRun::Style::link:
                // The label hands back only the index: the target never goes through markup.
                html += QStringLiteral(
                            "<a href=\"link:%1\" style=\"color:%2;text-decoration:underline\">"
                            "%3</a>")
                            .arg(targets.size())
                            .arg(scheme.primary.name(), text);
                // Appended after the href is built, because the list's size beforehand is the new
                // link's index: the first link is "link:0", the second "link:1".
                targets << run.target;
                break;
        }
    }
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("policyText"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // QLabel emits linkActivated while this is off. Turned on, it would open links by itself and
    // skip the checks in openLink.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    // The height becomes a whole percentage, so 1.55 gives 155%. The markup goes in last, since a
    // later arg call would search it for placeholders and could replace a "%1" in the policy's
    // text.
    label->setText(QStringLiteral("<p style=\"line-height:%1%;margin:0\">%2</p>")
                       .arg(qRound(lineHeight * 100))
                       .arg(html));
    label->setAccessibleName(plain);
    label->setProperty("linkTargets", targets);
    connect(label, &QLabel::linkActivated, this, [this, targets](const QString& href) {
        bool ok = false;
        // Skips the five characters of "link:", so "link:1" gives 1. An href without a number, or
        // one past the list, is ignored.
        const int index = href.mid(5).toInt(&ok);
        if (ok && index >= 0 && index < targets.size()) openLink(targets[index]);
    });
    return label;
}

// The parent goes to the outermost widget; inner pieces may start without one and are adopted by
// spaced. value(0) yields an empty string if a block has no line.
QWidget* PrivacyPolicyScreen::viewOf(const Block& block, QWidget* parent) {
    // The references below point into this local copy, so it has to stay a named variable for the
    // whole function.
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& scheme = theme.colorScheme;
    const AppTextTheme& type = theme.textTheme;
    const QColor faintOutline = withAlpha(scheme.outline, 0.25);
    switch (block.kind) {
        case BlockKind::h1: {
            auto* banner = new QFrame;
            banner->setObjectName(QStringLiteral("policyH1"));
            // The object name limits the rule to the banner. QLabel derives from QFrame, so a bare
            // QFrame selector would draw the border around the title as well.
            banner->setStyleSheet(
                QStringLiteral("QFrame#policyH1 { border: 1px solid %1; border-radius: 16px; "
                               "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, "
                               "stop:1 %3); }")
                    .arg(css(withAlpha(scheme.primary, 0.35)),
                         css(withAlpha(scheme.primaryContainer, 0.9)),
                         css(withAlpha(scheme.primaryContainer, 0.3))));
            auto* column = new QVBoxLayout(banner);
            column->setContentsMargins(20, 20, 20, 20);
            column->setSpacing(10);
            auto* icon = new AppIconWidget(AppIcon::policy, 28, banner);
            icon->setColor(scheme.primary);
            column->addWidget(icon);
            auto* title =
                plainLabel(block.lines.value(0), type.headlineLarge, 800, banner, scheme.onSurface);
            title->setObjectName(QStringLiteral("policyHeading"));
            column->addWidget(title);
            return spaced(banner, 8, 16, parent);
        }
        case BlockKind::h2: {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(10);
            auto* bar = new QFrame(row);
            bar->setFixedSize(4, 20);
            bar->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 2px;").arg(css(scheme.primary)));
            line->addWidget(bar, 0, Qt::AlignVCenter);
            auto* title = plainLabel(block.lines.value(0), type.titleLarge, 800, row);
            title->setObjectName(QStringLiteral("policyHeading"));
            line->addWidget(title, 1);
            return spaced(row, 24, 10, parent);
        }
        case BlockKind::h3: {
            auto* title = plainLabel(block.lines.value(0), type.titleSmall, 700, nullptr,
                                     scheme.onSurfaceVariant);
            title->setObjectName(QStringLiteral("policyHeading"));
            return spaced(title, 16, 6, parent);
        }
        case BlockKind::paragraph:
            return spaced(
                inlineLabel(block.lines.value(0), type.bodyMedium.pixelSize, 1.55, nullptr), 0, 8,
                parent);
        case BlockKind::bullet: {
            auto* list = new QWidget;
            list->setObjectName(QStringLiteral("policyBullets"));
            auto* column = new QVBoxLayout(list);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(6);
            for (const QString& item : block.lines) {
                auto* row = new QHBoxLayout;
                row->setSpacing(10);
                auto* dot = new QFrame(list);
                dot->setFixedSize(5, 5);
                dot->setStyleSheet(
                    QStringLiteral("background: %1; border-radius: 2px;").arg(css(scheme.primary)));
                // The top margin of 7 brings the 5-pixel dot down towards the middle of the first
                // text line, and the stretch keeps it there when the item wraps.
                auto* dotBox = new QVBoxLayout;
                dotBox->setContentsMargins(0, 7, 0, 0);
                dotBox->addWidget(dot);
                dotBox->addStretch(1);
                row->addLayout(dotBox);
                row->addWidget(inlineLabel(item, type.bodyMedium.pixelSize, 1.5, list), 1);
                column->addLayout(row);
            }
            return spaced(list, 0, 14, parent);
        }
        case BlockKind::table: {
            auto* table = new QFrame;
            table->setObjectName(QStringLiteral("policyTable"));
            table->setStyleSheet(
                QStringLiteral("QFrame#policyTable { border: 1px solid %1; border-radius: 12px; "
                               "background: %2; }")
                    .arg(css(faintOutline), css(scheme.surface)));
            auto* grid = new QGridLayout(table);
            // One pixel on each side keeps the cells from covering the table's own border.
            grid->setContentsMargins(1, 1, 1, 1);
            grid->setSpacing(0);
            // The header fixes the number of columns for every row that follows.
            const QStringList header = _cells(block.lines.value(0));
            const int columns = int(header.size());
            for (int r = 0; r < block.lines.size(); ++r) {
                const bool isHeader = r == 0;
                const QStringList cells = isHeader ? header : _cells(block.lines[r]);
                // Below the header the fill alternates: rows 1 and 3 take surface, row 2 takes
                // surfaceContainerLowest.
                const QColor fill = isHeader       ? withAlpha(scheme.surfaceContainerHighest, 0.9)
                                    : (r % 2 == 1) ? scheme.surface
                                                   : scheme.surfaceContainerLowest;
                for (int c = 0; c < columns; ++c) {
                    // A shorter row gets empty cells; cells past the header's are cut.
                    const QString text = cells.value(c);
                    auto* cell = new QFrame(table);
                    cell->setObjectName(QStringLiteral("policyCell"));
                    // Cells draw just their right and bottom edges, so neighbours share a single
                    // line. The last row and column leave theirs out because the table's frame
                    // already draws a line there.
                    const bool lastRow = r == block.lines.size() - 1;
                    const bool lastColumn = c == columns - 1;
                    cell->setStyleSheet(
                        QStringLiteral("QFrame#policyCell { background: %1; border: none; "
                                       "border-right: %2px solid %3; border-bottom: %4px solid "
                                       "%3; }")
                            .arg(css(fill))
                            .arg(lastColumn ? 0 : 1)
                            .arg(css(faintOutline))
                            .arg(lastRow ? 0 : 1));
                    auto* inner = new QVBoxLayout(cell);
                    inner->setContentsMargins(12, 9, 12, 9);
                    if (isHeader) {
                        AppTextStyle style = type.labelSmall;
                        style.letterSpacing = 0.4;
                        auto* label = plainLabel(text, style, 700, cell, scheme.onSurfaceVariant);
                        label->setObjectName(QStringLiteral("policyHeaderCell"));
                        inner->addWidget(label);
                    } else {
                        inner->addWidget(inlineLabel(text, type.bodySmall.pixelSize, 1.45, cell));
                    }
                    grid->addWidget(cell, r, c);
                }
            }
            // Equal stretch shares the spare width evenly among the columns.
            for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
            return spaced(table, 0, 12, parent);
        }
        case BlockKind::divider: {
            // Needs no call to spaced: the fixed height of 32 holds the one-pixel rule in its
            // middle and so provides the space around it.
            auto* box = new QWidget(parent);
            box->setObjectName(QStringLiteral("policyDivider"));
            box->setFixedHeight(32);
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            auto* rule = new QFrame(box);
            rule->setFixedHeight(1);
            rule->setStyleSheet(QStringLiteral("background: %1;").arg(css(faintOutline)));
            column->addWidget(rule, 0, Qt::AlignVCenter);
            return box;
        }
    }
    // Each listed kind has returned by now. A value outside the enum still gets an empty widget,
    // so showPolicy has something to add.
    return new QWidget(parent);
}

// Lets a caller create the screen through the plain QWidget type. The parent owns the result; with
// a null parent the caller does.
QWidget* createPrivacyPolicyScreen(ProviderContainer& container, QWidget* parent) {
    return new PrivacyPolicyScreen(container, parent);
}
