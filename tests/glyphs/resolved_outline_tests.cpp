// Tests of glyph solids on faces whose contours overlap, cross themselves and
// nest (the fixture faces in fonts/, made by fonts/make_fixture_fonts.py as
// TrueType and CFF): every solid closed and manifold, facing out, without
// zero-area triangles, its front cap covering what FreeType fills; codes
// without a glyph; and the geometry kept while the face's file is unchanged.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/glyph_geometry.h"
#include "platform/linux/glyph_outlines.h"
#include "tools/check_glyphs/glyph_checks.h"

namespace {

const float extrusion = 0.2f;
const int ppem = 256;

struct FontDeleter {
    void operator()(PlatformFont* font) const { PlatformDeleteFont(font); }
};
typedef std::unique_ptr<PlatformFont, FontDeleter> FontPtr;

std::string FixturePath(const char* file) { return std::string(GLYPH_FIXTURE_DIR) + "/" + file; }

int CountOuter(const GlyphMesh& mesh, bool outer) {
    int count = 0;
    for (const auto& contour : mesh.contours) {
        double area = 0;
        for (size_t i = 0, n = contour.size() / 2; i < n; ++i) {
            size_t j = (i + 1) % n;
            area += double(contour[2 * i]) * contour[2 * j + 1] - double(contour[2 * j]) * contour[2 * i + 1];
        }
        count += (area > 0) == outer;
    }
    return count;
}

struct TroubleCase {
    unsigned char code;  // Windows-1251
    const char* name;
    int outer, holes;  // of the filled region
};

// One glyph per kind of trouble (see make_fixture_fonts.py).
const TroubleCase troubleCases[] = {
    {'A', "crossbar_over_legs", 1, 1},  // was cut out as a hole
    {'#', "overlapping_bars", 1, 1},    // walls stood inside the solid
    {'X', "bowtie", 2, 0},              // one lobe's walls faced inward
    {0x9F, "twisted_tail", 3, 0},       // 'џ': a loop running the other way
    {'8', "opposite_overlap", 2, 0},    // the overlap winds 0: empty
    {'O', "nested_rings", 2, 1},        // island in a hole in an outline
    {'V', "shallow_crossing", 1, 0},
    {0xC6, "stem_with_arms", 1, 0},  // 'Ж': points in line along the stem
    {'D', "upside_down", 1, 1},
    {'L', "holes_tip_to_tip", 1, 2},  // the parted tips overlapped
};

class TroubleGlyph : public ::testing::TestWithParam<std::tuple<const char*, TroubleCase>> {};

TEST_P(TroubleGlyph, IsClosedSolidThatFillsWhatFreeTypeFills) {
    const std::string path = FixturePath(std::get<0>(GetParam()));
    const TroubleCase& c = std::get<1>(GetParam());
    FontPtr font(OpenFontFile(path.c_str(), 0));
    ASSERT_TRUE(font);
    GlyphMesh mesh;
    ASSERT_TRUE(BuildGlyphMesh(font.get(), c.code, 0.0f, extrusion, &mesh));

    EXPECT_EQ(CountOuter(mesh, true), c.outer);
    EXPECT_EQ(CountOuter(mesh, false), c.holes);
    MeshCheck check = CheckMesh(mesh, extrusion);
    EXPECT_GT(check.triangles, 0u);
    EXPECT_EQ(check.nonManifoldEdges, 0u);
    EXPECT_EQ(check.unpairedEdges, 0u);
    EXPECT_EQ(check.degenerate, 0u);
    EXPECT_EQ(check.capsFacingIn, 0u);
    EXPECT_EQ(check.wallNormalsOff, 0u);
    EXPECT_NEAR(check.backArea, check.frontArea, 1e-9);
    // Closed and consistently turned, with the caps facing out: the volume
    // is the cap times the depth exactly when the walls face out too.
    EXPECT_NEAR(check.volume, check.frontArea * extrusion, 1e-6);

    // Flattened finely, the chords lose far less than a wrong fill would.
    GlyphMesh fine;
    ASSERT_TRUE(BuildGlyphMesh(font.get(), c.code, 1e-4f, extrusion, &fine));
    double raster = RasterisedArea(path.c_str(), 0, WindowsCyrillicToUnicode(c.code), ppem);
    ASSERT_GT(raster, 0.0);
    EXPECT_NEAR(CheckMesh(fine, extrusion).frontArea, raster, AreaTolerance(OutlinePerimeter(fine), ppem));
}

INSTANTIATE_TEST_SUITE_P(FixtureFaces, TroubleGlyph,
                         ::testing::Combine(::testing::Values("overlaps.ttf", "overlaps.otf"),
                                            ::testing::ValuesIn(troubleCases)),
                         [](const ::testing::TestParamInfo<TroubleGlyph::ParamType>& info) {
                             std::string file = std::get<0>(info.param);
                             return file.substr(file.find('.') + 1) + "_" + std::get<1>(info.param).name;
                         });

// The installed faces the tests can count on: every code a closed solid
// without zero-area triangles (the tessellator leaves slivers along stems
// where several outline points stand in line, as in Liberation Sans 'Ж'),
// facing out and covering what FreeType fills.
TEST(ResolvedOutline, EveryCodeOfInstalledFacesIsAClosedSolidAsFreeTypeFillsIt) {
    for (const char* name : {"Arial", "DejaVu Sans"}) {
        FontPtr font(PlatformCreateFont(name));
        ASSERT_TRUE(font);
        SCOPED_TRACE(FontFamilyName(font.get()));
        for (int code = 0; code < 256; ++code) {
            unsigned char byte = static_cast<unsigned char>(code);
            GlyphMesh mesh;
            ASSERT_TRUE(BuildGlyphMesh(font.get(), byte, 0.0f, extrusion, &mesh));
            if (mesh.vertices.empty()) continue;
            SCOPED_TRACE(code);
            MeshCheck check = CheckMesh(mesh, extrusion);
            EXPECT_TRUE(check.ClosedAndOriented());
            EXPECT_EQ(check.degenerate, 0u);
            EXPECT_EQ(check.capsFacingIn, 0u);
            EXPECT_EQ(check.wallNormalsOff, 0u);
            EXPECT_NEAR(check.volume, check.frontArea * extrusion, 1e-6);
            GlyphMesh fine;
            ASSERT_TRUE(BuildGlyphMesh(font.get(), byte, 1e-4f, extrusion, &fine));
            double raster = RasterisedArea(FontFilePath(font.get()), FontFaceIndex(font.get()),
                                           WindowsCyrillicToUnicode(byte), ppem);
            EXPECT_NEAR(CheckMesh(fine, extrusion).frontArea, raster,
                        AreaTolerance(OutlinePerimeter(fine), ppem));
        }
    }
}

// Where two strokes cross at less than the smoothing angle, the new corner
// still keeps one normal per wall: every corner of the crossed strokes is sharp.
TEST(ResolvedOutline, CornersMadeByACrossingAreHard) {
    FontPtr font(OpenFontFile(FixturePath("overlaps.ttf").c_str(), 0));
    ASSERT_TRUE(font);
    GlyphMesh mesh;
    ASSERT_TRUE(BuildGlyphMesh(font.get(), 'V', 0.0f, extrusion, &mesh));
    std::map<std::array<float, 2>, std::set<std::array<float, 2>>> normals;
    for (size_t v = 0; v < mesh.vertices.size(); v += 6)
        if (mesh.vertices[v + 5] == 0.0f)
            normals[{mesh.vertices[v], mesh.vertices[v + 1]}].insert(
                {mesh.vertices[v + 3], mesh.vertices[v + 4]});
    // Two strokes of four corners each, and four corners where they cross.
    EXPECT_EQ(normals.size(), 12u);
    for (const auto& corner : normals)
        EXPECT_EQ(corner.second.size(), 2u) << corner.first[0] << "," << corner.first[1];
}

// Hand-built outlines (1000 units per em) that keep the figures of two real
// glyphs where it matters, each of which left the solid open:
// - Carlito Italic 'д': the right stem ends in a thin spike down onto the
//   baseline edge, so a point of the united outline rests on the middle of
//   an edge; the caps split the edge there while its wall stayed whole.
// - Linux Biolinum Keyboard 'g': a sliver contour a design unit across sits
//   on the first point of the lower counter; the union leaves a hole a few
//   grid steps wide that touches the outline, and parting the touching
//   points by the usual step turned the hole out of the outline it was in,
//   so its walls had no cap.
struct HandOutline {
    const char* name;
    std::vector<FT_Vector> points;
    std::vector<char> tags;   // 1 on the curve, 2 a cubic control point
    std::vector<short> ends;  // last point of each contour
};

const HandOutline handOutlines[] = {
    {"spike_onto_edge",
     {{900, 900},
      {876, 123},
      {861, 0},
      {877, 128},
      {1000, 128},
      {1000, -300},
      {826, -300},
      {867, 0},
      {100, 0},
      {100, -300},
      {0, -300},
      {0, 900}},
     std::vector<char>(12, 1),
     {11}},
    {"sliver_on_a_corner",
     // The letter's outline, its lower counter, and the sliver on the
     // counter's first point.
     {{653, 286},  {653, 315}, {636, 345}, {612, 363}, {636, 361}, {669, 358}, {697, 356},  {700, 358},
      {698, 365},  {697, 373}, {697, 380}, {697, 387}, {698, 397}, {700, 404}, {697, 406},  {661, 403},
      {619, 395},  {563, 392}, {550, 396}, {535, 399}, {519, 399}, {438, 399}, {380, 349},  {380, 285},
      {380, 247},  {394, 220}, {411, 207}, {415, 202}, {395, 184}, {384, 150}, {384, 125},  {384, 93},
      {404, 73},   {426, 67},  {388, 43},  {360, 9},   {360, -24}, {360, -89}, {435, -109}, {490, -109},
      {586, -109}, {707, -63}, {707, 18},  {707, 95},  {623, 117}, {554, 117}, {541, 117},  {524, 115},
      {507, 113},  {496, 112}, {489, 111}, {485, 111}, {464, 111}, {442, 111}, {442, 144},  {442, 159},
      {446, 176},  {454, 189}, {460, 186}, {475, 177}, {493, 175}, {518, 175}, {605, 175},  {653, 225},
      {476, 54},   {498, 54},  {518, 57},  {528, 57},  {570, 57},  {630, 53},  {630, 1},    {630, -45},
      {575, -78},  {511, -78}, {485, -78}, {441, -60}, {441, -9},  {441, 15},  {449, 32},   {477, 54},
      {477, 54},   {477, 54},  {478, 55},  {480, 55},  {479, 54}},
     {1, 2, 2, 1, 2, 2, 1, 1, 2, 2, 1, 2, 2, 1, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 1, 2,
      2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1,
      1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2},
     {63, 78, 84}},
};

class HandBuiltOutline : public ::testing::TestWithParam<HandOutline> {};

TEST_P(HandBuiltOutline, IsAClosedSolid) {
    HandOutline hand = GetParam();
    FT_Outline outline{};
    outline.n_contours = static_cast<short>(hand.ends.size());
    outline.n_points = static_cast<short>(hand.points.size());
    outline.points = hand.points.data();
    outline.tags = hand.tags.data();
    outline.contours = hand.ends.data();

    GLUtesselator* tess = NewCapTessellator();
    ASSERT_NE(tess, nullptr);
    GlyphShape shape;
    ResolveGlyphShape(tess, outline, 1000.0, 1.0, &shape);
    gluDeleteTess(tess);
    GlyphMesh mesh;
    mesh.contours = shape.contours;
    ExtrudeGlyphShape(shape, extrusion, &mesh.vertices);
    MeshCheck check = CheckMesh(mesh, extrusion);
    EXPECT_GT(check.triangles, 0u);
    EXPECT_EQ(check.nonManifoldEdges, 0u);
    EXPECT_EQ(check.unpairedEdges, 0u);
    EXPECT_EQ(check.degenerate, 0u);
    EXPECT_EQ(check.capsFacingIn, 0u);
    EXPECT_NEAR(check.volume, check.frontArea * extrusion, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, HandBuiltOutline, ::testing::ValuesIn(handOutlines),
                         [](const ::testing::TestParamInfo<HandOutline>& info) {
                             return std::string(info.param.name);
                         });

// Codes the face has no glyph for, and the two that stand for no character
// (0x00, and 0x98 which Windows-1251 leaves unassigned) even though the face
// has a wide blank for U+0000, neither draw nor move; a space moves.
TEST(ResolvedOutline, CodesWithoutACharacterAdvanceZero) {
    FontPtr font(OpenFontFile(FixturePath("overlaps.ttf").c_str(), 0));
    ASSERT_TRUE(font);
    const std::pair<unsigned char, float> cases[] = {{0x00, 0.0f}, {0x98, 0.0f}, {'B', 0.0f},
                                                     {0xC0, 0.0f}, {' ', 0.25f}, {'A', 0.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.first));
        GlyphMesh mesh;
        ASSERT_TRUE(BuildGlyphMesh(font.get(), c.first, 0.0f, extrusion, &mesh));
        EXPECT_FLOAT_EQ(mesh.advance, c.second);
        EXPECT_EQ(mesh.metrics.cellIncX, mesh.advance);
        EXPECT_EQ(mesh.vertices.empty(), c.first != 'A');
    }
}

// An off-screen GL context for building lists.
class KeptGeometry : public ::testing::Test {
protected:
    OSMesaContext context = nullptr;
    std::vector<unsigned char> pixels = std::vector<unsigned char>(64 * 64 * 4);
    std::filesystem::path folder;

