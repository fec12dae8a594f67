// measure_greeting: prints figures of the greeting as a viewer meets it,
// computed from the committed content (data/fon.jpg, data/Cristmas.ogg, the
// verse text and the year mesh) with the scene's own camera, projection,
// light and verse colour:
//   - the contrast of the verse letters against the picture behind them over
//     the colour cycle, and whether every line stays inside the window;
//   - how large the snow flakes' bright part shows on screen;
//   - the year's brightness over the sky behind it (rendered off-screen);
//   - the music's length, loudness, true peak, loudness range, low-frequency
//     share and loop seam.
// Run from the repository root:  measure_greeting [--maps prefix]
// --maps also writes two PGM maps, in picture pixels, of where the year's
// reflection reads the picture and where the year hangs over it.
#include <GL/glu.h>
#include <GL/osmesa.h>
#include <turbojpeg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/picture_texture.h"
#include "audio_measures.h"
#include "platform/linux/glyph_outlines.h"
#include "scene/frame.h"
#include "scene/render_state.h"
#include "scene/verse.h"
#include "scene/year_model.h"

namespace {

constexpr double pi = 3.141592653589793;
const int viewWidth = 800, viewHeight = 600;
const double tanHalfFov = std::tan(sceneFieldOfViewDegrees / 2.0 * pi / 180.0);
const double eyeZ = sceneEyeDistance;  // the camera, looking at the origin down -z

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first
};

bool LoadJpeg(const char* path, Picture* picture) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    tjhandle decoder = tjInitDecompress();
    int subsampling = 0, colourspace = 0;
    bool ok = tjDecompressHeader3(decoder, bytes.data(), bytes.size(), &picture->width, &picture->height,
                                  &subsampling, &colourspace) == 0;
    if (ok) {
        picture->rgb.resize(static_cast<size_t>(picture->width) * picture->height * 3);
        ok = tjDecompress2(decoder, bytes.data(), bytes.size(), picture->rgb.data(), picture->width, 0,
                           picture->height, TJPF_RGB, TJFLAG_ACCURATEDCT) == 0;
    }
    tjDestroy(decoder);
    return ok;
}

