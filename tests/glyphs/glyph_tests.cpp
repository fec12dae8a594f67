// Tests of the outline-glyph service: which face a name resolves to, the shape
// of the extruded glyph meshes (closed, oriented, holes, normals), and the
// display lists drawn in an off-screen OSMesa context.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/glyph_geometry.h"
#include "platform/linux/glyph_outlines.h"

namespace {

const float extrusion = 0.2f;

struct FontDeleter {
    void operator()(PlatformFont* font) const { PlatformDeleteFont(font); }
};
typedef std::unique_ptr<PlatformFont, FontDeleter> FontPtr;

FontPtr ArialFont() { return FontPtr(PlatformCreateFont("Arial")); }

GlyphMesh MeshOf(FontHandle font, unsigned char code, float deviation = 0.0f) {
    GlyphMesh mesh;
    EXPECT_TRUE(BuildGlyphMesh(font, code, deviation, extrusion, &mesh));
    return mesh;
}

// Twice the signed area of a triangle's projection on the x-y plane.
double TriangleArea2(const float* v) {
    return (double(v[6]) - v[0]) * (double(v[13]) - v[1]) - (double(v[7]) - v[1]) * (double(v[12]) - v[0]);
}

double ContourArea(const std::vector<float>& c) {
    double area = 0;
    for (size_t i = 0, n = c.size() / 2; i < n; ++i) {
        size_t j = (i + 1) % n;
        area += double(c[2 * i]) * c[2 * j + 1] - double(c[2 * j]) * c[2 * i + 1];
    }
    return 0.5 * area;
}

// Non-zero winding of all contours around (x, y).
int Winding(const GlyphMesh& mesh, double x, double y) {
    int winding = 0;
    for (const auto& c : mesh.contours) {
        for (size_t i = 0, n = c.size() / 2; i < n; ++i) {
            size_t j = (i + 1) % n;
            double ax = c[2 * i], ay = c[2 * i + 1], bx = c[2 * j], by = c[2 * j + 1];
            double side = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
            if (ay <= y && by > y && side > 0) ++winding;
            if (ay > y && by <= y && side < 0) --winding;
        }
    }
    return winding;
}

struct MeshParts {
    double frontArea = 0, backArea = 0;  // back seen from -z
    int frontCount = 0, backCount = 0, wallCount = 0;
};

// Sorts triangles into caps and walls by their normals, checking on the way
// what each kind must satisfy.
MeshParts CheckParts(const GlyphMesh& mesh) {
    MeshParts parts;
    const std::vector<float>& v = mesh.vertices;
    for (size_t t = 0; t + 18 <= v.size(); t += 18) {
        const float* tri = &v[t];
        float nz = tri[5];
        if (nz == 1.0f || nz == -1.0f) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(tri[6 * k + 2], nz > 0 ? 0.0f : -extrusion);
                EXPECT_EQ(tri[6 * k + 3], 0.0f);
                EXPECT_EQ(tri[6 * k + 4], 0.0f);
                EXPECT_EQ(tri[6 * k + 5], nz);
            }
            double area = 0.5 * TriangleArea2(tri);
            if (nz > 0) {
                parts.frontArea += area;
                ++parts.frontCount;
                EXPECT_GE(area, 0.0);
            } else {
                parts.backArea -= area;
                ++parts.backCount;
                EXPECT_LE(area, 0.0);
            }
            continue;
        }
        ++parts.wallCount;
        // The face normal from the winding of the triangle must point out of
        // the letter: just outside along it the winding is 0, just inside not.
        double ux = tri[6] - tri[0], uy = tri[7] - tri[1], uz = tri[8] - tri[2];
        double wx = tri[12] - tri[0], wy = tri[13] - tri[1], wz = tri[14] - tri[2];
        double fx = uy * wz - uz * wy, fy = uz * wx - ux * wz, fz = ux * wy - uy * wx;
        double length = std::sqrt(fx * fx + fy * fy + fz * fz);
        EXPECT_GT(length, 0.0);
        if (length == 0) continue;
        fx /= length;
        fy /= length;
        EXPECT_NEAR(fz / length, 0.0, 1e-6);
        // Midpoint of the wall's edge on the front cap.
        double mx = 0, my = 0;
        int onFront = 0;
        for (int k = 0; k < 3; ++k) {
            if (tri[6 * k + 2] == 0.0f) {
                mx += tri[6 * k];
                my += tri[6 * k + 1];
                ++onFront;
            }
            double nx = tri[6 * k + 3], ny = tri[6 * k + 4];
            EXPECT_EQ(tri[6 * k + 5], 0.0f);
            EXPECT_NEAR(std::hypot(nx, ny), 1.0, 1e-5);
            EXPECT_GT(nx * fx + ny * fy, 0.9);  // smoothing stays close to the face
        }
        if (onFront == 2) {
            mx /= 2;
            my /= 2;
            const double step = 2e-5;
            EXPECT_EQ(Winding(mesh, mx + step * fx, my + step * fy), 0)
                << "wall normal points into the letter at " << mx << "," << my;
            EXPECT_NE(Winding(mesh, mx - step * fx, my - step * fy), 0)
                << "wall faces away from the letter at " << mx << "," << my;
        }
    }
    return parts;
}

