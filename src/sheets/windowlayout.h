#pragma once
// The layout table of the editing pages (plain C++: which container and line hold each row,
// and the rows' captions), from the params library or, until it has moved there, from among
// the window's sources, whose copy this library compiles in as well (CMakeLists.txt).
#if __has_include("params/parameterlayout.h")
#include "params/parameterlayout.h"
#else
#include "app/parameterlayout.h"
#endif
