// Draws the program's icon from one description of its shapes, so the vector
// and the bitmap versions always agree:
//   solvinter.svg          scalable, for desktops that take SVG icons;
//   solvinter-N.png        N = 48, 128, 256: the sizes the desktop entry asks
//                          for in the hicolor theme; 180, 192 and 512: the web
//                          page's touch icon and its home-screen icons;
//   solvinter.ico          16, 32, 48 and 256 px (PNG-compressed entries), the
//                          Windows program's file icon.
// The icon is a six-armed snow crystal, white with a blue tint, on a rounded
// night-blue tile with a vertical gradient. Bitmaps are drawn with 4 x 4
// samples per pixel. The output depends on nothing but this file.
//
// Usage: make_icon <output folder>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The shapes, in units of the icon's side (0..1, y down).

struct Stroke {
    // The end points are the centres of the caps, so the ink reaches half the width beyond them.
    double x0, y0, x1, y1, width;  // a line with round caps
};

// Both are fractions of the side: the tile runs from 0.03 to 0.97, with corners rounded at radius
// 0.18.
const double tileInset = 0.03;
const double tileRadius = 0.18;
const double pi = 3.14159265358979323846;

// Channels run from 0 to 1 and are scaled to 0..255 only on output.
struct Rgb {
    double r, g, b;
};
const Rgb tileTop = {0x1f / 255.0, 0x4a / 255.0, 0x8c / 255.0};
const Rgb tileBottom = {0x08 / 255.0, 0x14 / 255.0, 0x30 / 255.0};
const Rgb crystal = {0xee / 255.0, 0xf6 / 255.0, 0xff / 255.0};

// Six arms, each with three pairs of side branches that point outwards at
// 60 degrees, and a hexagon round the centre.
std::vector<Stroke> CrystalStrokes() {
    const double cx = 0.5, cy = 0.5;
    // An arm's cap ends 0.38 + 0.025 = 0.405 from the centre, inside the tile's edge at 0.47. Keep
    // that margin when changing the lengths, as the bitmap clips the crystal to the tile and the
    // SVG does not.
    const double armLength = 0.38, armWidth = 0.05, branchWidth = 0.038;
    struct Branch {
        double at, length;
    };
    // The first number is the distance from the centre along the arm, the second the branch's
    // length; branches get shorter towards the tip.
    const Branch branches[] = {{0.15, 0.11}, {0.25, 0.085}, {0.33, 0.05}};
    std::vector<Stroke> strokes;
    for (int arm = 0; arm < 6; ++arm) {
        // With y pointing down, -pi/2 is straight up, so arm 0 runs from (0.5, 0.5) to (0.5,
        // 0.12).
        double angle = -pi / 2 + arm * pi / 3;
        double dx = std::cos(angle), dy = std::sin(angle);
        strokes.push_back({cx, cy, cx + dx * armLength, cy + dy * armLength, armWidth});
        for (const Branch& branch : branches) {
            double bx = cx + dx * branch.at, by = cy + dy * branch.at;
            for (int side : {-1, 1}) {
                double branchAngle = angle + side * pi / 3;
                strokes.push_back({bx, by, bx + std::cos(branchAngle) * branch.length,
                                   by + std::sin(branchAngle) * branch.length, branchWidth});
            }
        }
    }
    const double hexRadius = 0.075;
    for (int corner = 0; corner < 6; ++corner) {
        // Corners start at angle 0 while the arms start at -90 degrees, both in steps of 60, so
        // each arm crosses the middle of a hexagon side and not a corner.
        double a0 = corner * pi / 3, a1 = (corner + 1) * pi / 3;
        strokes.push_back({cx + std::cos(a0) * hexRadius, cy + std::sin(a0) * hexRadius,
                           cx + std::cos(a1) * hexRadius, cy + std::sin(a1) * hexRadius, branchWidth});
    }
    // 48 strokes in all: six arms of one line and six branches each, and the six hexagon sides.
    return strokes;
}

// Projects the point onto the line and measures the distance to the nearest point of the segment.
// The stroke must have some length, since its squared length is the divisor.
bool InsideStroke(const Stroke& s, double x, double y) {
    double vx = s.x1 - s.x0, vy = s.y1 - s.y0;
    double t = ((x - s.x0) * vx + (y - s.y0) * vy) / (vx * vx + vy * vy);
    // Holding t within the segment is what makes the caps round: past an end, the distance is
    // taken to the end point itself.
    t = std::clamp(t, 0.0, 1.0);
    double ex = x - (s.x0 + vx * t), ey = y - (s.y0 + vy * t);
    // Compares squares to spare a root: a width of 0.05 allows a distance of 0.025, that is
    // 0.000625 squared.
    return ex * ex + ey * ey <= s.width * s.width / 4;
}

