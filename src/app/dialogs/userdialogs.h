#pragma once
// Everything the window shows or asks the user in a modal box goes through TUserDialogs,
// so that window tests record what would be shown instead of blocking on a box.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>

class QPrinter;
class QWidget;

// A file to write, as the user chose it: its name (empty when the choice was cancelled) and
// the filter chosen, by its place in the list of filters.
struct TChosenFile {
    QString File;
    int Filter = -1;
};

class TUserDialogs {
  public:
    virtual ~TUserDialogs() = default;

    // A message box with an OK button.
    virtual void ShowMessage(const QString &text) = 0;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const QString &text) = 0;
    // The display of an error that a handler did not catch: a modal error box.
    virtual void ShowException(const QString &text) = 0;
    // Opens a web address in the system's default browser; false when that failed.
    virtual bool OpenUrl(const QUrl &url) = 0;
    // A folder chosen by the user, the choice starting at start; empty when it was cancelled.
    virtual QString ChooseFolder(const QString &caption, const QString &start) = 0;
    // Existing files chosen by the user (the filter as Qt's file dialogs take it); empty when
    // it was cancelled.
    virtual QStringList ChooseFiles(const QString &caption, const QString &start,
                                    const QString &filter) = 0;
    // A file to write, the choice starting at start; filters as "PDF document (*.pdf)".
    virtual TChosenFile ChooseFileToSave(const QString &caption, const QString &start,
                                         const QStringList &filters) = 0;
    // The system's print dialog for the printer; true when the user chose to print.
    virtual bool AskPrint(QPrinter &printer) = 0;
};

// The real boxes, over the window given (their parent).
class TMessageBoxDialogs : public TUserDialogs {
  public:
    explicit TMessageBoxDialogs(QWidget *parent) : parent_(parent) {}
    void ShowMessage(const QString &text) override;
    bool AskYesNo(const QString &text) override;
    void ShowException(const QString &text) override;
    bool OpenUrl(const QUrl &url) override;
    QString ChooseFolder(const QString &caption, const QString &start) override;
    QStringList ChooseFiles(const QString &caption, const QString &start,
                            const QString &filter) override;
    TChosenFile ChooseFileToSave(const QString &caption, const QString &start,
                                 const QStringList &filters) override;
    bool AskPrint(QPrinter &printer) override;

  private:
    QWidget *parent_;
};

// Records what would be shown; answers questions from a queue (No once it is empty), folder
// choices, file choices and files to save from three more (cancelled once they are empty) and
// reports every web address as opened; a print dialog is answered by PrintAnswer, the printer
// then writing a PDF file to PrintFile where one is given.
class TRecordingDialogs : public TUserDialogs {
  public:
    void ShowMessage(const QString &text) override { Messages << text; }
    bool AskYesNo(const QString &text) override {
        Questions << text;
        if (Answers.empty())
            return false;
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void ShowException(const QString &text) override { Exceptions << text; }
    bool OpenUrl(const QUrl &url) override {
        Urls << url.toString();
        return OpenUrlResult;
    }
    QString ChooseFolder(const QString &caption, const QString &) override {
        FolderCaptions << caption;
        if (Folders.empty())
            return {};
        const QString folder = Folders.front();
        Folders.pop_front();
        return folder;
    }
    QStringList ChooseFiles(const QString &caption, const QString &, const QString &) override {
        FileCaptions << caption;
        if (Files.empty())
            return {};
        const QStringList files = Files.front();
        Files.pop_front();
        return files;
    }
    TChosenFile ChooseFileToSave(const QString &caption, const QString &,
                                 const QStringList &filters) override {
        SaveCaptions << caption;
        SaveFilters = filters;
        if (FilesToSave.empty())
            return {};
        const TChosenFile file = FilesToSave.front();
        FilesToSave.pop_front();
        return file;
    }
    bool AskPrint(QPrinter &printer) override;
    void Clear() {
        Messages.clear();
        Questions.clear();
        Exceptions.clear();
        Urls.clear();
        Answers.clear();
        FolderCaptions.clear();
        Folders.clear();
        FileCaptions.clear();
        Files.clear();
        SaveCaptions.clear();
        FilesToSave.clear();
        PrintDialogs = 0;
    }

    QStringList Messages;
    QStringList Questions;
    QStringList Exceptions;
    QStringList Urls;
    std::deque<bool> Answers;
    QStringList FolderCaptions;
    std::deque<QString> Folders;
    QStringList FileCaptions;
    std::deque<QStringList> Files;
    bool OpenUrlResult = true;
    QStringList SaveCaptions;
    QStringList SaveFilters; // of the last choice
    std::deque<TChosenFile> FilesToSave;
    int PrintDialogs = 0;
    bool PrintAnswer = false;
    QString PrintFile;
};
