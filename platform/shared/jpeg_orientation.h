// One behaviour for a picture's orientation tag on every backend: the tag is
// ignored and the picture is shown as its pixels are stored. The desktop
// decoders never read it; a browser turns the picture by it whatever it is
// asked, so the page's copy of the file has the tag set to "as stored"
// before the browser sees it.
#pragma once

#include <cstddef>

// Sets every orientation tag (0x0112) in the EXIF block of a JPEG file, in
// its first image's directory and in the thumbnail's, to 1 (as stored).
// Bytes that are no JPEG, or whose EXIF block is damaged, are left as they
// are beyond what was already walked safely. The count of tags changed.
int IgnoreJpegOrientation(unsigned char* bytes, size_t size);
