// Checks of the year model: the committed tables, and the tables that
// make_year_mesh writes for a table of years. Each solid keeps the table
// format and the per-corner normal rule, fills the one-wide box centred on
// the origin, lies on the two extrusion planes with straight cap normals and
// level wall normals, winds outward, comes numeral by numeral left to right
// (walls, front, back) and is closed; its outline has about 450 edges and
// hangs drips under every numeral and inside every opening. And the tool
// refuses what is not a year.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "scene/year_mesh.h"

namespace {

const float frontZ = 0.0198728f;
const float backZ = -0.0198728f;
const double pi = 3.14159265358979323846;
const char committedYear[] = "2027";

enum FaceKind { WallFace = 0, FrontFace = 1, BackFace = 2, OddFace = 3 };

typedef std::array<float, 3> Vec;

struct YearMesh {
    std::string year;
    std::vector<std::array<int32_t, 6>> faces;
    std::vector<Vec> vertices;
    std::vector<Vec> normals;
};

YearMesh CommittedMesh() {
    YearMesh mesh;
    mesh.year = committedYear;
    for (int face = 0; face < yearFaceCount; ++face) {
        std::array<int32_t, 6> row;
        std::copy(yearFaces[face], yearFaces[face] + 6, row.begin());
        mesh.faces.push_back(row);
    }
    for (int row = 0; row < yearVertexCount; ++row)
        mesh.vertices.push_back({yearVertices[row][0], yearVertices[row][1], yearVertices[row][2]});
    for (int row = 0; row < yearNormalCount; ++row)
        mesh.normals.push_back({yearNormals[row][0], yearNormals[row][1], yearNormals[row][2]});
    return mesh;
}

// Runs make_year_mesh with the given arguments (the shell quotes them) and
// returns its exit status, or -1 when it did not exit.
int RunTool(const std::string& arguments) {
    std::string command = std::string("'") + MAKE_YEAR_MESH + "' " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string OutputPath(const std::string& name) { return std::string(WORK_DIR) + "/" + name; }

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The rows of one table of a generated file: "name[rows][width] = {", then
// one "{a, b, ...}," line per row, then "};".
std::vector<std::vector<double>> ParseTable(const std::string& text, const std::string& name) {
    std::vector<std::vector<double>> rows;
    size_t at = text.find(" " + name + "[");
    if (at == std::string::npos) return rows;
    std::istringstream lines(text.substr(text.find('\n', at) + 1));
    std::string line;
    while (std::getline(lines, line) && line != "};") {
        std::vector<double> row;
        const char* cursor = line.c_str() + line.find('{') + 1;
        char* end = nullptr;
        for (double value = std::strtod(cursor, &end); end != cursor; value = std::strtod(cursor, &end)) {
            row.push_back(value);
            cursor = end + std::strspn(end, "f, ");
        }
        rows.push_back(row);
    }
    return rows;
}

YearMesh ParseMesh(const std::string& year, const std::string& text) {
    YearMesh mesh;
    mesh.year = year;
    for (const auto& row : ParseTable(text, "yearFaces")) {
        EXPECT_EQ(row.size(), 6u);
        std::array<int32_t, 6> face{};
        for (size_t k = 0; k < 6 && k < row.size(); ++k) face[k] = int32_t(row[k]);
        mesh.faces.push_back(face);
    }
    for (auto [name, rows] :
         {std::make_pair("yearVertices", &mesh.vertices), std::make_pair("yearNormals", &mesh.normals)}) {
        for (const auto& row : ParseTable(text, name)) {
            EXPECT_EQ(row.size(), 3u) << name;
            rows->push_back({float(row.at(0)), float(row.at(1)), float(row.at(2))});
        }
    }
    return mesh;
}

// The committed tables, or the ones the tool writes for a year (made once).
const YearMesh& MeshFor(const std::string& source) {
    static std::map<std::string, YearMesh> made;
    auto found = made.find(source);
    if (found != made.end()) return found->second;
    if (source == "committed") return made[source] = CommittedMesh();
    std::string path = OutputPath("year_mesh_" + source + ".cpp");
    EXPECT_EQ(RunTool("--year " + source + " '" + path + "'"), 0) << "make_year_mesh --year " << source;
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("\"" + source + "\""), std::string::npos) << "the header names another year";
    return made[source] = ParseMesh(source, text);
}

class YearMeshTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        mesh = &MeshFor(GetParam());
        ASSERT_FALSE(mesh->faces.empty());
    }
    int FaceCount() const { return int(mesh->faces.size()); }
    int VertexCount() const { return int(mesh->vertices.size()); }
    const Vec& Corner(int face, int corner) const { return mesh->vertices.at(mesh->faces[face][corner]); }
    const Vec& CornerNormal(int face, int corner) const {
        return mesh->normals.at(mesh->faces[face][3 + corner]);
    }
    FaceKind KindOfFace(int face) const;
    std::vector<int> PositionIds() const;
    std::vector<std::vector<int>> Pieces(std::vector<int>* pieceOfPosition = nullptr) const;

    const YearMesh* mesh = nullptr;
};

Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Vec& a, const Vec& b) {
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }

