/*
 * Turns a patch sheet or a bank list into the bytes of a PDF file held in memory. Each public
 * function builds the document's title and hands Pdf a callback that draws the content. Pdf makes
 * an offscreen toolkit where the program has none, sets up a PDF writer on a memory buffer with
 * the chosen paper, portrait orientation and 10 mm margins, and runs the callback. It reads the
 * buffer only after the writer is gone.
 */
#include "sheetpdf/sheetpdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <array>
#include <cstdio>
#include <memory>

#include "sheetpdf/sheetpainter.h"

namespace tw {

namespace {

// The toolkit's application object on the offscreen platform, made for one call where the
// program has none (the command line), with the toolkit's own messages kept quiet meanwhile:
// the command line's error stream carries its one line only.
class OffscreenToolkit {
  public:
    // When an application object already exists, as in the window, the guard does nothing: app_
    // stays empty, so the destructor also leaves the message handler alone.
    OffscreenToolkit() {
        if (QCoreApplication::instance())
            return;
        // The quiet handler goes in before the application is made, so the toolkit's start-up
        // messages are held back too.
        previous_ = qInstallMessageHandler(Quiet);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_.data());
    }
    ~OffscreenToolkit() {
        if (!app_)
            return;
        // The application goes before the old handler comes back, so the toolkit's shutdown
        // messages stay quiet as well.
        app_.reset();
        qInstallMessageHandler(previous_);
    }
    OffscreenToolkit(const OffscreenToolkit &) = delete;
    OffscreenToolkit &operator=(const OffscreenToolkit &) = delete;

  private:
    // Only fatal messages reach the error stream. Warnings, debug and info messages are dropped
    // for the guard's lifetime.
    static void Quiet(QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }

    // The argument strings are members because the toolkit requires argc and argv to stay valid
    // for the whole life of its application object. They are declared before app_, so they are
    // destroyed after it.
    std::array<char, 16> name_{"tonewright-cli"};
    std::array<char, 16> option_{"-platform"};
    std::array<char, 16> platform_{"offscreen"};
    int argc_ = 3;
    // Holds the three arguments argc_ counts, followed by the customary null pointer.
    std::array<char *, 4> argv_{name_.data(), option_.data(), platform_.data(), nullptr};
    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QGuiApplication> app_;
};

template <typename Paint>
std::vector<uint8_t> Pdf(PaperSize paper, const QString &title, const Paint &paint) {
    OffscreenToolkit toolkit;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tonewright"));
        // Every PaperSize other than Letter gives A4. The margins are in millimetres.
        writer.setPageLayout(
            QPageLayout(QPageSize(paper == PaperSize::Letter ? QPageSize::Letter : QPageSize::A4),
                        QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        paint(writer);
    }
    const QByteArray &bytes = buffer.data();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

std::vector<uint8_t> PatchSheetPdf(const PatchSheet &sheet, PaperSize paper) {
    QString title = QString::fromStdString(sheet.patch.name);
    if (sheet.other)
        title += QStringLiteral(" vs. ") + QString::fromStdString(sheet.other->name);
    // The number of pages the painter returns is not used here.
    return Pdf(paper, title, [&](QPdfWriter &writer) { PaintPatchSheet(writer, sheet); });
}

std::vector<uint8_t> BankListPdf(const BankList &list, PaperSize paper) {
    return Pdf(paper, QStringLiteral("Bank list ") + QString::fromStdString(list.source),
               [&](QPdfWriter &writer) { PaintBankList(writer, list); });
}

} // namespace tw
