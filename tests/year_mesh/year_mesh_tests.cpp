// Checks of the committed year model tables: the table format and the
// per-corner normal rule, the box the model fills, the two extrusion planes,
// the normals of caps and walls, outward winding, the order of numerals and
// parts, and that the solid is closed.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include "scene/year_mesh.h"

namespace {

const float frontZ = 0.0198728f;
const float backZ = -0.0198728f;
const double pi = 3.14159265358979323846;

enum FaceKind { WallFace = 0, FrontFace = 1, BackFace = 2, OddFace = 3 };

typedef std::array<float, 3> Vec;

Vec Corner(int face, int corner) {
    const float* v = yearVertices[yearFaces[face][corner]];
    return {v[0], v[1], v[2]};
}

Vec CornerNormal(int face, int corner) {
    const float* n = yearNormals[yearFaces[face][3 + corner]];
    return {n[0], n[1], n[2]};
}

Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Vec& a, const Vec& b) {
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }

FaceKind KindOfFace(int face) {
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
std::vector<int> PositionIds() {
    std::map<Vec, int> ids;
    std::vector<int> idOfRow(yearVertexCount);
    for (int row = 0; row < yearVertexCount; ++row) {
        Vec v = {yearVertices[row][0], yearVertices[row][1], yearVertices[row][2]};
        idOfRow[row] = ids.emplace(v, int(ids.size())).first->second;
    }
    return idOfRow;
}

int FindRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// The connected pieces of the model (faces joined through shared positions),
// each as the list of its faces in table order.
std::vector<std::vector<int>> Pieces() {
    std::vector<int> idOfRow = PositionIds();
    int positions = *std::max_element(idOfRow.begin(), idOfRow.end()) + 1;
    std::vector<int> parent(positions);
    std::iota(parent.begin(), parent.end(), 0);
    for (int face = 0; face < yearFaceCount; ++face) {
        int a = FindRoot(parent, idOfRow[yearFaces[face][0]]);
        for (int corner = 1; corner < 3; ++corner)
            parent[FindRoot(parent, idOfRow[yearFaces[face][corner]])] = a;
    }
    std::map<int, int> pieceOfRoot;
    std::vector<std::vector<int>> pieces;
    for (int face = 0; face < yearFaceCount; ++face) {
        int root = FindRoot(parent, idOfRow[yearFaces[face][0]]);
        auto found = pieceOfRoot.emplace(root, int(pieces.size()));
        if (found.second) pieces.emplace_back();
        pieces[found.first->second].push_back(face);
    }
    return pieces;
}

TEST(YearMeshTables, FaceRowsFollowThePerCornerNormalRule) {
    ASSERT_GT(yearFaceCount, 0);
    ASSERT_EQ(yearNormalCount, 3 * yearFaceCount);
    std::vector<bool> used(yearVertexCount, false);
    for (int face = 0; face < yearFaceCount; ++face) {
        for (int corner = 0; corner < 3; ++corner) {
            ASSERT_EQ(yearFaces[face][3 + corner], 3 * face + corner) << "face " << face;
            int row = yearFaces[face][corner];
            ASSERT_GE(row, 0) << "face " << face;
            ASSERT_LT(row, yearVertexCount) << "face " << face;
            used[row] = true;
        }
    }
    for (int row = 0; row < yearVertexCount; ++row)
        EXPECT_TRUE(used[row]) << "vertex row " << row << " is never used";
}

TEST(YearMeshTables, ModelFillsAOneWideBoxCentredOnTheOrigin) {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int row = 0; row < yearVertexCount; ++row) {
        minX = std::min(minX, yearVertices[row][0]);
        maxX = std::max(maxX, yearVertices[row][0]);
        minY = std::min(minY, yearVertices[row][1]);
        maxY = std::max(maxY, yearVertices[row][1]);
        float z = yearVertices[row][2];
        EXPECT_TRUE(z == frontZ || z == backZ) << "vertex row " << row << " has z " << z;
    }
    EXPECT_EQ(minX, -0.5f);
    EXPECT_EQ(maxX, 0.5f);
    EXPECT_EQ(minY, -maxY);
    // About a quarter as high as wide.
    EXPECT_GT(maxY - minY, 0.22f);
    EXPECT_LT(maxY - minY, 0.27f);
}

TEST(YearMeshTables, CapNormalsFaceStraightOutAndWallNormalsLieInThePlane) {
    int counts[4] = {0, 0, 0, 0};
    for (int face = 0; face < yearFaceCount; ++face) {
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
TEST(YearMeshTables, TrianglesWindOutwardAndWallNormalsFollowTheirFaces) {
    const double halfCrease = std::cos(20.0 * pi / 180.0);
    for (int face = 0; face < yearFaceCount; ++face) {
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
TEST(YearMeshTables, WallRowsCarryOneNormalEachAndCapsKeepTheirOwnRows) {
    std::vector<int> kindOfRow(yearVertexCount, -1);
    std::vector<Vec> normalOfRow(yearVertexCount);
    for (int face = 0; face < yearFaceCount; ++face) {
        FaceKind kind = KindOfFace(face);
        int rowKind = kind == WallFace ? 0 : 1;
        for (int corner = 0; corner < 3; ++corner) {
            int row = yearFaces[face][corner];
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
    for (int row = 0; row < yearVertexCount; ++row) {
        if (kindOfRow[row] == 0)
            wallRowsAt[{yearVertices[row][0], yearVertices[row][1], yearVertices[row][2]}].push_back(row);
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
TEST(YearMeshTables, WallsAreOneQuadPerOutlineEdge) {
    std::vector<int> idOfRow = PositionIds();
    std::vector<int> walls;
    std::map<std::pair<int, int>, int> frontEdgeUses;
    for (int face = 0; face < yearFaceCount; ++face) {
        FaceKind kind = KindOfFace(face);
        if (kind == WallFace) walls.push_back(face);
        if (kind != FrontFace) continue;
        for (int corner = 0; corner < 3; ++corner) {
            int a = idOfRow[yearFaces[face][corner]], b = idOfRow[yearFaces[face][(corner + 1) % 3]];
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
            first.insert(idOfRow[yearFaces[walls[k]][corner]]);
            second.insert(idOfRow[yearFaces[walls[k + 1]][corner]]);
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
TEST(YearMeshTables, SolidIsClosed) {
    std::vector<int> idOfRow = PositionIds();
    std::map<std::pair<int, int>, int> directed;
    for (int face = 0; face < yearFaceCount; ++face) {
        for (int corner = 0; corner < 3; ++corner)
            ++directed[{idOfRow[yearFaces[face][corner]], idOfRow[yearFaces[face][(corner + 1) % 3]]}];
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
TEST(YearMeshTables, NumeralsComeLeftToRightWithWallsThenFrontThenBack) {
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
        int lowRow = yearVertexCount, highRow = -1;
        std::set<int> rows;
        float minX = 1.0f, maxX = -1.0f;
        for (int face : faces) {
            int kind = KindOfFace(face);
            EXPECT_GE(kind, previousKind) << "numeral " << p << " face " << face << " out of part order";
            previousKind = kind;
            ++kindCounts[kind];
            for (int corner = 0; corner < 3; ++corner) {
                int row = yearFaces[face][corner];
                rows.insert(row);
                lowRow = std::min(lowRow, row);
                highRow = std::max(highRow, row);
                minX = std::min(minX, yearVertices[row][0]);
                maxX = std::max(maxX, yearVertices[row][0]);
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
    EXPECT_EQ(nextFace, yearFaceCount);
    EXPECT_EQ(nextRow, yearVertexCount);
}

}  // namespace