FaceKind YearMeshTest::KindOfFace(int face) const {
    int front = 0, back = 0;
    for (int corner = 0; corner < 3; ++corner) {
        float z = Corner(face, corner)[2];
        front += z == frontZ;
        back += z == backZ;
    }
    if (front == 3) return FrontFace;
    if (back == 3) return BackFace;
    if (front + back == 3) return WallFace;
    return OddFace;
}

// Positions numbered by value, so that rows that repeat a position (caps
// against walls, the two rows of a crease) count as one point.
std::vector<int> YearMeshTest::PositionIds() const {
    std::map<Vec, int> ids;
    std::vector<int> idOfRow(VertexCount());
    for (int row = 0; row < VertexCount(); ++row)
        idOfRow[row] = ids.emplace(mesh->vertices[row], int(ids.size())).first->second;
    return idOfRow;
}

int FindRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// The connected pieces of the model (faces joined through shared positions),
// each as the list of its faces in table order; optionally the piece of
// every position.
std::vector<std::vector<int>> YearMeshTest::Pieces(std::vector<int>* pieceOfPosition) const {
    std::vector<int> idOfRow = PositionIds();
    int positions = *std::max_element(idOfRow.begin(), idOfRow.end()) + 1;
    std::vector<int> parent(positions);
    std::iota(parent.begin(), parent.end(), 0);
    for (int face = 0; face < FaceCount(); ++face) {
        int a = FindRoot(parent, idOfRow[mesh->faces[face][0]]);
        for (int corner = 1; corner < 3; ++corner)
            parent[FindRoot(parent, idOfRow[mesh->faces[face][corner]])] = a;
    }
    std::map<int, int> pieceOfRoot;
    std::vector<std::vector<int>> pieces;
    for (int face = 0; face < FaceCount(); ++face) {
        int root = FindRoot(parent, idOfRow[mesh->faces[face][0]]);
        auto found = pieceOfRoot.emplace(root, int(pieces.size()));
        if (found.second) pieces.emplace_back();
        pieces[found.first->second].push_back(face);
    }
    if (pieceOfPosition) {
        pieceOfPosition->assign(positions, -1);
        for (int position = 0; position < positions; ++position) {
            auto found = pieceOfRoot.find(FindRoot(parent, position));
            if (found != pieceOfRoot.end()) (*pieceOfPosition)[position] = found->second;
        }
    }
    return pieces;
}

TEST_P(YearMeshTest, FaceRowsFollowThePerCornerNormalRule) {
    ASSERT_EQ(int(mesh->normals.size()), 3 * FaceCount());
    std::vector<bool> used(VertexCount(), false);
    for (int face = 0; face < FaceCount(); ++face) {
        for (int corner = 0; corner < 3; ++corner) {
            ASSERT_EQ(mesh->faces[face][3 + corner], 3 * face + corner) << "face " << face;
            int row = mesh->faces[face][corner];
            ASSERT_GE(row, 0) << "face " << face;
            ASSERT_LT(row, VertexCount()) << "face " << face;
            used[row] = true;
        }
    }
    for (int row = 0; row < VertexCount(); ++row)
        EXPECT_TRUE(used[row]) << "vertex row " << row << " is never used";
}