double Linear(double encoded) {
    encoded = std::min(1.0, std::max(0.0, encoded));
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// Relative luminance of an sRGB-encoded colour, channels 0..1.
double Luminance(double r, double g, double b) {
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

double Contrast(double lighter, double darker) {
    if (lighter < darker) std::swap(lighter, darker);
    return (lighter + 0.05) / (darker + 0.05);
}

// Relative luminance of every pixel of a picture, top row first.
std::vector<double> LuminanceMap(const Picture& picture) {
    std::vector<double> map(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = Luminance(picture.rgb[i * 3] / 255.0, picture.rgb[i * 3 + 1] / 255.0,
                           picture.rgb[i * 3 + 2] / 255.0);
    return map;
}

// The picture's luminance at texture coordinates (s, t), t = 1 at the top row.
double PictureLuminance(const Picture& picture, const std::vector<double>& map, double s, double t) {
    int x = std::min(picture.width - 1, std::max(0, static_cast<int>(s * picture.width)));
    int y = std::min(picture.height - 1, std::max(0, static_cast<int>((1.0 - t) * picture.height)));
    return map[static_cast<size_t>(y) * picture.width + x];
}

// Lit colour of a surface with material colour c (colour material), normal n
// at eye-space point p: the scene's model and light ambient and its diffuse.
double LitChannel(double c, const double n[3], const double p[3]) {
    const float* light = sceneLightPosition;
    double l[3] = {light[0] - p[0], light[1] - p[1], light[2] - p[2]};
    double length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    double diffuse = std::max(0.0, (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / length);
    double ambient = double(sceneModelAmbient) + double(sceneLightAmbient);
    return std::min(1.0, std::max(0.0, ambient * c + double(sceneLightDiffuse) * diffuse * c));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// ---------------------------------------------------------------------------
// The verse.

struct LineShape {
    double inkLeft, inkRight, inkTop, inkBottom;  // em, from the line's origin on the baseline
    double advance;
};

bool MeasureLines(LineShape shapes[9], std::string* family) {
    FontHandle font = PlatformCreateFont("Arial");
    if (!font) return false;
    *family = FontFamilyName(font);
    GlyphMesh glyphs[256];
    for (int code = 0; code < 256; ++code)
        BuildGlyphMesh(font, static_cast<unsigned char>(code), 0.0f, 0.2f, &glyphs[code]);
    PlatformDeleteFont(font);
    for (int k = 0; k < 9; ++k) {
        const char* text = k < 8 ? verseLines[k] : signatureLine;
        LineShape shape{1e9, -1e9, -1e9, 1e9, 0.0};
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
            const GlyphMesh& glyph = glyphs[*c];
            if (glyph.metrics.blackBoxX > 0.0f && *c != ' ') {
                shape.inkLeft = std::min(shape.inkLeft, shape.advance + glyph.metrics.originX);
                shape.inkRight =
                    std::max(shape.inkRight, shape.advance + glyph.metrics.originX + glyph.metrics.blackBoxX);
                shape.inkTop = std::max(shape.inkTop, double(glyph.metrics.originY));
                shape.inkBottom =
                    std::min(shape.inkBottom, double(glyph.metrics.originY - glyph.metrics.blackBoxY));
            }
            shape.advance += glyph.advance;
        }
        shapes[k] = shape;
    }
    return true;
}

// Window pixel of a scene point given relative to the camera's target.
void ToWindow(double x, double y, double z, double* px, double* py) {
    double depth = eyeZ - z;
    *px = viewWidth / 2.0 * (1.0 + x / (depth * tanHalfFov * viewWidth / viewHeight));
    *py = viewHeight / 2.0 * (1.0 - y / (depth * tanHalfFov));
}

void MeasureVerse(const Picture& picture) {
    LineShape shapes[9];
    std::string family;
    if (!MeasureLines(shapes, &family)) {
        std::printf("verse: no face for \"Arial\"\n");
        return;
    }
    std::printf("Verse (face \"%s\")\n", family.c_str());

    const long frames = 60000;  // the colour, x and z cycles many times over
    std::vector<double> luminance = LuminanceMap(picture);
    std::vector<double> contrasts, frameContrasts;
    std::vector<double> lineContrasts[9];
    double overshoot[9] = {0};
    long framesOutside[9] = {0};
    for (long frame = 0; frame < frames; ++frame) {
        double a0 = 0.01 * frame, b0 = 0.0081 * frame;
        double colour[3] = {std::cos(a0), std::sin(b0), 1.0 - 0.5 * std::cos(a0 + b0)};
        double frameBackground = 0.0, frameLetters = 0.0;
        for (int k = 0; k < 9; ++k) {
            double a = a0 + 0.08 * k, b = b0 + 0.0648 * k;
            double x = 1.0 + 0.75 * std::cos(4 * a) + 4.0 + (k == 8 ? 4.0 : 0.0);
            double y = 4.0 + 0.75 * std::sin(4 * b) - 6.0 - (k == 8 ? 9.5 : k + 1.0);
            double z = -10.0 + 4.0 * std::cos((a + b) / 4.0) - 10.0;
            const LineShape& shape = shapes[k];
            // Inside the window: the front face's ink box, every edge.
            double left, top, right, bottom;
            ToWindow(x + shape.inkLeft, y + shape.inkTop, z, &left, &top);
            ToWindow(x + shape.inkRight, y + shape.inkBottom, z, &right, &bottom);
            double out = std::max({0.0, -left, -top, right - viewWidth, bottom - viewHeight});
            if (out > 0.0) ++framesOutside[k];
            overshoot[k] = std::max(overshoot[k], out);
            // Letter fronts face the viewer, normal (0, 0, 1).
            const double normal[3] = {0, 0, 1};
            const double eyePoint[3] = {x, y, z - eyeZ};
            double letter =
                Luminance(LitChannel(colour[0], normal, eyePoint), LitChannel(colour[1], normal, eyePoint),
                          LitChannel(colour[2], normal, eyePoint));
            // The picture behind the ink box, seen from the eye through the
            // letters onto the panel (z = 0, 16 x 12), on a grid of samples.
            double sum = 0.0;
            int count = 0;
            double scale = eyeZ / (eyeZ - z);
            for (double u = shape.inkLeft; u <= shape.inkRight; u += 0.2) {
                for (double v = 0.0; v <= 0.7; v += 0.1) {
                    double panelX = (x + u) * scale, panelY = (y + v) * scale;
                    sum += PictureLuminance(picture, luminance, (panelX + 8.0) / 16.0, (panelY + 6.0) / 12.0);
                    ++count;
                }
            }
            double background = sum / count;
            double contrast = Contrast(background, letter);
            if (k < 8) {
                contrasts.push_back(contrast);
                frameBackground += background / 8.0;
                frameLetters = letter;
            }
            lineContrasts[k].push_back(contrast);
        }
        frameContrasts.push_back(Contrast(frameBackground, frameLetters));
    }
    auto share = [](const std::vector<double>& values, double atLeast) {
        return 100.0 * std::count_if(values.begin(), values.end(), [&](double v) { return v >= atLeast; }) /
               static_cast<double>(values.size());
    };
    std::printf("  letters against the picture behind them, %ld frames, every verse line:\n", frames);
    std::printf(
        "    median %.2f : 1, at 4.5 : 1 or more %.1f %%, at 3 : 1 or more %.1f %%, 5th percentile %.2f : "
        "1\n",
        Median(contrasts), share(contrasts, 4.5), share(contrasts, 3.0), [&] {
            std::vector<double> c = contrasts;
            std::sort(c.begin(), c.end());
            return c[c.size() / 20];
        }());
    std::printf("    whole verse per frame: median %.2f : 1, at 4.5 : 1 or more %.1f %%\n",
                Median(frameContrasts), share(frameContrasts, 4.5));
    std::printf("  line  bytes  width em  median contrast  >= 4.5:1   frames outside  worst overshoot px\n");
    for (int k = 0; k < 9; ++k) {
        const char* text = k < 8 ? verseLines[k] : signatureLine;
        std::printf("  %-4s  %5zu  %8.2f  %12.2f : 1  %7.1f %%  %12.1f %%  %10.1f\n",
                    k < 8 ? std::to_string(k + 1).c_str() : "sig", std::strlen(text),
                    shapes[k].inkRight - shapes[k].inkLeft, Median(lineContrasts[k]),
                    share(lineContrasts[k], 4.5), 100.0 * framesOutside[k] / frames, overshoot[k]);
    }
}

// ---------------------------------------------------------------------------
// The snow: how large the flakes' bright part shows on screen.

// The flake's extent along its middle row and column where it is at least
// `level` of its brightest, as a share of the picture's side.
double FlakeExtent(const Picture& flake, double level) {
    std::vector<double> map = LuminanceMap(flake);
    double top = *std::max_element(map.begin(), map.end());
    int lowest = flake.width, highest = -1;
    for (int i = 0; i < flake.width; ++i) {
        bool bright = map[static_cast<size_t>(flake.height / 2) * flake.width + i] >= level * top ||
                      map[static_cast<size_t>(i) * flake.width + flake.width / 2] >= level * top;
        if (bright) {
            lowest = std::min(lowest, i);
            highest = std::max(highest, i);
        }
    }
    return highest < 0 ? 0.0 : (highest - lowest + 1.0) / flake.width;
}

void MeasureSnow(const Picture& flake) {
    double core = FlakeExtent(flake, 0.5), reach = FlakeExtent(flake, 0.1);
    // The snowfall as it runs: 512 flakes, heights -40..39 and depths 0..-63
    // drawn at random (here from a fixed generator), falling 0.1 a frame,
    // swaying with a shared phase; each a 2 x 2 square in eye space.
    struct Flake {
        double x, y, z;
    };
    std::vector<Flake> flakes(512);
    unsigned state = 12345u;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7fff);
    };
    for (Flake& f : flakes) {
        f.y = next() % 80 - 40.0;
        f.z = -(next() % 64);
    }
    const double halfHeight = tanHalfFov, halfWidth = tanHalfFov * viewWidth / viewHeight;
    double swayPhase = -65535.0;
    std::vector<double> visibleCounts, coreSizes;
    long framesWithGiant = 0;
    const int frames = 4000;
    for (int frame = 0; frame < frames; ++frame) {
        int visible = 0;
        double largest = 0.0;
        for (size_t i = 0; i < flakes.size(); ++i) {
            Flake& f = flakes[i];
            f.y -= 0.1;
            if (f.y <= -40.0) f.y = 40.0;
            f.x = 24.0 * std::sin(swayPhase * i / 131072.0);
            double depth = -f.z;
            if (depth < 0.1) continue;  // in front of the near plane
            if (std::fabs(f.x) - 1.0 > halfWidth * depth || std::fabs(f.y) - 1.0 > halfHeight * depth)
                continue;
            double side = 2.0 / depth * viewHeight / (2.0 * tanHalfFov);  // the square's side, pixels
            ++visible;
            coreSizes.push_back(side * core);
            largest = std::max(largest, side * reach);
        }
        swayPhase += 2.0;
        visibleCounts.push_back(visible);
        if (largest > 200.0) ++framesWithGiant;
    }
    std::sort(coreSizes.begin(), coreSizes.end());
    std::printf("Snow (%d frames of the fall)\n", frames);
    std::printf("  flake picture: bright core %.0f %% of the square, glow to a tenth %.0f %%\n", 100 * core,
                100 * reach);
    std::printf("  on screen: %.0f flakes; bright core smallest %.1f px, median %.1f px, largest %.0f px;\n",
                Median(visibleCounts), coreSizes.front(), coreSizes[coreSizes.size() / 2], coreSizes.back());
    std::printf("  frames with a flake whose glow spans more than 200 px: %.1f %%\n",
                100.0 * framesWithGiant / frames);
}

// ---------------------------------------------------------------------------
// The year, rendered off-screen the way a frame draws it.

void SetSceneState() {
    SetSceneProjection(viewWidth, viewHeight);
    SetFixedRenderingState();
}

GLuint MakeTexture(int width, int height, const unsigned char* rgb, bool nearest) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return texture;
}

// The panel with the given picture, as a frame draws the backdrop.
void DrawPanel(GLuint texture) {
    backdropTexture = texture;
    DrawBackdrop();
}

// The year with the given texture in the pose a frame gives it at clock.
void DrawYear(GLuint texture, float clock) {
    glPushMatrix();
    SwingYearModel(clock);
    PlaceYearModel();
    backdropTexture = texture;
    DrawYearModel();
    glPopMatrix();
}

// An RGBA GL read-back (bottom row first) as a binary PPM, top row first.
bool WritePpm(const std::string& path, const std::vector<unsigned char>& rgba) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", viewWidth, viewHeight);
    for (int row = viewHeight - 1; row >= 0; --row)
        for (int x = 0; x < viewWidth; ++x)
            std::fwrite(&rgba[(static_cast<size_t>(row) * viewWidth + x) * 4], 1, 3, file);
    return std::fclose(file) == 0;
}

