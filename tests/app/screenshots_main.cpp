// tonewright-screenshots DIR: builds the window offscreen on the virtual module and saves a
// PNG of every page and every sub-page into DIR, and one of a patch's filter envelope page with
// the keyboard strip shown.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

#include "app/application.h"
#include "app/parts/keyboard.h"
#include "app/parts/transfer.h"
#include "app/widgets/eventtimer.h"
#include "app/window/mainform.h"
#include "app/window/midisetup.h"
#include "windowprobe.h"

namespace {
void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

bool Save(QWidget &window, const QDir &dir, const QString &name) {
    Settle();
    const QString file = dir.filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(file));
        return false;
    }
    std::printf("%s\n", qUtf8Printable(file));
    return true;
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tonewright-screenshots DIR\n");
        return 2;
    }
    // The pictures show the window on a screen of 1280 x 1024, where it needs no scrolling
    // (the offscreen platform's own screen is 800 x 600), with the built-in settings.
    QTemporaryDir scratch;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        QFile config(scratch.filePath(QStringLiteral("screen.json")));
        if (config.open(QIODevice::WriteOnly)) {
            config.write(R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": 1280,)"
                         R"( "height": 1024, "logicalDpi": 96}]})");
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
        }
    }
    TApplication app(argc, argv);
    QSettings settings(scratch.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    TMidiSetupOptions midi;
    midi.VirtualModule = true;
    midi.NoPlatformPorts = true;
    TMidiSetup setup(midi);
    TMainFormOptions options;
    options.Settings = &settings;
    // The Library and Banks pages show a collection of the run's own, never the user's.
    options.CollectionFile = scratch.filePath(QStringLiteral("collection.sqlite"));
    TMainForm form(options);
    form.show();
    form.CompleteStartUp();
    const TWindowProbe window(form);
    // The pictures show the window after its first detection, with the controls enabled.
    QElapsedTimer clock;
    clock.start();
    while ((window.Transfer().DetectingConnection() ||
            window.Find<TEventTimer>("TimerTimeout")->Enabled()) &&
           clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Settle();

    bool ok = true;
    QTabWidget *main = window.Find<QTabWidget>("ExtendedNotebookMain");
    for (int page = 0; page < main->count(); ++page) {
        QWidget *sheet = main->widget(page);
        main->setCurrentWidget(sheet);
        const QString name =
            QStringLiteral("%1_%2").arg(page, 2, 10, QLatin1Char('0')).arg(sheet->objectName());
        auto *sub = sheet->findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly);
        if (!sub) {
            ok = Save(form, dir, name) && ok;
            continue;
        }
        for (int subPage = 0; subPage < sub->count(); ++subPage) {
            sub->setCurrentIndex(subPage);
            ok = Save(form, dir,
                      QStringLiteral("%1_%2_%3")
                          .arg(name)
                          .arg(subPage)
                          .arg(sub->widget(subPage)->objectName())) &&
                 ok;
        }
        sub->setCurrentIndex(0);
    }
    // A patch of the module in the rows, its filter envelope's page with the picture, and the
    // keyboard strip below.
    QTreeWidget *tree = window.Find<QTreeWidget>("TreeViewPatches");
    tree->setCurrentItem(tree->topLevelItem(0));
    window.Keyboard().SetShown(true);
    main->setCurrentWidget(window.Find<QWidget>("TabSheetOSC12"));
    window.Find<QTabWidget>("ExtendedNotebookSub1")
        ->setCurrentWidget(window.Find<QWidget>("TabSheet_Filter1ADSR"));
    ok = Save(form, dir, QStringLiteral("11_Keyboard_TabSheet_Filter1ADSR")) && ok;
    window.Keyboard().SetShown(false);
    form.close();
    return ok ? 0 : 1;
}