TEST_P(YearMeshTest, ModelFillsAOneWideBoxCentredOnTheOrigin) {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vec& v : mesh->vertices) {
        minX = std::min(minX, v[0]);
        maxX = std::max(maxX, v[0]);
        minY = std::min(minY, v[1]);
        maxY = std::max(maxY, v[1]);
        EXPECT_TRUE(v[2] == frontZ || v[2] == backZ) << "a vertex has z " << v[2];
    }
    EXPECT_EQ(minX, -0.5f);
    EXPECT_EQ(maxX, 0.5f);
    EXPECT_EQ(minY, -maxY);
    // About a quarter as high as wide.
    EXPECT_GT(maxY - minY, 0.22f);
    EXPECT_LT(maxY - minY, 0.27f);
}

TEST_P(YearMeshTest, CapNormalsFaceStraightOutAndWallNormalsLieInThePlane) {
    int counts[4] = {0, 0, 0, 0};
    for (int face = 0; face < FaceCount(); ++face) {
        FaceKind kind = KindOfFace(face);
        ++counts[kind];
        for (int corner = 0; corner < 3; ++corner) {
            Vec n = CornerNormal(face, corner);
            if (kind == FrontFace) {
                EXPECT_EQ(n, (Vec{0.0f, 0.0f, 1.0f})) << "front face " << face;
            } else if (kind == BackFace) {
                EXPECT_EQ(n, (Vec{0.0f, 0.0f, -1.0f})) << "back face " << face;
            } else {
                EXPECT_EQ(n[2], 0.0f) << "wall face " << face;
                EXPECT_NEAR(Length(n), 1.0, 1e-6) << "wall face " << face;
            }
        }
    }
    EXPECT_EQ(counts[OddFace], 0) << "faces with corners off both planes or on one plane and off the other";
    EXPECT_GT(counts[WallFace], 0);
    EXPECT_GT(counts[FrontFace], 0);
    EXPECT_EQ(counts[FrontFace], counts[BackFace]);
}

// Seen from the side its normals point to, every triangle runs counter-
// clockwise; each corner's normal must agree with the face it belongs to.
// Wall corners may lean from the face by half a crease at most, since normals
// are only averaged across gentle bends of the outline.
TEST_P(YearMeshTest, TrianglesWindOutwardAndWallNormalsFollowTheirFaces) {
    const double halfCrease = std::cos(20.0 * pi / 180.0);
    for (int face = 0; face < FaceCount(); ++face) {
        Vec a = Corner(face, 0), b = Corner(face, 1), c = Corner(face, 2);
        Vec geometric = Cross(Sub(b, a), Sub(c, a));
        double area = Length(geometric);
        ASSERT_GT(area, 0.0) << "degenerate face " << face;
        for (int corner = 0; corner < 3; ++corner) {
            double agreement = Dot(geometric, CornerNormal(face, corner)) / area;
            EXPECT_GT(agreement, 0.0) << "face " << face << " winds clockwise from outside";
            if (KindOfFace(face) == WallFace) {
                EXPECT_GT(agreement, halfCrease)
                    << "face " << face << " corner " << corner << " is smoothed across a crease";
            }
        }
    }
}

// Every corner that uses a wall row carries that row's normal, so the walls
// shade smoothly; caps and walls keep rows of their own; and a position
// stored twice on one plane of the wall is a crease, with two normals.
TEST_P(YearMeshTest, WallRowsCarryOneNormalEachAndCapsKeepTheirOwnRows) {
    std::vector<int> kindOfRow(VertexCount(), -1);
    std::vector<Vec> normalOfRow(VertexCount());
    for (int face = 0; face < FaceCount(); ++face) {
        FaceKind kind = KindOfFace(face);
        int rowKind = kind == WallFace ? 0 : 1;
        for (int corner = 0; corner < 3; ++corner) {
            int row = mesh->faces[face][corner];
            Vec n = CornerNormal(face, corner);
            if (kindOfRow[row] == -1) {
                kindOfRow[row] = rowKind;
                normalOfRow[row] = n;
                continue;
            }
            EXPECT_EQ(kindOfRow[row], rowKind) << "vertex row " << row << " is shared by a cap and a wall";
            if (kind == WallFace) {
                EXPECT_EQ(normalOfRow[row], n) << "wall row " << row << " carries two normals";
            }
        }
    }
    std::map<Vec, std::vector<int>> wallRowsAt;
    for (int row = 0; row < VertexCount(); ++row) {
        if (kindOfRow[row] == 0) wallRowsAt[mesh->vertices[row]].push_back(row);
    }
    int creases = 0;
    for (const auto& [position, rows] : wallRowsAt) {
        EXPECT_LE(rows.size(), 2u);
        if (rows.size() == 2) {
            ++creases;
            EXPECT_NE(normalOfRow[rows[0]], normalOfRow[rows[1]]) << "a crease row pair with one normal";
        }
    }
    EXPECT_GT(creases, 0) << "the icicle tips at least are creases";
}

