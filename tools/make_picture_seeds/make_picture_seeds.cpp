// Writes small JPEGs of every kind the picture loader meets, as the starting
// corpus of its fuzz target: baseline and progressive, Huffman and arithmetic
// coding, each common subsampling, greyscale, RGB stored as RGB, CMYK with and
// without Adobe's marker, YCCK, restart intervals, a single pixel, odd sides,
// and an EXIF block with an orientation tag (which the page sets to "as
// stored" before the browser decodes).
#include <cstdio>

#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Encodes a fixed table of small pictures to JPEG with libjpeg and writes one file per table row
// into the folder named on the command line. Each row goes through WriteSeed, which derives the
// input channel count, has Paint generate the pixels, compresses them in memory and then saves the
// result. Nothing is random and no state passes between rows, so a row can be added or changed
// alone. The first failed write ends the run with status 1, leaving earlier files in place.
struct Seed {
    // Becomes the file name before .jpg, so a duplicate would overwrite the earlier picture.
    const char* name;
    int width, height;
    J_COLOR_SPACE storedAs;
    int horizontalSampling, verticalSampling;  // of the first component; the rest 1 x 1
    bool progressive;
    bool arithmetic;
    // Counted in MCU rows, not pixel rows; 0 writes no restart markers. In restarts_420 an MCU is
    // 16 x 16 pixels, so 40 x 24 gives two rows of three MCUs and a restart interval of 3.
    int restartRows;
    bool adobeMarker;
    int quality;
    int exifOrientation = 0;  // 0: no EXIF block
};

// Initialisers are positional, so a new field belongs at the end with a default, as
// exifOrientation has. Odd sizes leave partly filled MCUs: baseline_422 is 17 x 9 with 16 x 8
// MCUs, so it needs 2 x 2 of them.
const Seed seeds[] = {
    {"baseline_420", 24, 16, JCS_YCbCr, 2, 2, false, false, 0, false, 75},
    {"baseline_422", 17, 9, JCS_YCbCr, 2, 1, false, false, 0, false, 90},
    {"baseline_444", 16, 16, JCS_YCbCr, 1, 1, false, false, 0, false, 100},
    {"baseline_411", 32, 8, JCS_YCbCr, 4, 1, false, false, 0, false, 80},
    {"progressive_420", 23, 19, JCS_YCbCr, 2, 2, true, false, 0, false, 85},
    {"arithmetic_444", 16, 12, JCS_YCbCr, 1, 1, false, true, 0, false, 90},
    {"arithmetic_progressive", 20, 20, JCS_YCbCr, 2, 2, true, true, 0, false, 80},
    {"restarts_420", 40, 24, JCS_YCbCr, 2, 2, false, false, 1, false, 70},
    {"greyscale", 13, 7, JCS_GRAYSCALE, 1, 1, false, false, 0, false, 90},
    {"greyscale_progressive", 16, 16, JCS_GRAYSCALE, 1, 1, true, false, 0, false, 90},
    {"stored_rgb", 12, 12, JCS_RGB, 1, 1, false, false, 0, false, 95},
    {"cmyk_adobe", 16, 16, JCS_CMYK, 1, 1, false, false, 0, true, 90},
    {"cmyk_plain", 16, 8, JCS_CMYK, 1, 1, false, false, 0, false, 90},
    {"ycck_adobe", 16, 16, JCS_YCCK, 2, 2, false, false, 0, true, 90},
    {"ycck_progressive", 16, 16, JCS_YCCK, 1, 1, true, false, 0, true, 90},
    {"one_pixel", 1, 1, JCS_YCbCr, 1, 1, false, false, 0, false, 90},
    {"one_row", 33, 1, JCS_YCbCr, 2, 2, false, false, 0, false, 90},
    {"one_column", 1, 29, JCS_YCbCr, 2, 2, false, false, 0, false, 90},
    {"exif_orientation_6", 32, 16, JCS_YCbCr, 2, 2, false, false, 0, false, 85, 6},
};

