#pragma once

// Registers with the picture loader every picture class the program reads by extension or from
// the clipboard beyond the toolkit's own: the JPEG image for "jpeg" and "jpg". The
// program, zdtool and the tests call it once at start, so that all of them open a file of a
// name with the same decoder.
void RegisterPictureFormats();