typedef std::array<float, 3> Position;

// Every edge joins exactly two triangles, once in each direction: the mesh is
// closed and its triangles are consistently oriented.
void ExpectClosed(const GlyphMesh& mesh) {
    std::map<std::pair<Position, Position>, int> directed;
    const std::vector<float>& v = mesh.vertices;
    for (size_t t = 0; t + 18 <= v.size(); t += 18) {
        for (int k = 0; k < 3; ++k) {
            const float* a = &v[t + 6 * k];
            const float* b = &v[t + 6 * ((k + 1) % 3)];
            ++directed[{Position{a[0], a[1], a[2]}, Position{b[0], b[1], b[2]}}];
        }
    }
    int bad = 0;
    for (const auto& edge : directed) {
        auto reverse = directed.find({edge.first.second, edge.first.first});
        if (edge.second != 1 || reverse == directed.end() || reverse->second != 1) ++bad;
    }
    EXPECT_EQ(bad, 0) << "of " << directed.size() << " directed edges";
}

struct GlyphCase {
    unsigned char code;
    const char* name;
    int outerContours;
    int holes;
};

class GlyphShape : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphShape, IsClosedOrientedSolidWithHolesAndOutwardWalls) {
    const GlyphCase& c = GetParam();
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    GlyphMesh mesh = MeshOf(font.get(), c.code);

    EXPECT_GT(mesh.advance, 0.0f);
    EXPECT_EQ(mesh.advance, mesh.metrics.cellIncX);
    EXPECT_EQ(mesh.metrics.cellIncY, 0.0f);

    int outer = 0, holes = 0;
    double outlineArea = 0, outerArea = 0;
    for (const auto& contour : mesh.contours) {
        double area = ContourArea(contour);
        outlineArea += area;
        if (area > 0) {
            ++outer;
            outerArea += area;
        } else {
            ++holes;
        }
    }
    EXPECT_EQ(outer, c.outerContours);
    EXPECT_EQ(holes, c.holes);
    if (c.outerContours == 0) {
        EXPECT_TRUE(mesh.vertices.empty());
        return;
    }

    MeshParts parts = CheckParts(mesh);
    ExpectClosed(mesh);
    EXPECT_GT(parts.frontCount, 0);
    EXPECT_EQ(parts.frontCount, parts.backCount);
    EXPECT_GT(parts.wallCount, 0);
    // The caps cover exactly the region inside the outline: holes cut out.
    EXPECT_GT(parts.frontArea, 0.0);
    EXPECT_NEAR(parts.frontArea, outlineArea, 1e-6);
    EXPECT_NEAR(parts.backArea, parts.frontArea, 1e-9);
    if (c.holes > 0) {
        EXPECT_LT(parts.frontArea, outerArea - 1e-3);
    }