// Walls are quads, two triangles per outline edge: consecutive wall faces
// share their diagonal, and there are as many quads as the front cap has
// boundary edges.
TEST_P(YearMeshTest, WallsAreOneQuadPerOutlineEdge) {
    std::vector<int> idOfRow = PositionIds();
    std::vector<int> walls;
    std::map<std::pair<int, int>, int> frontEdgeUses;
    for (int face = 0; face < FaceCount(); ++face) {
        FaceKind kind = KindOfFace(face);
        if (kind == WallFace) walls.push_back(face);
        if (kind != FrontFace) continue;
        for (int corner = 0; corner < 3; ++corner) {
            int a = idOfRow[mesh->faces[face][corner]], b = idOfRow[mesh->faces[face][(corner + 1) % 3]];
            ++frontEdgeUses[{std::min(a, b), std::max(a, b)}];
        }
    }
    int boundaryEdges = 0;
    for (const auto& [edge, uses] : frontEdgeUses) boundaryEdges += uses == 1;
    ASSERT_EQ(walls.size() % 2, 0u);
    EXPECT_EQ(int(walls.size()) / 2, boundaryEdges);
    for (size_t k = 0; k + 1 < walls.size(); k += 2) {
        std::set<int> first, second, both;
        for (int corner = 0; corner < 3; ++corner) {
            first.insert(idOfRow[mesh->faces[walls[k]][corner]]);
            second.insert(idOfRow[mesh->faces[walls[k + 1]][corner]]);
        }
        std::set_union(first.begin(), first.end(), second.begin(), second.end(),
                       std::inserter(both, both.end()));
        EXPECT_EQ(both.size(), 4u) << "wall faces " << walls[k] << " and " << walls[k + 1]
                                   << " are not one quad";
    }
}

// Compared by position, every directed edge of a triangle meets its reverse
// exactly once: the surface is closed, with no gaps, no T-junctions and
// consistent winding.
TEST_P(YearMeshTest, SolidIsClosed) {
    std::vector<int> idOfRow = PositionIds();
    std::map<std::pair<int, int>, int> directed;
    for (int face = 0; face < FaceCount(); ++face) {
        for (int corner = 0; corner < 3; ++corner)
            ++directed[{idOfRow[mesh->faces[face][corner]], idOfRow[mesh->faces[face][(corner + 1) % 3]]}];
    }
    int faults = 0;
    for (const auto& [edge, uses] : directed) {
        auto reverse = directed.find({edge.second, edge.first});
        int reverseUses = reverse == directed.end() ? 0 : reverse->second;
        if (uses != 1 || reverseUses != 1) ++faults;
    }
    EXPECT_EQ(faults, 0) << "edges not shared by exactly one opposite pair of triangles";
}

