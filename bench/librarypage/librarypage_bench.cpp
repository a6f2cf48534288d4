// librarypage_bench [RUNS]: the Library page of a fresh window, offscreen, on a collection of
// 100,000 patches (the tree of bench/collection/collectiontree.h, imported once into a
// collection of the bench's own). For each of RUNS windows (default 5) it prints the time
// from the page's tab chosen to its first rows drawn: the collection opened, the whole list
// found in name order and the rows on screen read. Then, on the last window, the time of a
// filter typed letter by letter, each keystroke to its rows drawn, and of the list sorted by
// the date added.

// Before Qt's headers: Qt defines "slots" as a word of its own, and a bank has slots.
#include "collection/collection.h"
#include "collectiontree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/application.h"
#include "app/parts/librarypage.h"
#include "app/window/mainform.h"
#include "app/window/midisetup.h"
#include "windowprobe.h"

namespace {

namespace fs = std::filesystem;

double TimeMs(const std::function<void()> &f) {
    QElapsedTimer clock;
    clock.start();
    f();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);

    const fs::path scratch =
        fs::temp_directory_path() / ("tw-librarypage-bench-" + std::to_string(::getpid()));
    const fs::path file = scratch / "collection.sqlite";
    std::printf("making the tree and importing it ...\n");
    collectiontree::MakeTree(scratch / "tree");
    {
        tw::CollectionOpen open = tw::Collection::Open(file);
        const double ms = TimeMs([&] { open.collection->Import({scratch / "tree"}); });
        std::printf("%zu patches imported in %.0f ms\n", open.collection->Count().value, ms);
    }

    TMidiSetupOptions midi;
    midi.VirtualModule = true;
    midi.NoPlatformPorts = true;
    TMidiSetup setup(midi);
    // A settings file of the bench's own, so that the user's Library page state plays no part.
    QSettings settings(QString::fromStdString((scratch / "settings.ini").string()),
                       QSettings::IniFormat);

    std::vector<double> opened;
    std::unique_ptr<TMainForm> window;
    for (int i = 0; i < runs; ++i) {
        TMainFormOptions options;
        options.CollectionFile = QString::fromStdString(file.string());
        options.Settings = &settings;
        options.ResetSettings = true;
        options.HistoryFolder = QString::fromStdString((scratch / "history").string());
        window.reset();
        window = std::make_unique<TMainForm>(options);
        window->show();
        window->CompleteStartUp();
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        const TWindowProbe w(*window);
        QTreeView *list = w.Find<QTreeView>("TreeViewLibrary");
        QTabWidget *notebook = w.Find<QTabWidget>("ExtendedNotebookMain");
        QWidget *tab = w.Find<QWidget>("TabSheet_Library");
        const double ms = TimeMs([&] {
            notebook->setCurrentWidget(tab);
            list->viewport()->repaint();
        });
        std::printf("run %d: %zu rows, the first drawn in %.1f ms\n", i + 1,
                    w.LibraryPage().Keys().size(), ms);
        opened.push_back(ms);
    }
    std::printf("page opened to its first rows: median %.1f ms, longest %.1f ms\n", Median(opened),
                *std::max_element(opened.begin(), opened.end()));

    const TWindowProbe w(*window);
    TLibraryPage &page = w.LibraryPage();
    QLineEdit *filter = w.Find<QLineEdit>("EditLibraryFilter");
    QTreeView *list = w.Find<QTreeView>("TreeViewLibrary");
    const QString typed = QStringLiteral("glass");
    for (qsizetype n = 1; n <= typed.size(); ++n) {
        const double ms = TimeMs([&] {
            filter->setText(typed.left(n));
            list->viewport()->repaint();
        });
        std::printf("filter \"%s\": %zu rows drawn in %.1f ms\n", qPrintable(typed.left(n)),
                    page.Keys().size(), ms);
    }
    const double cleared = TimeMs([&] {
        filter->clear();
        list->viewport()->repaint();
    });
    std::printf("filter cleared: %zu rows drawn in %.1f ms\n", page.Keys().size(), cleared);
    int added = 0;
    while (added < list->model()->columnCount() &&
           list->model()->headerData(added, Qt::Horizontal) != QStringLiteral("Added"))
        ++added;
    const double sorted = TimeMs([&] {
        list->header()->setSortIndicator(added, Qt::DescendingOrder);
        list->viewport()->repaint();
    });
    std::printf("sorted by date added: %zu rows drawn in %.1f ms\n", page.Keys().size(), sorted);

    window.reset();
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return 0;
}