    void SetUp() override {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        ASSERT_TRUE(context);
        ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, 64, 64));
        folder = std::filesystem::temp_directory_path() / ("glyph_cache_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        if (context) OSMesaDestroyContext(context);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    // Builds the 256 lists of the face in file as start-up does and returns
    // how many glyphs had to be resolved, with the advance of 'A'.
    unsigned long BuildLists(const std::filesystem::path& file, float deviation, float* advanceA) {
        FontPtr font(OpenFontFile(file.c_str(), 0));
        EXPECT_TRUE(font);
        if (!font) return 0;
        unsigned long before = ResolvedGlyphCount();
        GLuint base = glGenLists(256);
        std::vector<GlyphMetricsFloat> metrics(256);
        EXPECT_TRUE(BuildFontOutlineLists(font.get(), 0, 256, base, deviation, extrusion, GlyphFormatPolygons,
                                          metrics.data()));
        *advanceA = metrics['A'].cellIncX;
        glDeleteLists(base, 256);
        return ResolvedGlyphCount() - before;
    }
};

// Rebuilding the lists of an unchanged face (another font object, as after a
// switch of the display mode) resolves nothing again; a changed file, a
// touched file or another deviation resolves everything again.
TEST_F(KeptGeometry, RebuildResolvesOnlyWhenTheFaceFileChanged) {
    std::filesystem::path file = folder / "face.ttf";
    std::filesystem::copy_file(FixturePath("overlaps.ttf"), file);
    float advance = 0;
    EXPECT_EQ(BuildLists(file, 0.0f, &advance), 256u);
    EXPECT_FLOAT_EQ(advance, 0.6f);
    EXPECT_EQ(BuildLists(file, 0.0f, &advance), 0u);
    EXPECT_FLOAT_EQ(advance, 0.6f);

    EXPECT_EQ(BuildLists(file, 0.01f, &advance), 256u);
    EXPECT_EQ(BuildLists(file, 0.01f, &advance), 0u);

    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_EQ(BuildLists(file, 0.01f, &advance), 256u);

    FontPtr arial(PlatformCreateFont("Arial"));
    ASSERT_TRUE(arial);
    std::filesystem::copy_file(FontFilePath(arial.get()), file,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(BuildLists(file, 0.01f, &advance), 256u);
    EXPECT_NE(advance, 0.6f);  // Liberation Sans's 'A', not the fixture's
    EXPECT_EQ(BuildLists(file, 0.01f, &advance), 0u);
}

// The lists recorded from kept geometry draw what fresh ones draw.
TEST_F(KeptGeometry, ListsFromKeptGeometryDrawTheSame) {
    std::filesystem::path file = folder / "face.otf";
    std::filesystem::copy_file(FixturePath("overlaps.otf"), file);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.1, 0.8, -0.25, 0.8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    std::vector<std::vector<unsigned char>> frames;
    for (int build = 0; build < 2; ++build) {
        FontPtr font(OpenFontFile(file.c_str(), 0));
        ASSERT_TRUE(font);
        GLuint base = glGenLists(256);
        ASSERT_TRUE(
            BuildFontOutlineLists(font.get(), 0, 256, base, 0.0f, extrusion, GlyphFormatPolygons, nullptr));
        for (unsigned char code : {'A', '#', 'X', 'O'}) {
            glClear(GL_COLOR_BUFFER_BIT);
            glLoadIdentity();
            glCallList(base + code);
            glFinish();
            frames.push_back(pixels);
        }
        glDeleteLists(base, 256);
    }
    for (size_t i = 0; i < frames.size() / 2; ++i) {
        EXPECT_EQ(frames[i], frames[i + frames.size() / 2]) << i;
        size_t lit = 0;
        for (size_t p = 0; p < frames[i].size(); p += 4) lit += frames[i][p] > 0;
        EXPECT_GT(lit, 300u) << i;
    }
}

// The lists draw the walls as strips; turned so the walls show, with depth
// test and one flat colour, they cover exactly the pixels of the mesh's
// triangles, caps and walls alike.
TEST_F(KeptGeometry, ListsDrawTheSameSolidAsTheMesh) {
    FontPtr font(OpenFontFile(FixturePath("overlaps.ttf").c_str(), 0));
    ASSERT_TRUE(font);
    GLuint base = glGenLists(256);
    ASSERT_TRUE(
        BuildFontOutlineLists(font.get(), 0, 256, base, 0.0f, extrusion, GlyphFormatPolygons, nullptr));
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.6, 0.9, -0.5, 1.0, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    for (unsigned char code : {'A', '#', 'O', '\x9f'}) {
        SCOPED_TRACE(int(code));
        GlyphMesh mesh;
        ASSERT_TRUE(BuildGlyphMesh(font.get(), code, 0.0f, extrusion, &mesh));
        std::vector<unsigned char> fromList, fromMesh;
        for (int pass = 0; pass < 2; ++pass) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glLoadIdentity();
            glRotatef(55, 0.3f, 1, 0.2f);
            if (pass == 0) {
                glCallList(base + code);
            } else {
                glEnableClientState(GL_VERTEX_ARRAY);
                glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), mesh.vertices.data());
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.vertices.size() / 6));
                glDisableClientState(GL_VERTEX_ARRAY);
            }
            glFinish();
            (pass == 0 ? fromList : fromMesh) = pixels;
        }
        size_t lit = 0;
        for (size_t p = 0; p < fromList.size(); p += 4) lit += fromList[p] > 0;
        EXPECT_GT(lit, 200u);
        EXPECT_EQ(fromList, fromMesh);
    }
    glDeleteLists(base, 256);
}

