/* shapelib's file layer for the DBF code: the C library's streams, and on Windows the same
 * with UTF-8 file names (SASetupUtf8Hooks), which is how shapelib's own file layer offers them
 * there. The copy of shapelib's sources that Debian ships with GDAL leaves this layer to GDAL,
 * so the cross build brings its own. */
#include "shapefil.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

static SAFile SADFOpen(const char *name, const char *access) {
    return (SAFile)fopen(name, access);
}

static SAOffset SADFRead(void *p, SAOffset size, SAOffset count, SAFile file) {
    return (SAOffset)fread(p, size, count, (FILE *)file);
}

static SAOffset SADFWrite(void *p, SAOffset size, SAOffset count, SAFile file) {
    return (SAOffset)fwrite(p, size, count, (FILE *)file);
}

static SAOffset SADFSeek(SAFile file, SAOffset offset, int whence) {
    return (SAOffset)fseek((FILE *)file, (long)offset, whence);
}

static SAOffset SADFTell(SAFile file) {
    return (SAOffset)ftell((FILE *)file);
}

static int SADFFlush(SAFile file) {
    return fflush((FILE *)file);
}

static int SADFClose(SAFile file) {
    return fclose((FILE *)file);
}

static int SADRemove(const char *name) {
    return remove(name);
}

static void SADError(const char *message) {
    fprintf(stderr, "%s\n", message);
}

void SASetupDefaultHooks(SAHooks *hooks) {
    hooks->FOpen = SADFOpen;
    hooks->FRead = SADFRead;
    hooks->FWrite = SADFWrite;
    hooks->FSeek = SADFSeek;
    hooks->FTell = SADFTell;
    hooks->FFlush = SADFFlush;
    hooks->FClose = SADFClose;
    hooks->Remove = SADRemove;
    hooks->Error = SADError;
    hooks->Atof = atof;
}

#ifdef SHPAPI_UTF8_HOOKS
/* The name in UTF-16 for the wide-character calls; NULL when it is not valid UTF-8. */
static wchar_t *SAUtf8ToWide(const char *text) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, NULL, 0);
    if (length <= 0)
        return NULL;
    wchar_t *wide = (wchar_t *)malloc(sizeof(wchar_t) * (size_t)length);
    if (wide != NULL &&
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, length) <= 0) {
        free(wide);
        wide = NULL;
    }
    return wide;
}

static SAFile SAUtf8FOpen(const char *name, const char *access) {
    wchar_t *wideName = SAUtf8ToWide(name);
    wchar_t *wideAccess = SAUtf8ToWide(access);
    FILE *file = wideName != NULL && wideAccess != NULL ? _wfopen(wideName, wideAccess) : NULL;
    free(wideName);
    free(wideAccess);
    return (SAFile)file;
}

static int SAUtf8Remove(const char *name) {
    wchar_t *wideName = SAUtf8ToWide(name);
    const int result = wideName != NULL ? _wremove(wideName) : -1;
    free(wideName);
    return result;
}

void SASetupUtf8Hooks(SAHooks *hooks) {
    SASetupDefaultHooks(hooks);
    hooks->FOpen = SAUtf8FOpen;
    hooks->Remove = SAUtf8Remove;
}
#endif
