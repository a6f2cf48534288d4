/*
 * Writes patch sheets and bank lists as HTML, Markdown or CSV text, and maps the command line's
 * format and paper names. Each writer builds one string: a title with info lines from SheetInfo or
 * BankInfo, then a table per section. ForEachSection emits a page heading each time the page
 * changes. Every text taken from a sheet goes through the escaper for its format. SheetText picks
 * the writer through TextIn; PDF yields an empty string here, since those bytes come from the PDF
 * library.
 */
#include "sheets/sheetwriters.h"

#include <array>

namespace tw {

namespace {

// Puts the fallback in place of an empty text, so headings and info lines never show a blank name.
std::string Or(const std::string &text, const char *instead) {
    return text.empty() ? std::string(instead) : text;
}

// The title of a sheet: the patch's name, or both names on a sheet of two.
std::string SheetTitle(const PatchSheet &sheet) {
    std::string title = Or(sheet.patch.name, kNoNameText);
    if (sheet.other)
        title += " vs. " + Or(sheet.other->name, kNoNameText);
    return title;
}

// Label and text of the lines under the title.
struct InfoLine {
    std::string label;
    std::string text;
};

std::vector<InfoLine> SheetInfo(const PatchSheet &sheet) {
    // Device comes first. A sheet of two gives an A line and a B line, each a name and source, in
    // place of Source. Example: an unnamed patch from "lead.syx" reads as kNoNameText followed by
    // ", lead.syx".
    std::vector<InfoLine> lines{{"Device", sheet.device}};
    if (sheet.other) {
        lines.push_back({"A", Or(sheet.patch.name, kNoNameText) + ", " + sheet.patch.source});
        lines.push_back({"B", Or(sheet.other->name, kNoNameText) + ", " + sheet.other->source});
    } else {
        lines.push_back({"Source", sheet.patch.source});
    }
    lines.push_back({"Date", sheet.date});
    return lines;
}

std::vector<InfoLine> BankInfo(const BankList &list) {
    return {{"Source", list.source}, {"Device", list.device}, {"Date", list.date}};
}

std::string KindsText(const std::vector<std::string> &kinds) {
    std::string text;
    // Joins the kinds with commas. Example: {"Bass", "Lead"} gives "Bass, Lead"; no kinds gives
    // "".
    for (const std::string &kind : kinds)
        text += (text.empty() ? "" : ", ") + kind;
    return text;
}

// Calls page(title) when a section begins a new page, then section(section), for each.
template <typename Page, typename Section>
void ForEachSection(const PatchSheet &sheet, const Page &page, const Section &section) {
    // Points into sheet.sections, which stays unchanged during the loop. Only the previous
    // section's page is compared, so a page that comes back after another one gets a second
    // heading.
    const std::string *last = nullptr;
    for (const SheetSection &s : sheet.sections) {
        if (!last || *last != s.page)
            page(s.page);
        last = &s.page;
        section(s);
    }
}

// ---- HTML -------------------------------------------------------------------------------

constexpr const char *kHtmlStyle =
    "body{font-family:\"DejaVu Sans\",Verdana,Arial,sans-serif;font-size:10pt;color:#111;"
    "margin:1.5em;max-width:60em}\n"
    "h1{font-size:16pt;margin:0 0 .4em}\n"
    "h2{font-size:12pt;margin:1.4em 0 .4em;border-bottom:1px solid #888}\n"
    "h3{font-size:10pt;margin:.9em 0 .2em;background:#e8e8e8;padding:1px 5px}\n"
    "table{border-collapse:collapse}\n"
    "th,td{padding:1px 10px 1px 0;text-align:left;vertical-align:top}\n"
    "table.info th{font-weight:normal;color:#555}\n"
    "td.number,td.value{text-align:right}\n"
    "td.number{color:#777}\n"
    "thead th{font-size:9pt;color:#555;border-bottom:1px solid #ccc}\n"
    ".default{color:#a0a0a0}\n"
    "p.legend{font-size:9pt;color:#555}\n"
    "@media print{body{margin:0}h2{break-after:avoid}h3{break-after:avoid}}\n";

void HtmlBegin(std::string &out, const std::string &title, const std::vector<InfoLine> &info) {
    // The title appears twice, in the head's title element and in the h1, and both copies are
    // escaped.
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    out += HtmlEscaped(title);
    out += "</title>\n<style>\n";
    out += kHtmlStyle;
    out +=
        "</style>\n</head>\n<body>\n<h1>" + HtmlEscaped(title) + "</h1>\n<table class=\"info\">\n";
    for (const InfoLine &line : info)
        out += "<tr><th>" + HtmlEscaped(line.label) + "</th><td>" + HtmlEscaped(line.text) +
               "</td></tr>\n";
    out += "</table>\n";
}

void HtmlEnd(std::string &out) {
    out += "</body>\n</html>\n";
}

std::string HtmlCell(const std::string &cls, const std::string &text) {
    // The class attribute is written only for a non-empty class name. The class is not escaped,
    // because callers pass fixed names.
    return "<td" + (cls.empty() ? std::string() : " class=\"" + cls + "\"") + ">" +
           HtmlEscaped(text) + "</td>";
}

std::string HtmlValueCells(const SheetValue &v) {
    // At the default value, the number cell gets the classes "value default" and the text cell
    // just "default", so both cells draw lighter.
    const std::string dim = v.atDefault ? " default" : "";
    return HtmlCell("value" + dim, std::to_string(v.value)) +
           HtmlCell(v.atDefault ? "default" : "", TextBesideValue(v));
}

// ---- Markdown ---------------------------------------------------------------------------

void MarkdownBegin(std::string &out, const std::string &title, const std::vector<InfoLine> &info) {
    out += "# " + MarkdownEscaped(title) + "\n\n";
    for (const InfoLine &line : info)
        out += "- " + MarkdownEscaped(line.label) + ": " + MarkdownEscaped(line.text) + "\n";
    out += "\n";
}

// A cell in italics where the row is at its default value. Emphasis does not open on a
// blank, so the text is trimmed into it.
std::string MarkdownCell(const std::string &text, bool italic) {
    const std::string escaped = MarkdownEscaped(text);
    // An empty cell gets no asterisks, since a bare pair would show as literal asterisks instead
    // of emphasis.
    if (!italic || escaped.empty())
        return " " + escaped + " |";
    return " *" + escaped + "* |";
}

std::string MarkdownValueCells(const SheetValue &v) {
    return MarkdownCell(std::to_string(v.value), v.atDefault) +
           MarkdownCell(TextBesideValue(v), v.atDefault);
}

// ---- CSV --------------------------------------------------------------------------------

constexpr const char *kCrLf = "\r\n";

template <size_t N> void CsvLine(std::string &out, const std::array<std::string, N> &fields) {
    // Adds a comma before each field after the first and ends the line with CR LF. Fields arrive
    // already escaped; numbers are written bare.
    for (size_t i = 0; i < N; ++i)
        out += (i ? "," : "") + fields[i];
    out += kCrLf;
}

} // namespace

// Names must match exactly, in lower case: "PDF" gives nullopt.
std::optional<SheetFormat> SheetFormatNamed(std::string_view name) {
    if (name == "pdf")
        return SheetFormat::Pdf;
    if (name == "html")
        return SheetFormat::Html;
    if (name == "csv")
        return SheetFormat::Csv;
    if (name == "md")
        return SheetFormat::Markdown;
    return std::nullopt;
}

std::optional<PaperSize> PaperSizeNamed(std::string_view name) {
    if (name == "a4")
        return PaperSize::A4;
    if (name == "letter")
        return PaperSize::Letter;
    return std::nullopt;
}

std::string TextBesideValue(const SheetValue &value) {
    // The label is dropped when it only repeats the number. Example: value 12 with text "12" gives
    // ""; value 0 with text "Off" gives "Off".
    return value.text == std::to_string(value.value) ? std::string() : value.text;
}

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // These five replacements make the result fit both element text and a double-quoted attribute,
    // as in the title attribute of the name cells.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string MarkdownEscaped(std::string_view text) {
    // What can begin or end inline markup (emphasis, code, links, strikethrough), a table
    // cell, a heading's closing sequence, an HTML tag or an entity. Every line the writers
    // make begins with their own text, so the markers that count only at a line's start need
    // none.
    constexpr std::string_view special = "\\`*_[]<|~&#";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Puts a backslash before each special character. Example: "a*b_c" becomes "a\*b\_c".
        if (special.find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

std::string CsvField(std::string_view text) {
    // A field is quoted only when it holds a comma, a double quote, CR or LF. Inside the quotes,
    // each double quote is doubled. Example: say "hi" becomes "say ""hi""".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string CsvTextField(std::string_view text) {
    // A text beginning with =, +, -, @, a tab or CR gets a leading apostrophe and is then quoted
    // as needed, so a spreadsheet program shows it as text instead of reading it as a formula.
    // Example: "-12" becomes "'-12". An empty text is left as it is.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos)
        return CsvField("'" + std::string(text));
    return CsvField(text);
}

// ---- Patch sheets -------------------------------------------------------------------------

std::string PatchSheetHtml(const PatchSheet &sheet) {
    std::string out;
    HtmlBegin(out, SheetTitle(sheet), SheetInfo(sheet));
    out += "<p class=\"legend\">Lighter rows are " + HtmlEscaped(kDefaultLegendText) + ".</p>\n";
    std::string head = "<thead><tr><th>No.</th><th>Parameter</th>";
    // On a sheet of two, each patch heading spans two columns, its value cell and its text cell.
    if (sheet.other)
        head += "<th colspan=\"2\">A: " + HtmlEscaped(Or(sheet.patch.name, kNoNameText)) +
                "</th><th colspan=\"2\">B: " + HtmlEscaped(Or(sheet.other->name, kNoNameText)) +
                "</th>";
    else
        head += "<th>Value</th><th></th>";
    head += "</tr></thead>\n";
    ForEachSection(
        sheet, [&](const std::string &page) { out += "<h2>" + HtmlEscaped(page) + "</h2>\n"; },
        [&](const SheetSection &section) {
            out += "<h3>" + HtmlEscaped(section.title) + "</h3>\n<table>\n" + head + "<tbody>\n";
            for (const SheetRow &row : section.rows) {
                // A row is drawn lighter only when every side it shows is at its default. If A is
                // at its default and B is not, the row stays normal.
                const bool dim = row.value.atDefault && (!row.other || row.other->atDefault);
                out += dim ? "<tr class=\"default\">" : "<tr>";
                out += HtmlCell("number", std::to_string(row.number));
                out += "<td title=\"" + HtmlEscaped(row.description) + "\">" +
                       HtmlEscaped(row.name) + "</td>";
                out += HtmlValueCells(row.value);
                if (row.other)
                    out += HtmlValueCells(*row.other);
                out += "</tr>\n";
            }
            out += "</tbody>\n</table>\n";
        });
    // There are no sections when the two patches of a sheet of two hold the same values.
    if (sheet.sections.empty())
        out += "<p>The two patches hold the same values.</p>\n";
    HtmlEnd(out);
    return out;
}

std::string PatchSheetMarkdown(const PatchSheet &sheet) {
    std::string out;
    MarkdownBegin(out, SheetTitle(sheet), SheetInfo(sheet));
    out += "Rows in italics are " + MarkdownEscaped(kDefaultLegendText) + ".\n";
    std::string head = "| No. | Parameter |";
    // The rule fixes each column's alignment, numbers right and texts left. It must have as many
    // cells as head.
    std::string rule = "|---:|:---|";
    if (sheet.other) {
        // The text columns have empty headings.
        head += " A |  | B |  |";
        rule += "---:|:---|---:|:---|";
    } else {
        head += " Value |  |";
        rule += "---:|:---|";
    }
    ForEachSection(
        sheet, [&](const std::string &page) { out += "\n## " + MarkdownEscaped(page) + "\n"; },
        [&](const SheetSection &section) {
            out += "\n### " + MarkdownEscaped(section.title) + "\n\n" + head + "\n" + rule + "\n";
            for (const SheetRow &row : section.rows) {
                const bool italic = row.value.atDefault && (!row.other || row.other->atDefault);
                // The leading bar opens the row; each MarkdownCell adds its text and a closing
                // bar.
                out += "|" + MarkdownCell(std::to_string(row.number), italic) +
                       MarkdownCell(row.name, italic) + MarkdownValueCells(row.value);
                if (row.other)
                    out += MarkdownValueCells(*row.other);
                out += "\n";
            }
        });
    if (sheet.sections.empty())
        out += "\nThe two patches hold the same values.\n";
    return out;
}

std::string PatchSheetCsv(const PatchSheet &sheet) {
    std::string out;
    if (sheet.other)
        CsvLine<8>(out, {"page", "section", "number", "name", "value A", "value text A", "value B",
                         "value text B"});
    else
        CsvLine<6>(out, {"page", "section", "number", "name", "value", "value text"});
    for (const SheetSection &section : sheet.sections) {
        for (const SheetRow &row : section.rows) {
            // The first six fields are built once; a sheet of two copies them and appends B's
            // value and text.
            const std::array<std::string, 6> fields{
                CsvField(section.page), CsvField(section.title),         std::to_string(row.number),
                CsvField(row.name),     std::to_string(row.value.value), CsvField(row.value.text)};
            if (row.other)
                CsvLine<8>(out, {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                                 std::to_string(row.other->value), CsvField(row.other->text)});
            else
                CsvLine<6>(out, fields);
        }
    }
    return out;
}

// ---- Bank lists ---------------------------------------------------------------------------

std::string BankListHtml(const BankList &list) {
    std::string out;
    HtmlBegin(out, "Bank list", BankInfo(list));
    out += "<table>\n<thead><tr><th>No.</th><th>Name</th><th>Kinds</th></tr></thead>\n<tbody>\n";
    for (const BankEntry &entry : list.entries) {
        // An entry with no dump gets the lighter class and kEmptyPresetText in place of a name.
        out += entry.filled ? "<tr>" : "<tr class=\"default\">";
        out += HtmlCell("number", std::to_string(entry.number));
        out += HtmlCell("", entry.filled ? entry.name : kEmptyPresetText);
        out += HtmlCell("", KindsText(entry.kinds)) + "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
    HtmlEnd(out);
    return out;
}

std::string BankListMarkdown(const BankList &list) {
    std::string out;
    MarkdownBegin(out, "Bank list", BankInfo(list));
    out += "| No. | Name | Kinds |\n|---:|:---|:---|\n";
    for (const BankEntry &entry : list.entries)
        out += "|" + MarkdownCell(std::to_string(entry.number), !entry.filled) +
               MarkdownCell(entry.filled ? entry.name : kEmptyPresetText, !entry.filled) +
               MarkdownCell(KindsText(entry.kinds), false) + "\n";
    return out;
}

std::string BankListCsv(const BankList &list) {
    std::string out;
    CsvLine<3>(out, {"number", "name", "kinds"});
    for (const BankEntry &entry : list.entries)
        CsvLine<3>(out, {std::to_string(entry.number), CsvTextField(entry.name),
                         CsvTextField(KindsText(entry.kinds))});
    return out;
}

// ---- By format ----------------------------------------------------------------------------

namespace {
template <typename Document>
std::string TextIn(const Document &document, SheetFormat format,
                   std::string (*html)(const Document &), std::string (*csv)(const Document &),
                   std::string (*markdown)(const Document &)) {
    // PDF, and any value outside these cases, gives an empty string.
    switch (format) {
    case SheetFormat::Html:
        return html(document);
    case SheetFormat::Csv:
        return csv(document);
    case SheetFormat::Markdown:
        return markdown(document);
    case SheetFormat::Pdf:
        break;
    }
    return {};
}
} // namespace

std::string SheetText(const PatchSheet &sheet, SheetFormat format) {
    // The writers are passed as function pointers, and Document is deduced from the first
    // argument.
    return TextIn(sheet, format, PatchSheetHtml, PatchSheetCsv, PatchSheetMarkdown);
}

std::string SheetText(const BankList &list, SheetFormat format) {
    return TextIn(list, format, BankListHtml, BankListCsv, BankListMarkdown);
}

} // namespace tw