bool WritePgm(const std::string& path, int width, int height, const std::vector<double>& values) {
    double top = *std::max_element(values.begin(), values.end());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P5\n%d %d\n255\n", width, height);
    for (double v : values) std::fputc(top > 0 ? static_cast<int>(255.0 * std::sqrt(v / top)) : 0, file);
    return std::fclose(file) == 0;
}

void MeasureYear(const Picture& picture, const char* mapsPrefix) {
    std::vector<unsigned char> pixels(viewWidth * viewHeight * 4), panel, year;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, viewWidth, viewHeight)) {
        std::printf("year: no off-screen GL context\n");
        return;
    }
    SetSceneState();
    // As the scene loads it: the picture's bottom row at t = 0.
    std::vector<unsigned char> bottomUp(picture.rgb.size());
    size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(&bottomUp[(picture.height - 1 - row) * rowBytes], &picture.rgb[row * rowBytes], rowBytes);
    GLuint backdrop = MakeTexture(picture.width, picture.height, bottomUp.data(), false);
    // A texture whose texels name their own place: 256 x 256, red = column,
    // green = row from the top, so a render shows where each pixel reads.
    const int code = 256;
    std::vector<unsigned char> coordinates(code * code * 3);
    for (int row = 0; row < code; ++row)
        for (int col = 0; col < code; ++col) {
            unsigned char* p = &coordinates[(static_cast<size_t>(code - 1 - row) * code + col) * 3];
            p[0] = static_cast<unsigned char>(col);
            p[1] = static_cast<unsigned char>(row);
            p[2] = 255;
        }
    GLuint coordinateTexture = MakeTexture(code, code, coordinates.data(), true);
    std::vector<double> readMap(code * code, 0.0), behindMap(code * code, 0.0);

    std::vector<double> ratios;
    double addedSum[3] = {0, 0, 0};
    long addedCount = 0;
    int rowLow = code, rowHigh = -1;
    std::vector<int> readRows;
    const int samples = 63;
    for (int i = 0; i < samples; ++i) {
        float clock = static_cast<float>(2.0 * pi * i / samples);
        // The panel alone, then with the year over it, as frames draw them.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        PlaceSceneCamera();
        glColor3f(1, 1, 1);
        DrawPanel(backdrop);
        glFinish();
        panel = pixels;
        glDepthFunc(GL_NOTEQUAL);
        glEnable(GL_DEPTH_TEST);
        DrawYear(backdrop, clock);
        glFinish();
        year = pixels;
        if (mapsPrefix && i == 0) WritePpm(std::string(mapsPrefix) + "-frame.ppm", year);
        // Where the year is: its own coordinate render, front-most surface.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDepthFunc(GL_LESS);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        DrawYear(coordinateTexture, clock);
        glFinish();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_LIGHTING);
        double withYear = 0.0, without = 0.0;
        long covered = 0;
        for (int y = 0; y < viewHeight; ++y) {
            for (int x = 0; x < viewWidth; ++x) {
                size_t at = (static_cast<size_t>(y) * viewWidth + x) * 4;
                if (pixels[at + 2] != 255) continue;  // not the year
                ++covered;
                withYear += Luminance(year[at] / 255.0, year[at + 1] / 255.0, year[at + 2] / 255.0);
                without += Luminance(panel[at] / 255.0, panel[at + 1] / 255.0, panel[at + 2] / 255.0);
                for (int c = 0; c < 3; ++c) addedSum[c] += (year[at + c] - panel[at + c]) / 255.0;
                ++addedCount;
                int readCol = pixels[at], readRow = pixels[at + 1];
                readMap[static_cast<size_t>(readRow) * code + readCol] += 1.0;
                readRows.push_back(readRow);
                rowLow = std::min(rowLow, readRow);
                rowHigh = std::max(rowHigh, readRow);
                // The panel point behind this pixel (rows of the GL buffer run bottom-up).
                double panelX = (x + 0.5 - viewWidth / 2.0) / (viewHeight / 2.0) * tanHalfFov * eyeZ;
                double panelY = (y + 0.5 - viewHeight / 2.0) / (viewHeight / 2.0) * tanHalfFov * eyeZ;
                int behindCol = static_cast<int>((panelX + 8.0) / 16.0 * code);
                int behindRow = static_cast<int>((1.0 - (panelY + 6.0) / 12.0) * code);
                if (behindCol >= 0 && behindCol < code && behindRow >= 0 && behindRow < code)
                    behindMap[static_cast<size_t>(behindRow) * code + behindCol] += 1.0;
            }
        }
        if (covered > 0) ratios.push_back(Contrast(withYear / covered, without / covered));
    }
    OSMesaDestroyContext(context);
    std::sort(readRows.begin(), readRows.end());
    std::printf("Year (%d poses over a full swing)\n", samples);
    std::printf("  brightness over the sky behind it: median %.2f : 1, lowest %.2f : 1\n", Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()));
    std::printf("  it adds on average (%.3f, %.3f, %.3f) to the sky\n", addedSum[0] / addedCount,
                addedSum[1] / addedCount, addedSum[2] / addedCount);
    std::printf("  its reflection reads picture rows %.0f-%.0f of %d (5th-95th percentile; all %.0f-%.0f)\n",
                readRows[readRows.size() / 20] * picture.height / double(code),
                readRows[readRows.size() * 19 / 20] * picture.height / double(code), picture.height,
                rowLow * picture.height / double(code), (rowHigh + 1) * picture.height / double(code));
    if (mapsPrefix) {
        WritePgm(std::string(mapsPrefix) + "-read.pgm", code, code, readMap);
        WritePgm(std::string(mapsPrefix) + "-behind.pgm", code, code, behindMap);
    }
}