// A few smooth colour ramps: enough detail that every coefficient kind occurs.
std::vector<unsigned char> Paint(const Seed& seed, int components) {
    std::vector<unsigned char> pixels(static_cast<size_t>(seed.width) * seed.height * components);
    for (int y = 0; y < seed.height; ++y) {
        for (int x = 0; x < seed.width; ++x) {
            for (int c = 0; c < components; ++c) {
                // Even channels ramp down the picture and odd ones across it. A side of one pixel
                // divides by 1 instead of 0.
                int value = (x * 255 / (seed.width > 1 ? seed.width - 1 : 1)) * (c % 2) +
                            (y * 255 / (seed.height > 1 ? seed.height - 1 : 1)) * ((c + 1) % 2);
                // The wrap keeps values in 0..255 and adds hard edges: in baseline_420, channel 1
                // at x = 23, y = 0 is 255 + 40 + 27 = 322, stored as 66.
                value = (value + 40 * c + ((x ^ y) & 3) * 9) % 256;
                pixels[(static_cast<size_t>(y) * seed.width + x) * components + c] =
                    static_cast<unsigned char>(value);
            }
        }
    }
    return pixels;
}

bool WriteSeed(const Seed& seed, const std::string& folder) {
    // Channels handed to the encoder: YCbCr is fed as RGB and YCCK as CMYK, and libjpeg converts
    // them.
    int components = seed.storedAs == JCS_GRAYSCALE                             ? 1
                     : (seed.storedAs == JCS_CMYK || seed.storedAs == JCS_YCCK) ? 4
                                                                                : 3;
    std::vector<unsigned char> pixels = Paint(seed, components);

    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    // The standard handler exits the process on a fatal libjpeg error, so the calls below have no
    // status to check.
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // Starting from null and 0, libjpeg allocates the buffer itself and grows it as needed; the
    // caller must free it.
    jpeg_mem_dest(&encoder, &memory, &size);
    encoder.image_width = static_cast<JDIMENSION>(seed.width);
    encoder.image_height = static_cast<JDIMENSION>(seed.height);
    encoder.input_components = components;
    encoder.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    // Reads in_color_space, so that must be set first; it also resets the settings changed below.
    jpeg_set_defaults(&encoder);
    jpeg_set_colorspace(&encoder, seed.storedAs);
    for (int i = 0; i < encoder.num_components; ++i) {
        // Replaces the sampling factors chosen by jpeg_set_colorspace, so it must follow it. In
        // ycck_adobe this halves K as well as the chroma, both ways.
        encoder.comp_info[i].h_samp_factor = i == 0 ? seed.horizontalSampling : 1;
        encoder.comp_info[i].v_samp_factor = i == 0 ? seed.verticalSampling : 1;
    }
    jpeg_set_quality(&encoder, seed.quality, TRUE);
    // Builds its scan script from the component count and stored colour space, so both must be
    // final here.
    if (seed.progressive) jpeg_simple_progression(&encoder);
    encoder.arith_code = seed.arithmetic ? TRUE : FALSE;
    encoder.restart_in_rows = seed.restartRows;
    // jpeg_set_colorspace turns this marker on for RGB, CMYK and YCCK; setting it afterwards is
    // what makes cmyk_plain differ from cmyk_adobe.
    encoder.write_Adobe_marker = seed.adobeMarker ? TRUE : FALSE;
    jpeg_start_compress(&encoder, TRUE);
    if (seed.exifOrientation != 0) {
        // "Exif\0\0", a big-endian TIFF header, one directory of one entry
        // (orientation, a short), no next directory.
        const unsigned char exif[] = {'E',  'x',
                                      'i',  'f',
                                      0,    0,
                                      'M',  'M',
                                      0,    42,
                                      0,    0,
                                      0,    8,
                                      0,    1,
                                      0x01, 0x12,
                                      0,    3,
                                      0,    0,
                                      0,    1,
                                      0,    static_cast<unsigned char>(seed.exifOrientation),
                                      0,    0,
                                      0,    0,
                                      0,    0};
        // Extra markers must go between jpeg_start_compress and the first scanline.
        jpeg_write_marker(&encoder, JPEG_APP0 + 1, exif, sizeof exif);
    }
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW row = &pixels[static_cast<size_t>(encoder.next_scanline) * seed.width * components];
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    // Flushes the last data and sets the final memory and size, which the write below relies on.
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);

    std::string path = folder + "/" + seed.name + ".jpg";
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(memory, 1, size, file) == size;
    // fclose comes first in the expression so that the file is closed even after a short write;
    // its result also catches a failed flush.
    if (file) ok = std::fclose(file) == 0 && ok;
    std::free(memory);
    if (!ok) std::fprintf(stderr, "make_picture_seeds: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_picture_seeds <output folder>\n");
        return 2;
    }
    for (const Seed& seed : seeds) {
        if (!WriteSeed(seed, argv[1])) return 1;
    }
    return 0;
}
