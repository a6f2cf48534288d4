// The window's connection to the collection's database.

#include "app/window/collectionfile.h"

#include "collection/collection.h"

// An empty path falls back to tw::DefaultCollectionPath; nothing is opened here.
TCollectionFile::TCollectionFile(std::filesystem::path file)
    : file_(file.empty() ? tw::DefaultCollectionPath() : std::move(file)) {}

TCollectionFile::~TCollectionFile() = default;

tw::Collection *TCollectionFile::Get() {
    // tried_ is set before opening, so only one attempt is made even when it fails. Later calls
    // return the same pointer, which is null after a refusal.
    if (!tried_) {
        tried_ = true;
        tw::CollectionOpen opened = tw::Collection::Open(file_);
        collection_ = std::move(opened.collection);
        error_ = opened.error;
    }
    return collection_.get();
}
