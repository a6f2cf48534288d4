/*
 * Paints patch sheets and bank lists onto a paged device with QPainter. Each painter first calls
 * Header with no painter, only to learn where the body begins on the first page, and then draws
 * the header for real. For a patch sheet, Flow turns every section heading and row into a Cell
 * with its page, column and top, retrying smaller type until a single patch fits on two pages.
 * SheetPainter then draws the cells in order, with a footer closing each page before newPage. The
 * bank list instead puts 32 entries in each of two columns per page, in a type size derived from
 * the space below the header.
 */
#include "sheetpdf/sheetpainter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <array>

#include "sheets/sheetwriters.h"

namespace tw {

namespace {

const QColor kInk(17, 17, 17);
const QColor kGrey(95, 95, 95);
const QColor kDim(155, 155, 155);
const QColor kBand(227, 227, 227); // the window's header strips are 3D-light
const QColor kZebra(243, 243, 243);
const QColor kRule(136, 136, 136);

QString Q(const std::string &text) {
    return QString::fromStdString(text);
}

// Falls back to the given text only when the string is empty, so an unnamed patch shows
// kNoNameText and not a blank.
QString Or(const std::string &text, const char *instead) {
    return text.empty() ? QString::fromUtf8(instead) : Q(text);
}

// The style hint lets Qt's font matching pick some sans serif when DejaVu Sans is not installed.
QFont SheetFont(double points, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setStretch(QFont::SemiCondensed);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// What the page gives: the paint area of the device's page layout, in device units.
struct Frame {
    QPagedPaintDevice &device;
    double perPoint; // device units per point
    double width;
    double height;
    double footer;   // height kept for the footer line at the bottom
    double firstTop; // where the body begins on the first page, below the header

    double Pt(double points) const { return points * perPoint; }
    double Bottom() const { return height - footer; }
    double Top(int page) const { return page == 0 ? firstTop : 0.0; }
};

// perPoint turns points into device units: at a logical 1200 dpi a point is 1200/72 ≈ 16.7 units,
// so the 12-point footer strip is 200 units. firstTop starts at 0; the painters set it from the
// measured header.
Frame FrameOf(QPagedPaintDevice &device) {
    const double perPoint = device.logicalDpiY() / 72.0;
    return {device, perPoint, double(device.width()), double(device.height()), 12 * perPoint, 0};
}

// Elides the text to the box's width with the given mode and draws it on one line, vertically
// centred; text that fits is drawn whole.
void Text(QPainter &p, const QRectF &box, const QString &text, Qt::Alignment align,
          Qt::TextElideMode elide = Qt::ElideRight) {
    const QString shown = QFontMetricsF(p.font(), p.device()).elidedText(text, elide, box.width());
    p.drawText(box, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

struct HeaderLine {
    QString label;
    QString text;
};

// The title, then the labelled facts (as many on a line as fit), then a small legend; draws
// when a painter is given, and gives the height either way, so that the body knows where it
// begins.
double Header(QPainter *p, const Frame &f, const QString &title,
              const std::vector<HeaderLine> &facts, const QString &legend) {
    const QFont titleFont = SheetFont(14, true);
    const QFont factFont = SheetFont(9);
    const QFont legendFont = SheetFont(7);
    const QFontMetricsF factMetrics(factFont, &f.device);
    const double titleH = QFontMetricsF(titleFont, &f.device).height() * 1.15;
    const double lineH = factMetrics.height() * 1.2;
    const double legendH = legend.isEmpty() ? 0 : QFontMetricsF(legendFont, &f.device).height();
    const double labelGap = f.Pt(4);
    const double factGap = f.Pt(18);
    double y = 0;
    if (p) {
        p->setFont(titleFont);
        p->setPen(kInk);
        Text(*p, {0, y, f.width, titleH}, title, Qt::AlignLeft);
    }
    y += titleH;
    double x = 0;
    for (const HeaderLine &fact : facts) {
        // A point more than the texts' advance, so that rounding elides nothing.
        const double labelW = factMetrics.horizontalAdvance(fact.label) + f.Pt(1);
        const double textW = factMetrics.horizontalAdvance(fact.text) + f.Pt(1);
        // A fact moves to a new line when it would run past the right edge, except the first on a
        // line, which stays and is shortened instead.
        if (x > 0 && x + labelW + labelGap + textW > f.width) {
            x = 0;
            y += lineH;
        }
        // Clipped to what is left of the line, so an overlong first fact gets a narrower text box
        // and ElideMiddle cuts its text.
        const double width = std::min(labelW + labelGap + textW, f.width - x);
        if (p) {
            p->setFont(factFont);
            p->setPen(kGrey);
            Text(*p, {x, y, labelW, lineH}, fact.label, Qt::AlignLeft);
            p->setPen(kInk);
            Text(*p, {x + labelW + labelGap, y, width - labelW - labelGap, lineH}, fact.text,
                 Qt::AlignLeft, Qt::ElideMiddle);
        }
        x += width + factGap;
    }
    y += lineH;
    if (!legend.isEmpty()) {
        y += f.Pt(1);
        if (p) {
            p->setFont(legendFont);
            p->setPen(kGrey);
            Text(*p, {0, y, f.width, legendH}, legend, Qt::AlignLeft);
        }
        y += legendH;
    }
    y += f.Pt(3);
    if (p) {
        p->setPen(QPen(kRule, f.Pt(0.5)));
        p->drawLine(QPointF(0, y), QPointF(f.width, y));
    }
    // The body starts 6 points below the rule; PaintPatchSheet and PaintBankList use this as
    // firstTop.
    return y + f.Pt(6);
}

void Footer(QPainter &p, const Frame &f, const QString &left, int page, int pages) {
    p.setFont(SheetFont(7));
    p.setPen(kGrey);
    // The footer text sits in the lower 70% of the footer strip. The page number is right-aligned
    // across the full width ("Page 1 of 3" for page 0 of 3). The left text gets only three
    // quarters of the width, so it cannot run into the number.
    const QRectF box(0, f.height - f.footer * 0.7, f.width, f.footer * 0.7);
    Text(p, box, QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages), Qt::AlignRight);
    Text(p, QRectF(box.left(), box.top(), box.width() * 0.75, box.height()), left, Qt::AlignLeft);
}

// ---- Patch sheets -------------------------------------------------------------------------

// The heights of one type size (points): the base of every other size on the sheet.
struct Look {
    double size;
    double row, section, sectionGap, pageGap;
};

// Every height scales with the type size; at 8 points a row is 9.76 points, a heading 12.4, a
// section gap 2.8 and a page gap 7.2, converted to device units.
Look LookOf(const Frame &f, double size) {
    return {size, f.Pt(size * 1.22), f.Pt(size * 1.55), f.Pt(size * 0.35), f.Pt(size * 0.9)};
}

// One thing to draw, already placed by Flow. The section and row pointers point into the
// PatchSheet, so the sheet must outlive the cells.
struct Cell {
    enum Kind { Section, Row, ColumnHead } kind;
    const SheetSection *section = nullptr;
    const SheetRow *row = nullptr;
    int index = 0;          // of a row within its section, for the shading of every other
    bool continued = false; // a section heading repeated at the top of a column
    int page = 0;
    int column = 0;
    double y = 0;
};

struct Flowed {
    std::vector<Cell> cells;
    int pages = 1;
};

// Lays the sections into the columns of the pages: a section's heading never stands alone at
// the bottom of a column, and a section that goes on in the next column repeats its heading
// there. A new page of the window leaves a wider gap than a new section.
Flowed Flow(const PatchSheet &sheet, const Frame &f, const Look &look, int columns) {
    Flowed out;
    int page = 0;
    int column = 0;
    double y = f.Top(0);
    bool empty = true; // nothing in this column yet
    const bool compare = sheet.other.has_value();
    // In a comparison, each column begins with a column head row above its first section.
    auto startColumn = [&] {
        empty = true;
        if (compare) {
            out.cells.push_back({Cell::ColumnHead, nullptr, nullptr, 0, false, page, column, y});
            y += look.row;
        }
    };
    // The last column wraps to column 0 of the next page. Top gives firstTop only on page 0, so
    // later pages start at their top edge.
    auto nextColumn = [&] {
        if (++column == columns) {
            column = 0;
            ++page;
        }
        y = f.Top(page);
        startColumn();
    };
    startColumn();
    const std::string *lastPage = nullptr;
    for (const SheetSection &section : sheet.sections) {
        // True when this section lies on another page of the window than the one before; never for
        // the first section.
        const bool newPage = lastPage && *lastPage != section.page;
        lastPage = &section.page;
        // A column's first heading gets no gap above it.
        const double gap = empty ? 0 : newPage ? look.pageGap : look.sectionGap;
        // A heading moves to the next column unless it and at least one row fit below it, so it
        // never stands alone at a column's foot.
        if (!empty && y + gap + look.section + look.row > f.Bottom())
            nextColumn();
        else
            y += gap;
        out.cells.push_back({Cell::Section, &section, nullptr, 0, false, page, column, y});
        y += look.section;
        empty = false;
        int index = 0;
        for (const SheetRow &row : section.rows) {
            // A row that does not fit opens a new column, headed by the section's title again,
            // marked as continued.
            if (y + look.row > f.Bottom()) {
                nextColumn();
                out.cells.push_back({Cell::Section, &section, nullptr, 0, true, page, column, y});
                y += look.section;
                empty = false;
            }
            out.cells.push_back({Cell::Row, &section, &row, index++, false, page, column, y});
            y += look.row;
        }
    }
    // Pages are counted from the last page a column was opened on.
    out.pages = page + 1;
    return out;
}

// Where the parts of a row go, as fractions of the column's width: number (right-aligned up
// to its end), name, then per patch a value (right-aligned up to its end) and its text.
struct RowColumns {
    double numberEnd, name, nameEnd;
    std::array<double, 2> valueEnd, text, textEnd;
};
// One patch: number up to 6%, name from 7.5% to 40%, value ending at 47%, its text from 49% to the
// end; the second side's entries are unused.
constexpr RowColumns kOneColumns{0.06, 0.075, 0.40, {0.47, 0}, {0.49, 0}, {1.0, 0}};
// Two patches: A's value ends at 38% with its text from 40% to 66%, and B's value runs from 66% to
// 74% with its text from 76% to the end.
constexpr RowColumns kTwoColumns{0.04, 0.055, 0.30, {0.38, 0.74}, {0.40, 0.76}, {0.66, 1.0}};

class SheetPainter {
  public:
    SheetPainter(QPainter &painter, const Frame &frame, const PatchSheet &sheet, const Look &look,
                 int columns)
        : p_(painter), f_(frame), sheet_(sheet), look_(look),
          columnWidth_((frame.width - Gutter() * (columns - 1)) / columns),
          layout_(sheet.other ? kTwoColumns : kOneColumns) {}

    void Draw(const Cell &cell) {
        // Each column is shifted by one column width plus one gutter per column before it.
        const double x = cell.column * (columnWidth_ + Gutter());
        switch (cell.kind) {
        case Cell::Section: {
            // The section's title on the left, the window's page it is on at the right.
            const QRectF band(x, cell.y, columnWidth_, look_.section * 0.86);
            p_.fillRect(band, kBand);
            const QRectF inner = band.adjusted(f_.Pt(3), 0, -f_.Pt(3), 0);
            QString title = Q(cell.section->title);
            if (cell.continued)
                title += QStringLiteral(" (continued)");
            // The title whole where it fits; the page's name gives way first.
            const QFont titleFont = SheetFont(look_.size, true);
            const QFont pageFont = SheetFont(look_.size - 1);
            const QString page = Q(cell.section->page);
            const double gap = f_.Pt(6);
            // The page's name is given at most 40% of the band's inner width.
            const double pageW = std::min(
                QFontMetricsF(pageFont, p_.device()).horizontalAdvance(page), inner.width() * 0.4);
            const double titleW =
                std::min(QFontMetricsF(titleFont, p_.device()).horizontalAdvance(title) + f_.Pt(1),
                         inner.width());
            p_.setFont(titleFont);
            p_.setPen(kInk);
            Text(p_, {inner.left(), inner.top(), titleW, inner.height()}, title, Qt::AlignLeft);
            const double pageLeft = inner.left() + titleW + gap;
            // The page's name is drawn only when the room right of the title reaches its width or
            // 30 points, whichever is less; otherwise it is left out. Eliding from the left keeps
            // its end.
            if (inner.right() - pageLeft >= std::min(pageW, f_.Pt(30))) {
                p_.setFont(pageFont);
                p_.setPen(kGrey);
                Text(p_, {pageLeft, inner.top(), inner.right() - pageLeft, inner.height()}, page,
                     Qt::AlignRight, Qt::ElideLeft);
            }
            break;
        }
        case Cell::Row:
            DrawRow(*cell.row, cell.index, x, cell.y);
            break;
        case Cell::ColumnHead:
            DrawColumnHead(x, cell.y);
            break;
        }
    }

  private:
    double Gutter() const { return f_.Pt(18); }
    QRectF Box(double x, double y, double from, double to) const {
        return {x + from * columnWidth_, y, (to - from) * columnWidth_, look_.row};
    }

    void DrawRow(const SheetRow &row, int index, double x, double y) {
        // The index counts from 0 in each section and runs on across a continued heading, so the
        // shading keeps alternating.
        if (index % 2 == 1)
            p_.fillRect(QRectF(x, y, columnWidth_, look_.row), kZebra);
        // A row is dimmed only when it is at its default in every patch shown.
        const bool dim = row.value.atDefault && (!row.other || row.other->atDefault);
        const RowColumns &c = layout_;
        p_.setFont(SheetFont(look_.size - 1));
        p_.setPen(dim ? kDim : kGrey);
        Text(p_, Box(x, y, 0, c.numberEnd), QString::number(row.number), Qt::AlignRight);
        p_.setFont(SheetFont(look_.size));
        p_.setPen(dim ? kDim : kInk);
        Text(p_, Box(x, y, c.name, c.nameEnd), Q(row.name), Qt::AlignLeft);
        DrawValue(row.value, x, y, 0);
        if (row.other)
            DrawValue(*row.other, x, y, 1);
    }

    void DrawValue(const SheetValue &v, double x, double y, int side) {
        const RowColumns &c = layout_;
        p_.setPen(v.atDefault ? kDim : kInk);
        // A's value box runs from the end of the name, B's from the end of A's text; both are
        // right-aligned to their valueEnd.
        const double valueStart = side == 0 ? c.nameEnd : c.textEnd[0];
        Text(p_, Box(x, y, valueStart, c.valueEnd[side]), QString::number(v.value), Qt::AlignRight);
        Text(p_, Box(x, y, c.text[side], c.textEnd[side]), Q(TextBesideValue(v)), Qt::AlignLeft);
    }

    void DrawColumnHead(double x, double y) {
        const RowColumns &c = layout_;
        p_.setFont(SheetFont(look_.size - 0.5, true));
        p_.setPen(kGrey);
        Text(p_, Box(x, y, 0, c.numberEnd), QStringLiteral("No."), Qt::AlignRight);
        Text(p_, Box(x, y, c.name, c.nameEnd), QStringLiteral("Parameter"), Qt::AlignLeft);
        // Flow emits column heads only when sheet.other is set, which is what makes dereferencing
        // it here hold.
        const std::array<QString, 2> names{
            QStringLiteral("A: ") + Or(sheet_.patch.name, kNoNameText),
            QStringLiteral("B: ") + Or(sheet_.other->name, kNoNameText)};
        for (int side = 0; side < 2; ++side)
            Text(p_, Box(x, y, c.textEnd[0] * side + c.nameEnd * (1 - side), c.textEnd[side]),
                 names[side], Qt::AlignLeft);
    }

    QPainter &p_;
    const Frame &f_;
    const PatchSheet &sheet_;
    Look look_;
    double columnWidth_;
    RowColumns layout_;
};

QString SheetTitle(const PatchSheet &sheet) {
    QString title = Or(sheet.patch.name, kNoNameText);
    if (sheet.other)
        title += QStringLiteral(" vs. ") + Or(sheet.other->name, kNoNameText);
    return title;
}

std::vector<HeaderLine> SheetLines(const PatchSheet &sheet) {
    std::vector<HeaderLine> lines{{QStringLiteral("Device"), Q(sheet.device)}};
    if (sheet.other) {
        lines.push_back({QStringLiteral("A"), Or(sheet.patch.name, kNoNameText) +
                                                  QStringLiteral(", ") + Q(sheet.patch.source)});
        lines.push_back({QStringLiteral("B"), Or(sheet.other->name, kNoNameText) +
                                                  QStringLiteral(", ") + Q(sheet.other->source)});
    } else {
        lines.push_back({QStringLiteral("Source"), Q(sheet.patch.source)});
    }
    lines.push_back({QStringLiteral("Date"), Q(sheet.date)});
    return lines;
}

} // namespace

int PaintPatchSheet(QPagedPaintDevice &device, const PatchSheet &sheet) {
    QPainter painter(&device);
    Frame frame = FrameOf(device);
    const QString title = SheetTitle(sheet);
    const std::vector<HeaderLine> lines = SheetLines(sheet);
    const QString legend = QStringLiteral("Lighter rows are ") +
                           QString::fromUtf8(kDefaultLegendText) + QStringLiteral(".");
    // Measuring without a painter gives the body's start before anything is flowed.
    frame.firstTop = Header(nullptr, frame, title, lines, legend);

    // One patch: the largest type that keeps the sheet on two pages. Two patches: one column
    // of the differing rows at the largest type, on as many pages as it takes.
    const int columns = sheet.other ? 1 : 2;
    constexpr std::array kSizes{8.0, 7.5, 7.0, 6.5, 6.0};
    Look look = LookOf(frame, kSizes[0]);
    Flowed flowed = Flow(sheet, frame, look, columns);
    // Stops at the first size that keeps one patch on two pages, or at 6 points however many pages
    // that takes; a comparison stays at 8 points.
    for (size_t i = 1; i < kSizes.size() && !sheet.other && flowed.pages > 2; ++i) {
        look = LookOf(frame, kSizes[i]);
        flowed = Flow(sheet, frame, look, columns);
    }

    SheetPainter sheetPainter(painter, frame, sheet, look, columns);
    const QString footer =
        title + QStringLiteral(" \u00b7 ") + Q(sheet.device) + QStringLiteral(" \u00b7 Tonewright");
    Header(&painter, frame, title, lines, legend);
    // With no sections, the message goes one row below the body's start, under the column head
    // that a comparison still gets.
    if (sheet.sections.empty()) {
        painter.setFont(SheetFont(look.size));
        painter.setPen(kInk);
        Text(painter, {0, frame.firstTop + look.row, frame.width, look.row},
             QStringLiteral("The two patches hold the same values."), Qt::AlignLeft);
    }
    int page = 0;
    for (const Cell &cell : flowed.cells) {
        // Flow appends cells in page order, so a change of page means the page before is finished:
        // its footer is drawn, then the device moves on.
        if (cell.page != page) {
            Footer(painter, frame, footer, page, flowed.pages);
            device.newPage();
            page = cell.page;
        }
        sheetPainter.Draw(cell);
    }
    // The last page gets its footer here, since no later cell triggers it.
    Footer(painter, frame, footer, page, flowed.pages);
    return flowed.pages;
}

// ---- Bank lists ---------------------------------------------------------------------------

int PaintBankList(QPagedPaintDevice &device, const BankList &list) {
    QPainter painter(&device);
    Frame frame = FrameOf(device);
    const QString title = QStringLiteral("Bank list");
    const std::vector<HeaderLine> lines{{QStringLiteral("Source"), Q(list.source)},
                                        {QStringLiteral("Device"), Q(list.device)},
                                        {QStringLiteral("Date"), Q(list.date)}};
    frame.firstTop = Header(nullptr, frame, title, lines, QString());

    constexpr int kPerColumn = 32;
    constexpr int kPerPage = 2 * kPerColumn;
    const int count = int(list.entries.size());
    // At least one page, even for an empty list: 64 entries fill one page, 65 take two.
    const int pages = std::max(1, (count + kPerPage - 1) / kPerPage);
    // The largest type (at most 12 points) that puts a column head and 32 rows below the
    // header: for a list to read on a dim stage.
    const double space = frame.Bottom() - frame.firstTop;
    // The space below the header, in points, is shared by 33 rows (column head plus 32) at 1.45
    // lines each. 400 points gives about 8.4-point type; 660 points would give 13.8, clamped to
    // 12. Later pages start at the top, so they have room to spare at this size.
    const double size = std::clamp(space / frame.perPoint / (kPerColumn + 1) / 1.45, 6.0, 12.0);
    const double rowH = frame.Pt(size * 1.45);
    const double gutter = frame.Pt(18);
    const double columnW = (frame.width - gutter) / 2;
    const QString footer =
        QStringLiteral("Bank list \u00b7 ") + Q(list.source) + QStringLiteral(" \u00b7 Tonewright");

    Header(&painter, frame, title, lines, QString());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        for (int column = 0; column < 2; ++column) {
            const double x = column * (columnW + gutter);
            double y = frame.Top(page);
            auto box = [&](double from, double to) {
                return QRectF(x + from * columnW, y, (to - from) * columnW, rowH);
            };
            painter.setFont(SheetFont(size - 1, true));
            painter.setPen(kGrey);
            Text(painter, box(0, 0.09), QStringLiteral("No."), Qt::AlignRight);
            Text(painter, box(0.12, 0.72), QStringLiteral("Name"), Qt::AlignLeft);
            Text(painter, box(0.74, 1.0), QStringLiteral("Kinds"), Qt::AlignLeft);
            y += rowH;
            for (int i = 0; i < kPerColumn; ++i) {
                // Entries run down the left column, then the right: page 1, column 1, row 3 is
                // entry 64 + 32 + 3 = 99.
                const int at = page * kPerPage + column * kPerColumn + i;
                if (at >= count)
                    break;
                const BankEntry &entry = list.entries[size_t(at)];
                // Every other row in a column is shaded, starting with the second.
                if (i % 2 == 1)
                    painter.fillRect(QRectF(x, y, columnW, rowH), kZebra);
                painter.setFont(SheetFont(size));
                // Empty presets are drawn dim, with kEmptyPresetText in place of a name.
                painter.setPen(entry.filled ? kGrey : kDim);
                Text(painter, box(0, 0.09), QString::number(entry.number), Qt::AlignRight);
                painter.setPen(entry.filled ? kInk : kDim);
                Text(painter, box(0.12, 0.72),
                     entry.filled ? Q(entry.name) : QString::fromUtf8(kEmptyPresetText),
                     Qt::AlignLeft);
                QString kinds;
                // The kinds are joined with ", " and drawn two points smaller than the name,
                // elided at the column's end.
                for (const std::string &kind : entry.kinds)
                    kinds += (kinds.isEmpty() ? QString() : QStringLiteral(", ")) + Q(kind);
                painter.setFont(SheetFont(size - 2));
                painter.setPen(kGrey);
                Text(painter, box(0.74, 1.0), kinds, Qt::AlignLeft);
                y += rowH;
            }
        }
        Footer(painter, frame, footer, page, pages);
    }
    return pages;
}

} // namespace tw
