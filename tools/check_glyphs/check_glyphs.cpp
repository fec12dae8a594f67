// Tries the outline-glyph service on real faces: every code 0-255 of each face
// is built as the program builds it and checked (closed and manifold, no
// zero-area triangles, caps and walls facing out), and its front cap's area is
// compared with the area FreeType's rasteriser fills. Prints one line per face
// and exits 1 when any check fails.
// Usage: check_glyphs FACE... where FACE is a family name (looked up as the
// program does) or a font file path with an optional "#index"; -v first lists
// each failing code with its figures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/check_glyphs/glyph_checks.h"

namespace {

const float extrusion = 0.2f;
// The area comparison flattens finely, so that the chords' own error stays
// far below what a wrong fill would cost.
const float fineDeviation = 1e-4f;
const int rasterPpem = 256;

struct FaceResult {
    int inked = 0, closed = 0, withDegenerate = 0, normalsOff = 0, areaMismatch = 0;
    double worstAreaPixels = 0;  // at 128 px per em, as the issue measures
    int worstCode = -1;
};

FontHandle OpenFace(const std::string& face) {
    if (face.find('/') == std::string::npos) return PlatformCreateFont(face.c_str());
    size_t hash = face.rfind('#');
    long index = hash == std::string::npos ? 0 : std::atol(face.c_str() + hash + 1);
    return OpenFontFile(face.substr(0, hash).c_str(), index);
}

FaceResult CheckFace(FontHandle font, bool verbose) {
    FaceResult result;
    for (int code = 0; code < 256; ++code) {
        GlyphMesh mesh;
        BuildGlyphMesh(font, static_cast<unsigned char>(code), 0.0f, extrusion, &mesh);
        if (mesh.vertices.empty()) continue;
        ++result.inked;
        MeshCheck check = CheckMesh(mesh, extrusion);
        if (check.degenerate) ++result.withDegenerate;
        if (check.wallNormalsOff) ++result.normalsOff;

        GlyphMesh fine;
        BuildGlyphMesh(font, static_cast<unsigned char>(code), fineDeviation, extrusion, &fine);
        double capArea = CheckMesh(fine, extrusion).frontArea;
        double raster =
            RasterisedArea(FontFilePath(font), FontFaceIndex(font),
                           WindowsCyrillicToUnicode(static_cast<unsigned char>(code)), rasterPpem);
        double difference = std::fabs(capArea - raster);
        if (difference > AreaTolerance(OutlinePerimeter(fine), rasterPpem)) ++result.areaMismatch;
        bool closed = check.ClosedAndOriented() && check.capsFacingIn == 0 && check.volume > 0;
        if (closed) ++result.closed;
        if (verbose && (!closed || check.degenerate || check.wallNormalsOff ||
                        difference > AreaTolerance(OutlinePerimeter(fine), rasterPpem)))
            std::printf(
                "  code %02X: %zu triangles, %zu degenerate, %zu non-manifold edges, %zu "
                "unpaired, %zu caps in, %zu normals off, volume %.6f, cap area %.6f, "
                "raster %.6f\n",
                code, check.triangles, check.degenerate, check.nonManifoldEdges, check.unpairedEdges,
                check.capsFacingIn, check.wallNormalsOff, check.volume, capArea, raster);
        if (difference * 128 * 128 > result.worstAreaPixels) {
            result.worstAreaPixels = difference * 128 * 128;
            result.worstCode = code;
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: check_glyphs FACE-NAME|FONT-FILE[#index]...\n");
        return 2;
    }
    bool verbose = std::string(argv[1]) == "-v";
    bool allGood = true;
    std::printf("%-34s %-9s %-3s %5s %6s %6s %7s %6s %12s\n", "face", "format", "var", "inked", "closed",
                "degen", "normals", "area", "worst px@128");
    for (int i = verbose ? 2 : 1; i < argc; ++i) {
        FontHandle font = OpenFace(argv[i]);
        if (!font) {
            std::printf("%-34s cannot be opened\n", argv[i]);
            allGood = false;
            continue;
        }
        std::string format = "?";
        bool variable = false;
        DescribeFace(FontFilePath(font), FontFaceIndex(font), &format, &variable);
        FaceResult r = CheckFace(font, verbose);
        bool good = r.closed == r.inked && r.withDegenerate == 0 && r.normalsOff == 0 && r.areaMismatch == 0;
        allGood = allGood && good;
        std::string name = FontFamilyName(font);
        if (std::string(argv[i]).find('/') != std::string::npos) {
            std::string file = argv[i];
            name += " (" + file.substr(file.rfind('/') + 1) + ")";
        }
        std::printf("%-34s %-9s %-3s %5d %6d %6d %7d %6d %7.1f (%02X) %s\n", name.c_str(), format.c_str(),
                    variable ? "yes" : "no", r.inked, r.closed, r.withDegenerate, r.normalsOff,
                    r.areaMismatch, r.worstAreaPixels, std::max(r.worstCode, 0), good ? "ok" : "FAILED");
        PlatformDeleteFont(font);
    }
    return allGood ? 0 : 1;
}
