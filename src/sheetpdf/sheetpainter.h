#pragma once
// The drawing of patch sheets and bank lists on any paged device: QPdfWriter for PDF files,
// QPrinter for the print dialog. The drawing fills the device's page layout (paper and
// margins as the device has them), starting on its current page and adding pages as needed.

#include "sheets/patchsheet.h"

class QPagedPaintDevice;

namespace tw {

// Both return the number of pages drawn. A sheet of one patch chooses the largest type that
// puts it on two pages at most (two columns a page); a sheet of two patches lists the rows
// that differ in one column, on as many pages as they need.
int PaintPatchSheet(QPagedPaintDevice &device, const PatchSheet &sheet);
// Two columns of up to 32 presets a page.
int PaintBankList(QPagedPaintDevice &device, const BankList &list);

} // namespace tw