// ---------------------------------------------------------------------------
// The music.

bool DecodeOgg(const char* path, StereoSignal* signal) {
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0) return false;
    vorbis_info* info = ov_info(&file, -1);
    signal->rate = static_cast<int>(info->rate);
    int channels = info->channels;
    float** pcm = nullptr;
    int section = 0;
    long got;
    while ((got = ov_read_float(&file, &pcm, 4096, &section)) > 0) {
        signal->left.insert(signal->left.end(), pcm[0], pcm[0] + got);
        signal->right.insert(signal->right.end(), pcm[channels > 1 ? 1 : 0], pcm[channels > 1 ? 1 : 0] + got);
    }
    ov_clear(&file);
    return got == 0 && !signal->left.empty();
}

void MeasureMusic(const char* path) {
    StereoSignal music;
    if (!DecodeOgg(path, &music)) {
        std::printf("music: cannot decode %s\n", path);
        return;
    }
    size_t frames = music.left.size();
    std::printf("Music (%s)\n", path);
    std::printf("  duration %.2f s at %d Hz\n", double(frames) / music.rate, music.rate);
    std::printf("  integrated loudness %.1f LUFS, true peak %.2f dBTP (looped), loudness range %.1f LU\n",
                IntegratedLoudness(music), TruePeakDb(music, true), LoudnessRange(music));
    std::vector<double> spectrum = PowerSpectrum(music);
    std::printf(
        "  energy by band: below 150 Hz %.1f %%, 150-500 Hz %.1f %%, 0.5-2 kHz %.1f %%, 2-5 kHz %.1f %%, "
        "above 5 kHz %.1f %%\n",
        100 * BandShare(spectrum, music.rate, 0, 150), 100 * BandShare(spectrum, music.rate, 150, 500),
        100 * BandShare(spectrum, music.rate, 500, 2000), 100 * BandShare(spectrum, music.rate, 2000, 5000),
        100 * BandShare(spectrum, music.rate, 5000, 1e9));
    // The loop seam: the step from the last frame to the first against the
    // steps inside the file, and the level on either side of it.
    std::vector<double> steps;
    for (size_t i = 1; i < frames; i += 7) {
        steps.push_back(std::fabs(music.left[i] - music.left[i - 1]));
        steps.push_back(std::fabs(music.right[i] - music.right[i - 1]));
    }
    std::sort(steps.begin(), steps.end());
    double seam = std::max(std::fabs(music.left[0] - music.left[frames - 1]),
                           std::fabs(music.right[0] - music.right[frames - 1]));
    auto rmsDb = [&](size_t from, size_t count) {
        double sum = 0;
        for (size_t i = from; i < from + count; ++i)
            sum += music.left[i] * music.left[i] + music.right[i] * music.right[i];
        return 10 * std::log10(sum / (2.0 * count) + 1e-12);
    };
    size_t window = static_cast<size_t>(music.rate / 20);
    std::printf(
        "  loop seam: jump %.4f (steps inside: median %.4f, 99.9th percentile %.4f); level %.1f dB before, "
        "%.1f dB after\n",
        seam, steps[steps.size() / 2], steps[steps.size() * 999 / 1000], rmsDb(frames - window, window),
        rmsDb(0, window));
}

}  // namespace

int main(int argc, char** argv) {
    const char* mapsPrefix = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--maps") == 0 && i + 1 < argc) {
            mapsPrefix = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: measure_greeting [--maps prefix]   (run from the repository root)\n");
            return 2;
        }
    }
    Picture picture;
    if (!LoadJpeg("data/fon.jpg", &picture)) {
        std::fprintf(stderr, "measure_greeting: cannot read data/fon.jpg (run from the repository root)\n");
        return 1;
    }
    std::printf("Picture data/fon.jpg: %d x %d\n", picture.width, picture.height);
    MeasureVerse(picture);
    Picture flake;
    if (LoadJpeg("data/snow.jpg", &flake))
        MeasureSnow(flake);
    else
        std::printf("snow: cannot read data/snow.jpg\n");
    MeasureYear(picture, mapsPrefix);
    MeasureMusic("data/Cristmas.ogg");
    return 0;
}
