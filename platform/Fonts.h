#pragma once

// Maps the face names the program's windows ask for onto fonts this platform has
// ("ＭＳ Ｐゴシック" is drawn with IPAPGothic). Call once after the application object exists.
void RegisterFontSubstitutes();
