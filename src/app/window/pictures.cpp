/*
 * Registers the pictures resource at most once per process, through the initialization of a
 * function-local static.
 */
#include "app/window/pictures.h"

#include <QtGlobal>

static void InitPicturesOnce() {
#ifdef TONEWRIGHT_HAVE_PICTURES
    Q_INIT_RESOURCE(pictures);
#endif
}

void InitPictures() {
    static const bool done = (InitPicturesOnce(), true);
    (void)done;
}