    // The ink box holds every outline point and touches it on each side.
    const GlyphMetricsFloat& m = mesh.metrics;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& contour : mesh.contours) {
        for (size_t i = 0; i < contour.size(); i += 2) {
            minX = std::min(minX, contour[i]);
            maxX = std::max(maxX, contour[i]);
            minY = std::min(minY, contour[i + 1]);
            maxY = std::max(maxY, contour[i + 1]);
        }
    }
    EXPECT_FLOAT_EQ(m.originX, minX);
    EXPECT_FLOAT_EQ(m.originY, maxY);
    EXPECT_FLOAT_EQ(m.blackBoxX, maxX - minX);
    EXPECT_FLOAT_EQ(m.blackBoxY, maxY - minY);
    EXPECT_GT(m.blackBoxY, 0.3f);  // a letter is drawn at em scale, not in font units
    EXPECT_LT(m.blackBoxY, 1.2f);
}

// Windows-1251 bytes: О Ё й ы Ж Ф Я 2 0 ! and a space.
INSTANTIATE_TEST_SUITE_P(Letters, GlyphShape,
                         ::testing::Values(GlyphCase{0xCE, "O_cyr", 1, 1}, GlyphCase{0xA8, "Yo", 3, 0},
                                           GlyphCase{0xE9, "short_i", 2, 0}, GlyphCase{0xFB, "yery", 2, 1},
                                           GlyphCase{0xC6, "Zhe", 1, 0}, GlyphCase{0xD4, "Ef", 1, 2},
                                           GlyphCase{0xDF, "Ya", 1, 1}, GlyphCase{'2', "two", 1, 0},
                                           GlyphCase{'0', "zero", 1, 1}, GlyphCase{'!', "exclamation", 2, 0},
                                           GlyphCase{' ', "space", 0, 0}),
                         [](const ::testing::TestParamInfo<GlyphCase>& info) {
                             return std::string(info.param.name);
                         });

// Contours given upside down (a hole counter-clockwise, an outer clockwise)
// come out the same, as orientation follows geometry: every glyph of the
// face, flags and all, makes a closed mesh whose caps match its outline.
TEST(GlyphMeshes, EveryCodeOfTheFaceIsClosedAndMatchesItsOutline) {
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        GlyphMesh mesh = MeshOf(font.get(), static_cast<unsigned char>(code));
        double outlineArea = 0;
        for (const auto& contour : mesh.contours) outlineArea += ContourArea(contour);
        EXPECT_GE(outlineArea, 0.0);
        if (mesh.vertices.empty()) continue;
        ExpectClosed(mesh);
        double frontArea = 0;
        for (size_t t = 0; t < mesh.vertices.size(); t += 18)
            if (mesh.vertices[t + 5] == 1.0f) frontArea += 0.5 * TriangleArea2(&mesh.vertices[t]);
        EXPECT_NEAR(frontArea, outlineArea, 1e-6);
    }
}

TEST(GlyphMeshes, ControlCodesAndTheUnassignedByteDrawNothing) {
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    for (int code : {0, 9, 13, 31, 127, 0x98}) {
        SCOPED_TRACE(code);
        GlyphMesh mesh = MeshOf(font.get(), static_cast<unsigned char>(code));
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.contours.empty());
        EXPECT_EQ(mesh.metrics.cellIncX, mesh.advance);
        EXPECT_GE(mesh.advance, 0.0f);
    }
}

// Curves share normals along their length; right-angle corners do not.
TEST(GlyphMeshes, WallNormalsAreSmoothOnCurvesAndHardAtCorners) {
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    auto normalsPerCorner = [](const GlyphMesh& mesh) {
        std::map<std::array<float, 2>, std::set<std::array<float, 2>>> normals;
        for (size_t v = 0; v < mesh.vertices.size(); v += 6)
            if (mesh.vertices[v + 5] == 0.0f)
                normals[{mesh.vertices[v], mesh.vertices[v + 1]}].insert(
                    {mesh.vertices[v + 3], mesh.vertices[v + 4]});
        return normals;
    };
    for (const auto& corner : normalsPerCorner(MeshOf(font.get(), 0xCE)))  // О
        EXPECT_EQ(corner.second.size(), 1u) << corner.first[0] << "," << corner.first[1];

    auto square = normalsPerCorner(MeshOf(font.get(), 0xCD));  // Н: straight strokes only
    EXPECT_EQ(square.size(), 12u);
    for (const auto& corner : square) {
        ASSERT_EQ(corner.second.size(), 2u);
        for (const auto& n : corner.second)
            EXPECT_TRUE((std::fabs(n[0]) == 1.0f && n[1] == 0.0f) ||
                        (n[0] == 0.0f && std::fabs(n[1]) == 1.0f))
                << n[0] << "," << n[1];
    }
}