// Lists recorded ahead in a context (as while the first question waits) are
// called by a build in that context for what they hold, and only then: any
// other context, parameter, range or file state records as always. Either
// way the lists draw the same and give the same metrics.
TEST_F(KeptGeometry, ListsAheadAreCalledOnlyForWhatTheyHold) {
    std::filesystem::path file = folder / "face.ttf";
    std::filesystem::copy_file(FixturePath("overlaps.ttf"), file);
    const int thisContext = 0, otherContext = 0;
    {
        FontPtr font(OpenFontFile(file.c_str(), 0));
        ASSERT_TRUE(font);
        std::shared_ptr<ResolvedFace> face = ResolveWholeFace(font.get(), 0.0f);
        ASSERT_TRUE(face);
        ASSERT_TRUE(RecordGlyphListsAhead(&thisContext, *face, extrusion, GlyphFormatPolygons));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint clientDepth = -1;
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &clientDepth);
    EXPECT_EQ(clientDepth, 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.1, 0.8, -0.25, 0.8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    // What changes the file or the lists comes last: it holds for the rest.
    enum Change { None, TouchFile, Forget };
    struct Case {
        const char* name;
        Change change;
        const void* context;
        unsigned first, count;
        float deviation, extrusion;
        GlyphFormat format;
        unsigned long called;
    };
    const Case cases[] = {
        {"the same", None, &thisContext, 0, 256, 0.0f, extrusion, GlyphFormatPolygons, 256},
        {"part of the range", None, &thisContext, 0x40, 2, 0.0f, extrusion, GlyphFormatPolygons, 2},
        {"beyond the last code", None, &thisContext, 0xFE, 4, 0.0f, extrusion, GlyphFormatPolygons, 0},
        {"another context", None, &otherContext, 0, 256, 0.0f, extrusion, GlyphFormatPolygons, 0},
        {"no context named", None, nullptr, 0, 256, 0.0f, extrusion, GlyphFormatPolygons, 0},
        {"another extrusion", None, &thisContext, 0, 256, 0.0f, 0.3f, GlyphFormatPolygons, 0},
        {"another deviation", None, &thisContext, 0, 256, 0.01f, extrusion, GlyphFormatPolygons, 0},
        {"outlines", None, &thisContext, 0, 256, 0.0f, extrusion, GlyphFormatLines, 0},
        {"the same again", None, &thisContext, 0, 256, 0.0f, extrusion, GlyphFormatPolygons, 256},
        {"the file touched since", TouchFile, &thisContext, 0, 256, 0.0f, extrusion, GlyphFormatPolygons, 0},
        {"the context gone", Forget, &thisContext, 0, 256, 0.0f, extrusion, GlyphFormatPolygons, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.change == TouchFile)
            std::filesystem::last_write_time(
                file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
        if (c.change == Forget) ForgetGlyphListsAhead(&thisContext);
        FontPtr font(OpenFontFile(file.c_str(), 0));
        ASSERT_TRUE(font);
        std::vector<GlyphMetricsFloat> metrics[2] = {std::vector<GlyphMetricsFloat>(c.count),
                                                     std::vector<GlyphMetricsFloat>(c.count)};
        GLuint bases[2] = {};
        for (int build = 0; build < 2; ++build) {
            const unsigned long before = GlyphListsCalledAhead();
            bases[build] = glGenLists(static_cast<GLsizei>(c.count));
            ASSERT_TRUE(BuildFontOutlineLists(font.get(), c.first, c.count, bases[build], c.deviation,
                                              c.extrusion, c.format, metrics[build].data(),
                                              build == 0 ? c.context : nullptr));
            EXPECT_EQ(GlyphListsCalledAhead() - before, build == 0 ? c.called : 0u);
        }
        EXPECT_EQ(0, std::memcmp(metrics[0].data(), metrics[1].data(), c.count * sizeof(GlyphMetricsFloat)));
        // Sixteen codes a picture, on a grid of four by four, each list twice
        // in a row, so that its move by the advance shows.
        const unsigned perPicture = 16, perRow = 4;
        for (unsigned start = 0; start < c.count; start += perPicture) {
            std::vector<unsigned char> pictures[2];
            for (int build = 0; build < 2; ++build) {
                glClear(GL_COLOR_BUFFER_BIT);
                for (unsigned i = start; i < c.count && i < start + perPicture; ++i) {
                    glLoadIdentity();
                    glTranslatef(-0.1f + 0.225f * ((i - start) % perRow),
                                 -0.2f + 0.25f * ((i - start) / perRow), 0);
                    glScalef(0.1f, 0.1f, 1);
                    glCallList(bases[build] + i);
                    glCallList(bases[build] + i);
                }
                glFinish();
                pictures[build] = pixels;
            }
            EXPECT_EQ(pictures[0], pictures[1]) << "codes from " << c.first + start;
        }
        for (GLuint base : bases) glDeleteLists(base, static_cast<GLsizei>(c.count));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    size_t lit = 0;
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    FontPtr font(OpenFontFile(file.c_str(), 0));
    GLuint base = glGenLists(256);
    ASSERT_TRUE(
        BuildFontOutlineLists(font.get(), 0, 256, base, 0.0f, extrusion, GlyphFormatPolygons, nullptr));
    glCallList(base + 'A');
    glFinish();
    for (size_t p = 0; p < pixels.size(); p += 4) lit += pixels[p] > 0;
    EXPECT_GT(lit, 300u);  // the frames compared are not all blank
    glDeleteLists(base, 256);
}

}  // namespace