// Measures from the nearest point of an inner square, 0.21 to 0.79, which rounds the corners
// without a case for each. At (0.05, 0.5) the squared distance is 0.0256, within 0.0324; at (0.05,
// 0.05) it is 0.0512, so that corner point is outside.
bool InsideTile(double x, double y) {
    double lo = tileInset + tileRadius, hi = 1 - tileInset - tileRadius;
    double nx = std::clamp(x, lo, hi), ny = std::clamp(y, lo, hi);
    double ex = x - nx, ey = y - ny;
    return ex * ex + ey * ey <= tileRadius * tileRadius;
}

Rgb TileColour(double y) {
    // The gradient spans the tile's height, not the icon's, as the SVG gradient does by spanning
    // its rectangle.
    double t = std::clamp((y - tileInset) / (1 - 2 * tileInset), 0.0, 1.0);
    return {tileTop.r + (tileBottom.r - tileTop.r) * t, tileTop.g + (tileBottom.g - tileTop.g) * t,
            tileTop.b + (tileBottom.b - tileTop.b) * t};
}

// ---------------------------------------------------------------------------
// Bitmaps

// Straight (not premultiplied) RGBA, rows top to bottom.
std::vector<uint8_t> DrawIcon(int size, const std::vector<Stroke>& strokes) {
    const int samples = 4;
    // The buffer starts as zeros, so pixels the tile does not touch stay fully transparent.
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, coverage = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit at the centres of the sub-cells: at size 16 the first is at
                    // 0.125 / 16 = 0.0078125.
                    double x = (px + (sx + 0.5) / samples) / size;
                    double y = (py + (sy + 0.5) / samples) / size;
                    if (!InsideTile(x, y)) continue;
                    bool onCrystal = std::any_of(strokes.begin(), strokes.end(),
                                                 [&](const Stroke& s) { return InsideStroke(s, x, y); });
                    Rgb c = onCrystal ? crystal : TileColour(y);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    coverage += 1;
                }
            }
            uint8_t* out = &pixels[(static_cast<size_t>(py) * size + px) * 4];
            // Colour is averaged over the covered samples only, and alpha carries the coverage.
            // Dividing by all 16 would darken the tile's edge. The test also prevents a division
            // by zero.
            if (coverage > 0) {
                out[0] = static_cast<uint8_t>(std::lround(r / coverage * 255));
                out[1] = static_cast<uint8_t>(std::lround(g / coverage * 255));
                out[2] = static_cast<uint8_t>(std::lround(b / coverage * 255));
            }
            // Eight of the 16 samples covered give 127.5, rounded to 128.
            out[3] = static_cast<uint8_t>(std::lround(coverage / (samples * samples) * 255));
        }
    }
    return pixels;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The type must have four characters. The length field counts the data alone, whereas the checksum
// covers type and data, hence the start noted in typeAt.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uLong crc = crc32(0, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt));
    PutBigEndian(png, static_cast<uint32_t>(crc));
}

// An 8-bit RGBA PNG; every row uses filter 0 (none).
std::vector<uint8_t> EncodePng(int size, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < size; ++y) {
        // Each row is preceded by its filter byte, so raw holds size * (4 * size + 1) bytes: 1040
        // at size 16.
        raw.push_back(0);
        auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * size * 4;
        raw.insert(raw.end(), row, row + size * 4);
    }
    // packedSize goes in as the buffer's capacity, large enough for the worst case, and comes back
    // as the length used; the resize below drops the unused tail.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(size));
    PutBigEndian(header, static_cast<uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filter 0, no interlace
    PutChunk(png, "IHDR", header);
    // PNG requires the header first and the end chunk last.
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

// Writes the lowest byte first and drops whatever lies above the given count: 32 in two bytes is
// 20 00 in hex.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An .ico whose entries are whole PNG files (read by Windows Vista and later).
std::vector<uint8_t> EncodeIco(const std::vector<std::pair<int, std::vector<uint8_t>>>& images) {
    std::vector<uint8_t> ico;
    PutLittleEndian(ico, 0, 2);  // reserved
    PutLittleEndian(ico, 1, 2);  // type: icon
    PutLittleEndian(ico, static_cast<uint32_t>(images.size()), 2);
    // Image data starts after the 6-byte header and one 16-byte entry per image, so with four
    // images the first offset is 70. Offsets count from the start of the file.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const auto& [size, png] : images) {
        ico.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));  // 0 means 256
        ico.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
        ico.push_back(0);  // no palette
        ico.push_back(0);
        PutLittleEndian(ico, 1, 2);   // colour planes
        PutLittleEndian(ico, 32, 2);  // bits per pixel
        PutLittleEndian(ico, static_cast<uint32_t>(png.size()), 4);
        PutLittleEndian(ico, offset, 4);
        offset += static_cast<uint32_t>(png.size());
    }
    // The data must follow in the same order as the entries, or the offsets would point at the
    // wrong images.
    for (const auto& image : images) ico.insert(ico.end(), image.second.begin(), image.second.end());
    return ico;
}