// A coarser deviation flattens with fewer points but stays within it.
TEST(GlyphMeshes, DeviationControlsTheFlattening) {
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    auto pointsAndArea = [&](float deviation, size_t* points, double* area) {
        GlyphMesh mesh = MeshOf(font.get(), 0xCE, deviation);
        *points = 0;
        *area = 0;
        for (const auto& c : mesh.contours) {
            *points += c.size() / 2;
            *area += ContourArea(c);
        }
    };
    size_t finePoints, coarsePoints;
    double fineArea, coarseArea;
    pointsAndArea(0.0f, &finePoints, &fineArea);
    pointsAndArea(0.01f, &coarsePoints, &coarseArea);
    EXPECT_LT(coarsePoints * 2, finePoints);
    EXPECT_GE(coarsePoints, 16u);
    // Chords cut inside convex outer arcs and outside the hole's: the area
    // changes by at most perimeter times deviation (perimeter of О < 6 em).
    EXPECT_NEAR(coarseArea, fineArea, 6 * 0.01);
    EXPECT_NE(coarseArea, fineArea);
}

TEST(FontLookup, ArialResolvesToItsMetricCompatibleFace) {
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    EXPECT_STREQ(FontFamilyName(font.get()), "Liberation Sans");
}

// Faces without Cyrillic (symbol and math faces) and unknown names still give
// a face that draws every Cyrillic letter of the code page as a real glyph.
TEST(FontLookup, EveryNameGivesAFaceWithCyrillic) {
    for (const char* name :
         {"Arial", "No Such Face Xyzzy", "", "D050000L", "Standard Symbols PS", "DejaVu Math TeX Gyre"}) {
        SCOPED_TRACE(name);
        FontPtr font(PlatformCreateFont(name));
        ASSERT_TRUE(font);
        EXPECT_STRNE(FontFamilyName(font.get()), "D050000L");
        EXPECT_STRNE(FontFamilyName(font.get()), "Standard Symbols PS");
        EXPECT_STRNE(FontFamilyName(font.get()), "DejaVu Math TeX Gyre");
        std::set<size_t> shapes;
        for (int code = 0xC0; code <= 0x100; ++code) {
            unsigned char byte = code == 0x100 ? 0xA8 : static_cast<unsigned char>(code);
            GlyphMesh mesh = MeshOf(font.get(), byte);
            EXPECT_FALSE(mesh.vertices.empty()) << "no glyph for byte " << int(byte);
            shapes.insert(mesh.vertices.size());
        }
        // Boxes would all look alike; letters do not.
        EXPECT_GT(shapes.size(), 20u);
    }
}

TEST(FontLookup, TwoFontsLiveSideBySide) {
    FontPtr first = ArialFont();
    FontPtr second(PlatformCreateFont("DejaVu Sans"));
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(FontFamilyName(second.get()), "DejaVu Sans");
    GlyphMesh before = MeshOf(second.get(), 0xDF);
    first.reset();
    GlyphMesh after = MeshOf(second.get(), 0xDF);
    EXPECT_EQ(before.vertices, after.vertices);
    EXPECT_FALSE(after.vertices.empty());
}

TEST(CodePage, UpperHalfIsWindows1251) {
    const std::pair<unsigned char, unsigned> cases[] = {
        {'A', 'A'},     {0x7F, 0x7F},   {0x80, 0x0402}, {0x88, 0x20AC}, {0x98, 0},
        {0xA8, 0x0401}, {0xB8, 0x0451}, {0xB9, 0x2116}, {0xC0, 0x0410}, {0xDF, 0x042F},
        {0xE0, 0x0430}, {0xFF, 0x044F}, {0xA0, 0x00A0}, {0x96, 0x2013}, {0xAB, 0x00AB}};
    for (const auto& c : cases) EXPECT_EQ(WindowsCyrillicToUnicode(c.first), c.second) << int(c.first);
}