// The numerals come one after the other from left to right, each as walls,
// then front cap, then back cap, with its vertex rows in one block, the
// blocks in the same order.
TEST_P(YearMeshTest, NumeralsComeLeftToRightWithWallsThenFrontThenBack) {
    std::vector<std::vector<int>> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 4u) << "the year has four separate numerals";
    int nextFace = 0;
    int nextRow = 0;
    float previousMaxX = -1.0f;
    for (size_t p = 0; p < pieces.size(); ++p) {
        const std::vector<int>& faces = pieces[p];
        EXPECT_EQ(faces.front(), nextFace) << "numeral " << p;
        EXPECT_EQ(faces.back(), nextFace + int(faces.size()) - 1) << "numeral " << p << " is interleaved";
        nextFace += int(faces.size());

        int previousKind = WallFace;
        int kindCounts[4] = {0, 0, 0, 0};
        int lowRow = VertexCount(), highRow = -1;
        std::set<int> rows;
        float minX = 1.0f, maxX = -1.0f;
        for (int face : faces) {
            int kind = KindOfFace(face);
            EXPECT_GE(kind, previousKind) << "numeral " << p << " face " << face << " out of part order";
            previousKind = kind;
            ++kindCounts[kind];
            for (int corner = 0; corner < 3; ++corner) {
                int row = mesh->faces[face][corner];
                rows.insert(row);
                lowRow = std::min(lowRow, row);
                highRow = std::max(highRow, row);
                minX = std::min(minX, mesh->vertices[row][0]);
                maxX = std::max(maxX, mesh->vertices[row][0]);
            }
        }
        EXPECT_GT(kindCounts[WallFace], 0) << "numeral " << p;
        EXPECT_GT(kindCounts[FrontFace], 0) << "numeral " << p;
        EXPECT_EQ(kindCounts[FrontFace], kindCounts[BackFace]) << "numeral " << p;
        EXPECT_EQ(lowRow, nextRow) << "numeral " << p;
        EXPECT_EQ(int(rows.size()), highRow - lowRow + 1) << "numeral " << p << " rows are not one block";
        nextRow = highRow + 1;
        EXPECT_GT(minX, previousMaxX) << "numeral " << p << " is not right of the one before";
        previousMaxX = maxX;
    }
    EXPECT_EQ(nextFace, FaceCount());
    EXPECT_EQ(nextRow, VertexCount());
}

// The outline of the front cap: its boundary edges, which run with the solid
// on their left (outer loops counter-clockwise, openings clockwise), traced
// into loops. A drip tip is a corner of the solid that points down: both of
// its neighbours are above it and the outline turns sharply there.
TEST_P(YearMeshTest, OutlineHasAbout450EdgesAndDripsUnderEveryNumeralAndInEveryOpening) {
    const double dripTipAngle = 100.0 * pi / 180.0;
    const std::string openings = "1000101021";  // openings of the digits 0-9
    std::vector<int> idOfRow = PositionIds();
    std::vector<int> pieceOfPosition;
    ASSERT_EQ(Pieces(&pieceOfPosition).size(), 4u);
    std::map<int, Vec> positionOf;
    std::set<std::pair<int, int>> frontEdges;
    for (int face = 0; face < FaceCount(); ++face) {
        if (KindOfFace(face) != FrontFace) continue;
        for (int corner = 0; corner < 3; ++corner) {
            int a = idOfRow[mesh->faces[face][corner]], b = idOfRow[mesh->faces[face][(corner + 1) % 3]];
            frontEdges.insert({a, b});
            positionOf[a] = Corner(face, corner);
        }
    }
    std::map<int, int> next;
    for (const auto& [a, b] : frontEdges) {
        if (frontEdges.count({b, a})) continue;
        EXPECT_TRUE(next.emplace(a, b).second) << "the outline touches itself";
    }
    EXPECT_GE(next.size(), 400u);
    EXPECT_LE(next.size(), 500u);

    std::vector<int> holes(4, 0), holesWithDrips(4, 0), outerDrips(4, 0);
    std::vector<float> lowestY(4, 1.0f), lowestDripY(4, 1.0f);
    std::set<int> traced;
    for (const auto& [start, unused] : next) {
        if (traced.count(start)) continue;
        std::vector<int> loop;
        for (int at = start; traced.insert(at).second; at = next.at(at)) loop.push_back(at);
        ASSERT_EQ(next.at(loop.back()), start) << "an outline loop does not close";
        double area = 0.0;
        int drips = 0;
        int numeral = pieceOfPosition[start];
        float dripY = 1.0f;
        for (size_t k = 0; k < loop.size(); ++k) {
            const Vec& p = positionOf[loop[(k + loop.size() - 1) % loop.size()]];
            const Vec& v = positionOf[loop[k]];
            const Vec& n = positionOf[loop[(k + 1) % loop.size()]];
            area += double(v[0]) * n[1] - double(n[0]) * v[1];
            Vec in = Sub(p, v), out = Sub(n, v);
            double angle = std::acos(Dot(in, out) / (Length(in) * Length(out)));
            bool pointsDown = p[1] > v[1] && n[1] > v[1] && Cross(Sub(v, p), out)[2] > 0;
            if (pointsDown && angle < dripTipAngle) {
                ++drips;
                dripY = std::min(dripY, v[1]);
            }
            lowestY[numeral] = std::min(lowestY[numeral], v[1]);
        }
        if (area < 0) {
            ++holes[numeral];
            holesWithDrips[numeral] += drips > 0;
        } else {
            outerDrips[numeral] += drips;
            lowestDripY[numeral] = std::min(lowestDripY[numeral], dripY);
        }
    }
    float bottom = *std::min_element(lowestY.begin(), lowestY.end());
    for (int numeral = 0; numeral < 4; ++numeral) {
        int digit = mesh->year.at(numeral) - '0';
        EXPECT_EQ(holes[numeral], openings[digit] - '0') << "openings of numeral " << numeral;
        EXPECT_EQ(holesWithDrips[numeral], holes[numeral])
            << "openings without a drip in numeral " << numeral;
        EXPECT_GT(outerDrips[numeral], 0) << "numeral " << numeral;
        EXPECT_EQ(lowestDripY[numeral], lowestY[numeral])
            << "numeral " << numeral << " hangs lower than its drips";
    }
    EXPECT_EQ(bottom, *std::min_element(lowestDripY.begin(), lowestDripY.end()));
}

