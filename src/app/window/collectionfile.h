#pragma once
// The window's one connection to the collection's database, shared by the pages that show or
// change the collection (the Library page, the Banks page). It is opened when a page first
// needs it, not at start-up, so that a large collection costs the start-up nothing; a file
// that is refused (not a database, in use by another program, made by a newer version) is
// left as it is, and the reason is kept for the pages to show.

#include <filesystem>
#include <memory>
#include <string>

namespace tw {
class Collection;
}

class TCollectionFile {
  public:
    // file empty: the collection the command line uses as well.
    explicit TCollectionFile(std::filesystem::path file = {});
    ~TCollectionFile();
    TCollectionFile(const TCollectionFile &) = delete;
    TCollectionFile &operator=(const TCollectionFile &) = delete;

    // The open collection; opened at the first call (the folder made where it is missing).
    // nullptr where it was refused: Error() says why. A refused file is not tried again.
    tw::Collection *Get();
    // "PATH: reason" of the refusal, or empty.
    const std::string &Error() const { return error_; }
    const std::filesystem::path &File() const { return file_; }

  private:
    std::filesystem::path file_;
    std::unique_ptr<tw::Collection> collection_;
    std::string error_;
    bool tried_ = false;
};