// An off-screen GL context for the display lists.
class GlyphLists : public ::testing::Test {
protected:
    static const int width = 64, height = 64;
    OSMesaContext context = nullptr;
    std::vector<unsigned char> pixels = std::vector<unsigned char>(width * height * 4);

    void SetUp() override {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        ASSERT_TRUE(context);
        ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, width, height));
    }
    void TearDown() override {
        if (context) OSMesaDestroyContext(context);
    }
    int LitPixels() {
        glFinish();
        int lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 0;
        return lit;
    }
    float ModelviewX() {
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        return m[12];
    }
};

TEST_F(GlyphLists, AllCodesGetAListAndEachMovesByItsAdvance) {
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    GLuint base = glGenLists(256);
    ASSERT_NE(base, 0u);
    std::vector<GlyphMetricsFloat> metrics(256);

    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(BuildFontOutlineLists(font.get(), 0, 256, base, 0.0f, extrusion, GlyphFormatPolygons,
                                      metrics.data()));
    glFinish();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("256 glyph lists built in %.1f ms\n", ms);
    RecordProperty("build_ms", std::to_string(ms));

    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(glIsList(base + code));
        GlyphMesh mesh = MeshOf(font.get(), static_cast<unsigned char>(code));
        EXPECT_EQ(metrics[code].cellIncX, mesh.advance);
        EXPECT_EQ(metrics[code].blackBoxX, mesh.metrics.blackBoxX);
        glLoadIdentity();
        glCallList(base + code);
        EXPECT_FLOAT_EQ(ModelviewX(), mesh.advance);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteLists(base, 256);
}

TEST_F(GlyphLists, LastCodeDrawsPixelsAndSpaceDrawsNone) {
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    for (GlyphFormat format : {GlyphFormatPolygons, GlyphFormatLines}) {
        SCOPED_TRACE(format);
        GLuint base = glGenLists(256);
        ASSERT_TRUE(BuildFontOutlineLists(font.get(), 0, 256, base, 0.0f, extrusion, format, nullptr));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.1, 1.1, -0.3, 0.9, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        for (int code : {255, 32, 0}) {
            glClear(GL_COLOR_BUFFER_BIT);
            glLoadIdentity();
            glCallList(base + code);
            if (code == 255) {
                EXPECT_GT(LitPixels(), format == GlyphFormatPolygons ? 300 : 40);
            } else {
                EXPECT_EQ(LitPixels(), 0) << code;
            }
        }
        glDeleteLists(base, 256);
    }
}

TEST_F(GlyphLists, PartOfTheRangeGoesFromTheListBase) {
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    GLuint base = glGenLists(2);
    GlyphMetricsFloat metrics[2];
    ASSERT_TRUE(
        BuildFontOutlineLists(font.get(), 0xFE, 2, base, 0.0f, extrusion, GlyphFormatPolygons, metrics));
    EXPECT_EQ(metrics[1].cellIncX, MeshOf(font.get(), 0xFF).advance);
    EXPECT_EQ(metrics[0].cellIncX, MeshOf(font.get(), 0xFE).advance);
    glDeleteLists(base, 2);
}

