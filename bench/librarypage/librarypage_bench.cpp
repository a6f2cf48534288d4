// librarypage_bench DIR [RUNS] [--cold]: the Library page of a fresh window, offscreen, opened
// on DIR RUNS times (default 5). For each run it prints the time from the folder's choice to
// its first full listing drawn, and the longest gap between two turns of the event loop
// meanwhile (a paint can come no later than that). Then, on the last window, the time to
// list the folder again from memory and the time of one keystroke in the filter box.
// --cold drops the page cache before each run (root only: /proc/sys/vm/drop_caches).
//
// The tree is the one library_bench --make-tree writes; librarypage_bench.sh makes it.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <unistd.h>

#include "app/application.h"
#include "app/parts/librarypage.h"
#include "app/window/mainform.h"
#include "app/window/midisetup.h"

namespace {

bool DropPageCache() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    return static_cast<bool>(drop.flush());
}

struct Run {
    double listedMs = 0; // choice to the whole listing drawn
    double longestGapMs = 0;
    size_t rows = 0;
};

// Opens folder on the window's Library page and turns the event loop until the listing is
// complete, timing every turn.
Run Measure(TMainForm &window, const QString &folder) {
    TLibraryPage &library = window.LibraryPage();
    TLibraryPageWidgets &page = window.LibraryPageWidgets();
    Run run;
    QElapsedTimer clock;
    QElapsedTimer sinceTurn;
    QEventLoop loop;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        run.longestGapMs = std::max(run.longestGapMs, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
        if (!library.Scanning())
            loop.quit();
    });
    clock.start();
    sinceTurn.start();
    page.EditLibraryFolder->setText(folder);
    library.OpenFolder();
    turn.start();
    loop.exec();
    page.TreeViewLibrary->viewport()->repaint();
    run.listedMs = clock.nsecsElapsed() / 1e6;
    run.rows = library.Rows().size();
    return run;
}

double TimeMs(const std::function<void()> &f) {
    QElapsedTimer clock;
    clock.start();
    f();
    return clock.nsecsElapsed() / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: librarypage_bench DIR [RUNS] [--cold]\n");
        return 2;
    }
    const bool cold = argc > 3 && std::strcmp(argv[3], "--cold") == 0;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString other = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/folder-0");

    TMidiSetupOptions midi;
    midi.VirtualModule = true;
    midi.NoPlatformPorts = true;
    TMidiSetup setup(midi);

    std::vector<double> listed, gaps;
    std::unique_ptr<TMainForm> window;
    for (int i = 0; i < runs; ++i) {
        window = std::make_unique<TMainForm>();
        window->show();
        window->CompleteStartUp();
        window->ShowPage(window->Notebook().TabSheet_Library);
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        if (cold && !DropPageCache()) {
            std::fprintf(stderr, "cannot drop the page cache (root only)\n");
            return 1;
        }
        const Run run = Measure(*window, folder);
        std::printf("run %d: %zu rows listed in %.1f ms, longest gap between event-loop turns "
                    "%.1f ms\n",
                    i + 1, run.rows, run.listedMs, run.longestGapMs);
        listed.push_back(run.listedMs);
        gaps.push_back(run.longestGapMs);
    }
    std::printf("%s: first full listing median %.1f ms, longest gap median %.1f ms (max %.1f)\n",
                cold ? "cold" : "warm", Median(listed), Median(gaps),
                *std::max_element(gaps.begin(), gaps.end()));

    // Another folder, then the first again: listed from memory before its refresh.
    TLibraryPage &library = window->LibraryPage();
    TLibraryPageWidgets &page = window->LibraryPageWidgets();
    Measure(*window, other);
    const double again = TimeMs([&] {
        page.EditLibraryFolder->setText(folder);
        library.OpenFolder();
        page.TreeViewLibrary->viewport()->repaint();
    });
    std::printf("listed again from memory: %zu rows in %.1f ms\n", library.Rows().size(), again);
    while (library.Scanning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double key = TimeMs([&] {
        page.EditLibraryFilter->setText(QStringLiteral("patch 12"));
        page.TreeViewLibrary->viewport()->repaint();
    });
    std::printf("one keystroke in the filter: %zu rows in %.1f ms\n", library.Rows().size(), key);
    return 0;
}