// ---------------------------------------------------------------------------
// The vector version

std::string Svg(const std::vector<Stroke>& strokes) {
    // Has to agree with the width, height and viewBox written out in the header text below.
    const double side = 256;
    // Reused for each formatted piece; snprintf cuts anything longer than 255 characters, so a
    // longer element needs a larger buffer.
    char line[256];
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    // Rounding undoes the division by 255, so the colours come out as the same bytes the bitmaps
    // are based on.
    std::snprintf(
        line, sizeof line,
        "  <defs><linearGradient id=\"night\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#%02x%02x%02x\"/><stop offset=\"1\" stop-color=\"#%02x%02x%02x\"/>"
        "</linearGradient></defs>\n",
        int(std::lround(tileTop.r * 255)), int(std::lround(tileTop.g * 255)),
        int(std::lround(tileTop.b * 255)), int(std::lround(tileBottom.r * 255)),
        int(std::lround(tileBottom.g * 255)), int(std::lround(tileBottom.b * 255)));
    svg += line;
    std::snprintf(
        line, sizeof line,
        "  <rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" fill=\"url(#night)\"/>\n",
        tileInset * side, tileInset * side, (1 - 2 * tileInset) * side, (1 - 2 * tileInset) * side,
        tileRadius * side);
    svg += line;
    // The lines inherit colour and round caps from this group; without the caps their ends would
    // differ from InsideStroke.
    std::snprintf(line, sizeof line, "  <g stroke=\"#%02x%02x%02x\" stroke-linecap=\"round\">\n",
                  int(std::lround(crystal.r * 255)), int(std::lround(crystal.g * 255)),
                  int(std::lround(crystal.b * 255)));
    svg += line;
    for (const Stroke& s : strokes) {
        std::snprintf(line, sizeof line,
                      "    <line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke-width=\"%.2f\"/>\n",
                      s.x0 * side, s.y0 * side, s.x1 * side, s.y1 * side, s.width * side);
        svg += line;
    }
    svg += "  </g>\n</svg>\n";
    return svg;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(data, 1, size, file) == size;
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered data may fail to reach the disk only at this point.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <output folder>\n");
        return 2;
    }
    // The folder must already exist, as opening a file for writing does not create it.
    const std::string folder = argv[1];
    const std::vector<Stroke> strokes = CrystalStrokes();

    std::string svg = Svg(strokes);
    bool ok = WriteFile(folder + "/solvinter.svg", svg.data(), svg.size());

    std::vector<std::pair<int, std::vector<uint8_t>>> icoImages;
    for (int size : {16, 32, 48, 128, 180, 192, 256, 512}) {
        std::vector<uint8_t> png = EncodePng(size, DrawIcon(size, strokes));
        // The 16 and 32 px images go only into the .ico. WriteFile stands before ok in the
        // condition, so one failed file does not keep the rest from being written.
        if (size >= 48)
            ok = WriteFile(folder + "/solvinter-" + std::to_string(size) + ".png", png.data(), png.size()) &&
                 ok;
        // Picks 16, 32, 48 and 256; entries keep the order of the size list.
        if (size <= 48 || size == 256) icoImages.emplace_back(size, png);
    }
    std::vector<uint8_t> ico = EncodeIco(icoImages);
    ok = WriteFile(folder + "/solvinter.ico", ico.data(), ico.size()) && ok;
    return ok ? 0 : 1;
}
