#pragma once
// Patch sheets and bank lists as HTML (one file, its style inside, nothing loaded from
// elsewhere), CSV (RFC 4180: comma-separated, CRLF line ends, UTF-8 without a byte-order mark)
// and Markdown. PDF is drawn by the PDF library (sheetpdf/).

#include <optional>
#include <string>
#include <string_view>

#include "sheets/patchsheet.h"

namespace tw {

enum class SheetFormat { Pdf, Html, Csv, Markdown };

// "pdf", "html", "csv", "md" (as typed on the command line); std::nullopt for anything else.
std::optional<SheetFormat> SheetFormatNamed(std::string_view name);
// The paper of a PDF sheet.
enum class PaperSize { A4, Letter };
// "a4", "letter"; std::nullopt for anything else.
std::optional<PaperSize> PaperSizeNamed(std::string_view name);

// The sheet: the name, device, source and date on top, then the pages and their sections,
// each row with its number, caption, value and value text; rows at their default value drawn
// lighter (Markdown: in italics). A sheet of two shows the two values side by side.
std::string PatchSheetHtml(const PatchSheet &sheet);
std::string PatchSheetMarkdown(const PatchSheet &sheet);
// One line per parameter: page, section, number, name, value, value text; a sheet of two
// adds the second patch's value and value text.
std::string PatchSheetCsv(const PatchSheet &sheet);

std::string BankListHtml(const BankList &list);
std::string BankListMarkdown(const BankList &list);
// One line per preset: number, name, kinds (separated by ", ").
std::string BankListCsv(const BankList &list);

// The value text as the sheets show it beside the value: "" where it only repeats the number
// (CSV keeps it whole).
std::string TextBesideValue(const SheetValue &value);

// The document in a text format: HTML, CSV or Markdown; "" for PDF, which the PDF library
// draws (sheetpdf/).
std::string SheetText(const PatchSheet &sheet, SheetFormat format);
std::string SheetText(const BankList &list, SheetFormat format);

// What the sheets say where a text is missing.
inline constexpr const char *kNoNameText = "(no name)";
inline constexpr const char *kEmptyPresetText = "(empty)";
// What the lighter rows are, for the line above the rows.
inline constexpr const char *kDefaultLegendText =
    "at their default value: the value a control has before any patch is loaded (0, or Off)";

// Escapes for the writers, also used by their tests: &, <, >, " and ' as HTML entities;
// Markdown's punctuation with a backslash; a CSV field quoted where it needs to be. A CSV
// field of a text from outside (a patch name) that a spreadsheet would take for a formula
// (it begins with =, +, -, @, a tab or a carriage return) gets a ' in front.
std::string HtmlEscaped(std::string_view text);
std::string MarkdownEscaped(std::string_view text);
std::string CsvField(std::string_view text);
std::string CsvTextField(std::string_view text);

} // namespace tw
