#pragma once
// Patch sheets and bank lists as PDF documents (A4 or Letter), for the command line and the
// window's export. Plain C++ on the outside; inside, Qt Gui draws them (sheetpainter.h).
//
// A program without a window (the command line) has no toolkit application object; each call
// then makes one on the offscreen platform for its own duration, and keeps the toolkit's
// warnings off the error stream meanwhile.

#include <cstdint>
#include <vector>

#include "sheets/patchsheet.h"
#include "sheets/sheetwriters.h"

namespace tw {

// The PDF file's bytes. A sheet of one patch takes one page or two.
std::vector<uint8_t> PatchSheetPdf(const PatchSheet &sheet, PaperSize paper);
// A bank of up to 64 presets takes one page.
std::vector<uint8_t> BankListPdf(const BankList &list, PaperSize paper);

} // namespace tw
