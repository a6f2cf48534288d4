#pragma once
// Registers the window's pictures (the ":/pictures/..." resources). The resources live in a
// static library, so they must be registered once by name before the first picture is read;
// without the picture files the pictures stay empty.
void InitPictures();
