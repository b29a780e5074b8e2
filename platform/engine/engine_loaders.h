// The resource loaders of the engine: bitmaps (".jpg", ".png", ".gif",
// ".bmp"; the engine formats ".dbm" and ".bm8" are refused), shapes (".dts",
// any file recognised as glTF binary) and material lists (".dml", refused).
#pragma once

void engine_register_loaders(void);