std::string SourceName(const testing::TestParamInfo<std::string>& info) {
    return info.param == "committed" ? info.param : "year" + info.param;
}

INSTANTIATE_TEST_SUITE_P(Committed, YearMeshTest, testing::Values("committed"), SourceName);
// Every digit, in every place; openings of every kind (the 4's slanted roof,
// the 8's small upper one). And years that once went wrong: 4376 pinched a
// sliver with no points off a numeral, 3276 a speck, 1155 left a pinhole in
// a 5, 0044 hung its 4s' drips against their walls, 4265 settled too high a
// row, 3643 had a cap sliver that flipped in single precision.
INSTANTIATE_TEST_SUITE_P(Generated, YearMeshTest,
                         testing::Values("2027", "2028", "2100", "1999", "0000", "4444", "6969", "8080",
                                         "1111", "2357", "4376", "3276", "1155", "0044", "4265", "3643"),
                         SourceName);

TEST(MakeYearMesh, TheSameYearGivesTheSameBytes) {
    for (const char* year : {"2028", "0000"}) {
        std::string first = OutputPath(std::string("twice_a_") + year + ".cpp");
        std::string second = OutputPath(std::string("twice_b_") + year + ".cpp");
        ASSERT_EQ(RunTool(std::string("--year ") + year + " '" + first + "'"), 0);
        ASSERT_EQ(RunTool(std::string("--year ") + year + " '" + second + "'"), 0);
        std::string bytes = ReadFile(first);
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == ReadFile(second)) << year;
    }
}

// Anything but --year with four ASCII digits is a usage error: exit 2, and
// no tables are written.
TEST(MakeYearMesh, RefusesWhatIsNotAYear) {
    const char* refused[] = {
        "",
        "'OUT'",
        "--year 2027",
        "--year 202 'OUT'",
        "--year 20271 'OUT'",
        "--year 20x7 'OUT'",
        "--year -027 'OUT'",
        "--year ' 2027' 'OUT'",
        "--year '' 'OUT'",
        "--year '\xd9\xa2"
        "027' 'OUT'",  // an Arabic-Indic digit two
        "--yaer 2027 'OUT'",
        "2027 'OUT'",
        "--year=2027 'OUT'",
        "--year 2027 'OUT' font.ttf extra",
    };
    std::string out = OutputPath("refused.cpp");
    for (std::string arguments : refused) {
        std::remove(out.c_str());
        for (size_t at; (at = arguments.find("OUT")) != std::string::npos;) arguments.replace(at, 3, out);
        EXPECT_EQ(RunTool(arguments), 2) << arguments;
        EXPECT_FALSE(std::ifstream(out).good()) << arguments << " wrote tables";
    }
}

}  // namespace
