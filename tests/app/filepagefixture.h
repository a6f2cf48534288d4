#pragma once
// The window on the virtual module for the file, ROM-list and naming tests: waits let the
// module answer, everything sent from start-up on is forgotten, and files are made in a
// folder of their own, apart from the program folder.

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "app/widgets/shellviews.h"
#include "synth/sysex.h"
#include "windowfixture.h"

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

class FilePageTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
    }

    void TearDown() override {
        UnblockProgramFolder();
        WindowTest::TearDown();
    }

    TMainForm &OpenOnModule(int deviceIndex = 0) {
        AttachModule(deviceIndex);
        TMainForm &w = Open();
        settle();
        service->SetRecording(true);
        service->ClearSent();
        dialogs.Clear();
        pauses.clear();
        return w;
    }

    void settle() {
        if (module)
            module->WaitIdle();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    Messages ToModule() const { return service->Sent(module->OutputIndex()); }

    QString WriteFile(const QString &name, const Bytes &bytes) {
        const QString path = files.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    static Bytes ReadFile(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = file.readAll();
        return Bytes(all.begin(), all.end());
    }

    // The file chosen in the file list, as a click on it would choose it.
    void ChooseFile(const QString &path) const {
        SyxFileList()->SetDirectory(QFileInfo(path).absolutePath());
        SyxFileList()->setCurrentIndex(SyxFileList()->Model()->index(path));
    }

    // Entries of a folder, sorted; folders end in "/".
    static QStringList Entries(const QString &folder) {
        QStringList names;
        for (const QFileInfo &info :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
            names << info.fileName() + (info.isDir() ? QStringLiteral("/") : QString());
        return names;
    }

    // Nothing can be created in the program folder any more: a plain file takes its place
    // (tests run as any user, so permissions alone would not do). Its entries are kept aside.
    void BlockProgramFolder() {
        const QString path = folder.path();
        aside_ = path + QStringLiteral(".aside");
        ASSERT_TRUE(QDir().rename(path, aside_));
        QFile blocker(path);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void UnblockProgramFolder() {
        if (aside_.isEmpty())
            return;
        QFile::remove(folder.path());
        QDir().rename(aside_, folder.path());
        aside_.clear();
    }

    QTemporaryDir files;

  private:
    QString aside_;
};