// The vertex and normal arrays that BuildFontOutlineLists records for a code
// (caps as triangles, then each contour's walls as one strip), resolved as it
// resolves them at deviation 0, with every strip unrolled into its triangles.
// GL cannot hand these normals back from a list: feedback mode has no normals,
// and where lighting could carry them, Mesa's feedback returns only the first
// draw of a display list (the caps), never the wall strips after it.
std::vector<std::array<const float*, 3>> DrawnTriangles(FontHandle font, unsigned char code,
                                                        GlyphDrawing* drawing) {
    std::vector<std::array<const float*, 3>> triangles;
    FT_Library library;
    if (FT_Init_FreeType(&library)) return triangles;
    FT_Face face;
    ::GlyphShape shape;  // the geometry's, not the test suite of that name
    if (FT_New_Face(library, FontFilePath(font), FontFaceIndex(font), &face) == 0) {
        FT_UInt index = FT_Get_Char_Index(face, WindowsCyrillicToUnicode(code));
        if (index && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            GLUtesselator* tess = NewCapTessellator();
            ResolveGlyphShape(tess, face->glyph->outline, face->units_per_EM, 1.0, &shape);
            gluDeleteTess(tess);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    PrepareGlyphDrawing(shape, extrusion, drawing);
    const float* v = drawing->vertices.data();
    for (size_t k = 0; k + 3 <= drawing->capVertexCount; k += 3)
        triangles.push_back({v + 6 * k, v + 6 * (k + 1), v + 6 * (k + 2)});
    for (const auto& strip : drawing->strips)
        for (size_t k = strip.first; k + 3 <= strip.first + strip.second; ++k)
            triangles.push_back({v + 6 * k, v + 6 * (k + 1), v + 6 * (k + 2)});
    return triangles;
}

struct NormalCase {
    unsigned char code;
    const char* name;
};

class DrawnNormals : public ::testing::TestWithParam<NormalCase> {};

// The normals the lists draw with are unit length and point out of the
// solid: +z on the front cap (z = 0), -z on the back cap (z = -extrusion),
// and on the walls, round the outline and round the holes alike, away from
// the ink: a short step along them leaves the letter, a step against them
// enters it. Н has hard corners, where the wall strips start over through
// triangles of no area.
TEST_P(DrawnNormals, AreUnitAndPointOutOfTheSolid) {
    FontPtr font = ArialFont();
    ASSERT_TRUE(font);
    const unsigned char code = GetParam().code;
    GlyphMesh mesh = MeshOf(font.get(), code);
    GlyphDrawing drawing;
    std::vector<std::array<const float*, 3>> triangles = DrawnTriangles(font.get(), code, &drawing);
    ASSERT_FALSE(drawing.strips.empty());

    const double step = 1e-3;
    int front = 0, back = 0, walls = 0;
    for (const auto& triangle : triangles) {
        double cx = 0, cy = 0, mx = 0, my = 0;
        for (const float* v : triangle) {
            ASSERT_NEAR(std::sqrt(double(v[3]) * v[3] + double(v[4]) * v[4] + double(v[5]) * v[5]), 1.0, 1e-6)
                << v[0] << "," << v[1] << "," << v[2];
            cx += v[0] / 3.0;
            cy += v[1] / 3.0;
            mx += v[3];
            my += v[4];
        }
        float nz = triangle[0][5];
        if (nz == 1.0f || nz == -1.0f) {
            ++(nz > 0 ? front : back);
            for (const float* v : triangle) {
                EXPECT_EQ(v[5], nz);
                EXPECT_EQ(v[2], nz > 0 ? 0.0f : -extrusion);
            }
            continue;
        }
        ++walls;
        for (const float* v : triangle) {
            EXPECT_EQ(v[5], 0.0f);
            EXPECT_TRUE(v[2] == 0.0f || v[2] == -extrusion) << v[2];
        }
        double length = std::hypot(mx, my);
        ASSERT_GT(length, 0.5);
        mx /= length;
        my /= length;
        EXPECT_EQ(Winding(mesh, cx + step * mx, cy + step * my), 0)
            << "wall normal points into the letter at " << cx << "," << cy;
        EXPECT_NE(Winding(mesh, cx - step * mx, cy - step * my), 0)
            << "wall normal points away from the letter at " << cx << "," << cy;
    }
    EXPECT_GT(front, 0);
    EXPECT_EQ(back, front);
    EXPECT_GT(walls, 0);
}

// Windows-1251 bytes: О and 0 (each with a hole), Н (square corners).
INSTANTIATE_TEST_SUITE_P(Letters, DrawnNormals,
                         ::testing::Values(NormalCase{0xCE, "O_cyr"}, NormalCase{'0', "zero"},
                                           NormalCase{0xCD, "En"}),
                         [](const ::testing::TestParamInfo<NormalCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GlyphListsWithoutFont, NullFontFails) {
    GlyphMetricsFloat metrics[1];
    EXPECT_FALSE(BuildFontOutlineLists(nullptr, 0, 1, 1, 0.0f, extrusion, GlyphFormatPolygons, metrics));
    GlyphMesh mesh;
    EXPECT_FALSE(BuildGlyphMesh(nullptr, 'A', 0.0f, extrusion, &mesh));
}

}  // namespace
