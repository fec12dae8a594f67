// The feature scenes: each draws one thing the greeting relies on with plain
// OpenGL 1.1 calls, into a featureSceneSize square. Coordinates keep edges
// off pixel centres where they can, so two correct rasterisers agree.
#include "tests/gl11/feature_scenes.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

const float pi = 3.14159265f;
// The picture is this many pixels on each side. Scenes such as TextureModulate spell the size as a
// literal 64 and place their shapes to fit it, so changing featureSceneSize means redoing their
// coordinates too.
const int S = featureSceneSize;

// Scenes share one context and leave enables, matrices and materials behind, so this puts back
// what they depend on. State that is not listed here has to be restored by the scene that changes
// it, as AttributesAndMasks does with the colour mask.
void ResetState() {
    glViewport(0, 0, S, S);
    const GLenum caps[] = {GL_DEPTH_TEST,    GL_BLEND,      GL_TEXTURE_2D,     GL_LIGHTING,
                           GL_LIGHT0,        GL_LIGHT1,     GL_COLOR_MATERIAL, GL_TEXTURE_GEN_S,
                           GL_TEXTURE_GEN_T, GL_ALPHA_TEST, GL_CULL_FACE,      GL_NORMALIZE};
    for (GLenum cap : caps) glDisable(cap);
    glDepthFunc(GL_LESS);
    // glClear obeys the depth mask, so writing has to be on again before the clear at the end, or
    // old depths would survive into the next scene.
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glAlphaFunc(GL_ALWAYS, 0);
    glLineWidth(1);
    glShadeModel(GL_SMOOTH);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glListBase(0);
    // Modelview comes last so that it is the current mode when a scene starts; FlatTriangle draws
    // without choosing one. glLoadIdentity replaces just the top of a stack, so scenes must
    // balance their pushes and pops.
    const GLenum modes[] = {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW};
    for (GLenum mode : modes) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    const GLfloat black[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1}, z[] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    // GL transforms a light position by the modelview current at the call, so this has to follow
    // the loading of the identity. The fourth component 0 makes it a direction: light arriving
    // from the viewer's side along z.
    glLightfv(GL_LIGHT0, GL_POSITION, z);
    const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1}, diffuse[] = {0.8f, 0.8f, 0.8f, 1};
    // Colour material is already off by now. Were it on, ambient and diffuse would keep following
    // the current colour and these values would not hold.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // This chooses which material values follow glColor, but has no effect until a scene enables
    // GL_COLOR_MATERIAL. From then on glColor sets ambient and diffuse, while specular still comes
    // from glMaterial.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Mesa keeps glMaterial values until the next draw and then lays them over
    // a material that colour material tracks by then: an empty draw settles them.
    glBegin(GL_POINTS);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Window coordinates: one unit per pixel.
void PixelProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // gluOrtho2D sets near and far to -1 and 1, which gives a window depth of (1 - z) / 2: a z of
    // 0.25 lands at 0.375 and a z of -0.5 at 0.75. Scenes that pass a z to Rect have to keep it
    // within -1 to 1 or it is clipped.
    gluOrtho2D(0, S, 0, S);
    glMatrixMode(GL_MODELVIEW);
}

// Draws with whatever colour, normal and texture are current, stretching one whole copy of the
// image over the rectangle. With x0 < x1 and y0 < y1 the corners run counter-clockwise. It has its
// own glBegin and glEnd, so it cannot be called between another pair.
void Rect(float x0, float y0, float x1, float y1, float z = 0) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x0, y0, z);
    glTexCoord2f(1, 0);
    glVertex3f(x1, y0, z);
    glTexCoord2f(1, 1);
    glVertex3f(x1, y1, z);
    glTexCoord2f(0, 1);
    glVertex3f(x0, y1, z);
    glEnd();
}

// A latitude-longitude sphere with unit normals, one strip per band.
void Sphere(float radius, int slices, int stacks) {
    for (int i = 0; i < stacks; ++i) {
        // Latitudes run from -90 to 90 degrees in equal bands: with 10 stacks each is 18 degrees
        // high. At the poles one edge of the band shrinks to a point, leaving some triangles
        // without area.
        float lat0 = pi * (-0.5f + float(i) / stacks), lat1 = pi * (-0.5f + float(i + 1) / stacks);
        glBegin(GL_TRIANGLE_STRIP);
        // The loop includes j == slices, which repeats the first longitude a full turn later and
        // so closes the seam.
        for (int j = 0; j <= slices; ++j) {
            float longitude = 2 * pi * j / slices;
            // The upper edge goes first. Together with the negated sine below, this makes the
            // triangles counter-clockwise from outside: at 270 degrees the surface faces +z and x
            // grows with j, so the strip runs top left, bottom left, top right.
            for (float lat : {lat1, lat0}) {
                float x = std::cos(longitude) * std::cos(lat), y = std::sin(lat);
                float zz = -std::sin(longitude) * std::cos(lat);
                glNormal3f(x, y, zz);
                glVertex3f(radius * x, radius * y, radius * zz);
            }
        }
        glEnd();
    }
}

// Returns a new texture that is still bound, so callers can draw at once. The caller owns the name
// and deletes it. Deleting a bound texture also puts the binding back to 0.
GLuint MakeTexture(int width, int height, GLenum format, const unsigned char* pixels, GLenum filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's initial minifying filter wants mipmaps. With just level 0 uploaded the texture would
    // then be incomplete and drawing would go untextured, so the filter has to be set to one
    // without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Rows are packed without padding. A 6 texel RGB row is 18 bytes, which the default alignment
    // of 4 would read as 20, skewing each following row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The internal format is given in the 1.1 way, as a number of components. Any format other
    // than GL_RGBA is stored as 3, so this helper suits RGB and RGBA pictures.
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGBA ? 4 : 3, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    return texture;
}

void FlatTriangle() {
    // The scene clears again with its own colour, over the transparent black of ResetState, so the
    // clear colour is tested as well.
    glClearColor(0.1f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0.5f, 0.25f);
    glBegin(GL_TRIANGLES);
    // Both matrices are still the identity, so coordinates from -1 to 1 span the square. An x of
    // -0.81 lands at 0.19 * 32 = 6.08 pixels.
    glVertex2f(-0.81f, -0.73f);
    glVertex2f(0.69f, -0.52f);
    glVertex2f(0.03f, 0.81f);
    glEnd();
}

void ShadedQuads() {
    PixelProjection();
    glBegin(GL_QUADS);
    // A colour that runs linearly across a parallelogram: either diagonal gives it.
    glColor3f(0, 0, 0);
    // Red follows (x - 4) / 56 and green (y - 4) / 26, so the corner colours agree with one linear
    // function. Changing a single corner would make the result depend on how the quad is split
    // into triangles.
    glVertex2i(4, 4);
    glColor3f(1, 0, 0);
    glVertex2i(60, 4);
    glColor3f(1, 1, 0);
    glVertex2i(60, 30);
    glColor3f(0, 1, 0);
    glVertex2i(4, 30);
    glColor3ub(40, 90, 220);
    glVertex2i(10, 36);
    glVertex2i(30, 36);
    glVertex2i(30, 60);
    glVertex2i(10, 60);
    glEnd();
    // The colour stays current after glEnd.
    Rect(36, 36, 58, 58);
}

void LineLoop(float width) {
    PixelProjection();
    glLineWidth(width);
    glColor3f(1, 1, 0.5f);
    // At width 1 the lower edge lies at y = 8.5, through the centres of pixel row 8. At width 2 it
    // lies at y = 8 and spans 7 to 9, which is rows 7 and 8 exactly.
    float o = width == 1 ? 0.5f : 0;  // wide lines centred on pixel edges, thin ones on centres
    glBegin(GL_LINE_LOOP);
    glVertex2f(8 + o, 8 + o);
    glVertex2f(56 + o, 8 + o);
    glVertex2f(56 + o, 40 + o);
    glVertex2f(8 + o, 40 + o);
    glEnd();
    glColor3f(0.3f, 0.8f, 1);
    glBegin(GL_LINE_LOOP);
    // Three vertices suffice: the loop adds the slanted edge from the last one back to the first.
    glVertex2f(12 + o, 48 + o);
    glVertex2f(52 + o, 48 + o);
    glVertex2f(52 + o, 58 + o);
    glEnd();
}

void LineLoopThin() { LineLoop(1); }
void LineLoopWide() { LineLoop(2); }

void MatrixStack() {
    glMatrixMode(GL_PROJECTION);
    // These values are the identity. Loading them replaces the projection, and glOrtho then
    // multiplies onto it, giving 16 pixels for each unit.
    const GLfloat flip[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glLoadMatrixf(flip);
    glOrtho(-2, 2, -2, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The call nearest the drawing acts on the vertices first: the rectangle is scaled, then
    // turned by 30 degrees, then moved. Swapping the scale and the rotation would skew it.
    glTranslatef(-1, 1, 0);
    glRotatef(30, 0, 0, 1);
    glScalef(0.5f, 1.2f, 1);
    glColor3f(1, 0.2f, 0.2f);
    Rect(-0.73f, -0.61f, 0.77f, 0.63f);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(1, -1, 0);
    // GL reads matrices column by column, so 0.6 sits in the x row of the y column and gives x' =
    // x + 0.6 * y. The corner (-0.57, 0.61) moves to x = -0.204 before the translation. A row by
    // row reading would shear y instead.
    const GLfloat shear[16] = {1, 0, 0, 0, 0.6f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glMultMatrixf(shear);
    glColor3f(0.2f, 1, 0.2f);
    Rect(-0.57f, -0.53f, 0.49f, 0.61f);
    glPopMatrix();
    // After the pops the matrix is the identity again.
    glColor3f(0.3f, 0.4f, 1);
    Rect(0.27f, 0.29f, 1.73f, 1.71f);
}

void FrustumDepth() {
    glMatrixMode(GL_PROJECTION);
    // The half width is 0.5 at distance 1, so at distance 3, where the rectangles are centred, the
    // view reaches 1.5 to each side and both fit.
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0, 0, -3);
    glEnable(GL_DEPTH_TEST);
    glColor3f(0.9f, 0.3f, 0.1f);
    Rect(-1.1f, -0.9f, 0.9f, 1.1f);
    // These turn the second rectangle about the centre of the first: 10 degrees about x, then 50
    // about y. The two planes cross inside the picture, so each is in front on one side of the
    // crossing and the depth test has to decide pixel by pixel.
    glRotatef(50, 0, 1, 0);
    glRotatef(10, 1, 0, 0);
    glColor3f(0.1f, 0.6f, 0.9f);
    Rect(-1.2f, -0.7f, 1.3f, 0.8f);
}

void PerspectiveLookAt() {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(50, 1, 0.5, 20);
    glMatrixMode(GL_MODELVIEW);
    // The eye is about 3.92 from the centre and the cube's corners 1.73, so depths stay between
    // roughly 2.2 and 5.7, well inside the 0.5 to 20 range. From here the +x, +y and +z faces
    // show: blue, magenta and red.
    gluLookAt(2.1, 1.6, 2.9, 0, 0, 0, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    const float faces[6][4][3] = {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                                  {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
                                  {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
                                  {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
                                  {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},
                                  {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}};
    const float colors[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    // The faces go out in table order, not sorted by distance. The green back face follows the red
    // front one, so without the depth test hidden faces would cover visible ones.
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; ++f) {
        glColor3f(colors[f][0], colors[f][1], colors[f][2]);
        for (int v = 0; v < 4; ++v) glVertex3f(faces[f][v][0], faces[f][v][1], faces[f][v][2]);
    }
    glEnd();
}

void DepthNotEqual() {
    PixelProjection();
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 0, 0);
    Rect(6, 6, 40, 40, 0.25f);
    // From here a fragment is rejected where its depth equals the stored one exactly. The red and
    // the green share one z, so both must arrive at identical depth values for the overlap from 24
    // to 40 to stay red.
    glDepthFunc(GL_NOTEQUAL);
    // The same depth fails where red is; elsewhere it passes.
    glColor3f(0, 1, 0);
    Rect(24, 24, 58, 58, 0.25f);
    // Another depth passes everywhere.
    glColor3f(0, 0, 1);
    Rect(30, 4, 44, 60, -0.5f);
    glDepthFunc(GL_LESS);
    // Farther than the blue (z is negated by the projection): hidden there.
    glColor3f(1, 1, 1);
    Rect(2, 46, 62, 52, 0.6f);
}

void BlendAdd() {
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    PixelProjection();
    glEnable(GL_BLEND);
    // The source is scaled by its alpha and added to what is there. Where all three squares
    // overlap, red goes 0.2, 0.7, 0.75, 0.9, while blue goes 0.2, 0.25, 0.35 and then 1.1, which
    // is clamped to 1.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 0.2f, 0.1f, 0.5f);
    Rect(6, 6, 40, 40);
    glColor4f(0.1f, 0.9f, 0.2f, 0.5f);
    Rect(24, 14, 58, 48);
    glColor4f(0.2f, 0.3f, 1, 0.75f);
    Rect(14, 28, 48, 60);
}

// An 8 x 8 RGB picture of squares two texels wide, built from two row patterns. GL takes the first
// row as the bottom of the texture, at t = 0.
const unsigned char checker[8 * 8 * 3] = {
#define W 250, 240, 220
#define D 30, 60, 120
#define ROW_A W, W, D, D, W, W, D, D
#define ROW_B D, D, W, W, D, D, W, W
    ROW_A, ROW_A, ROW_B, ROW_B, ROW_A,
    ROW_A, ROW_B, ROW_B
#undef W
#undef D
#undef ROW_A
#undef ROW_B
};

void TextureModulate() {
    PixelProjection();
    GLuint texture = MakeTexture(8, 8, GL_RGB, checker, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 0.5f, 0.5f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(0, 0);
    // An s of 2 repeats the picture twice across, relying on the repeating wrap that new textures
    // start with. That is 16 texels over 64 pixels and 8 over 32, so each texel is 4 x 4 pixels.
    glTexCoord2f(2, 0);
    glVertex2i(64, 0);
    glTexCoord2f(2, 1);
    glVertex2i(64, 32);
    glTexCoord2f(0, 1);
    glVertex2i(0, 32);
    glEnd();
    // Above, the current colour multiplies the texture, turning 250, 240, 220 into about 250, 120,
    // 110. With GL_REPLACE the same colour, still current, is ignored and the texels appear as
    // stored.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    Rect(0, 32, 64, 64);
    glDeleteTextures(1, &texture);
}

void TextureUnbound() {
    PixelProjection();
    glEnable(GL_TEXTURE_2D);
    // A name without an image, then the default texture without one: untextured.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3f(0.9f, 0.7f, 0.2f);
    Rect(4, 4, 60, 30);
    // Texture objects outlive ResetState, so this half depends on no scene uploading an image to
    // texture 0. The others upload into names of their own.
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor3f(0.2f, 0.7f, 0.9f);
    Rect(4, 34, 60, 60);
    glDeleteTextures(1, &texture);
}

void NpotMipmaps() {
    // 12 x 6 in 3 x 3 blocks: GLU makes it 16 x 8 (ties go up), 4 x 4 blocks.
    const unsigned char palette[8][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                         {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255},
                                         {255, 255, 255, 0}, {40, 40, 40, 0}};
    unsigned char picture[12 * 6 * 4];
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The palette is laid out as two rows of four blocks: x = 7, y = 4 gives index 1 * 4 +
            // 2 = 6. The last two entries have alpha 0, but the texture is built with 3
            // components, so their colours still show.
            const unsigned char* color = palette[(y / 3) * 4 + x / 3];
            for (int k = 0; k < 4; ++k) picture[(y * 12 + x) * 4 + k] = color[k];
        }
    }
    PixelProjection();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // This filter picks a single level by the shrink factor and a single texel in it, so each
    // rectangle below shows one level without mixing in its neighbours.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The levels are 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1. The three small rectangles below match
    // levels 1 to 3 in size, which is what makes GL select them.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 12, 6, GL_RGBA, GL_UNSIGNED_BYTE, picture);
    glEnable(GL_TEXTURE_2D);
    Rect(0, 32, 64, 64);  // magnified level 0
    Rect(4, 8, 12, 12);   // level 1, a texel a pixel
    Rect(20, 8, 24, 10);  // level 2
    Rect(32, 8, 34, 9);   // level 3, averages of the blocks
    // 5 x 3 with a value per texel: 4 x 4 (5 goes down, 3 ties and goes
    // up), each texel a blend of the ones under it.
    unsigned char fine[5 * 3 * 3];
    for (int i = 0; i < 5 * 3; ++i) {
        // With i up to 14 the three channels stay within a byte: 238 at most, 73 at least and 220
        // at most.
        fine[i * 3] = static_cast<unsigned char>(i * 17);
        fine[i * 3 + 1] = static_cast<unsigned char>(255 - i * 13);
        fine[i * 3 + 2] = static_cast<unsigned char>((i % 2) * 200 + 20);
    }
    // This replaces levels 0 to 2 of the same texture with 4 x 4, 2 x 2 and 1 x 1. The smaller
    // levels left from the first picture lie past the end of the new chain and are not used. The
    // rectangle magnifies level 0, at 6 pixels a texel.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, 5, 3, GL_RGB, GL_UNSIGNED_BYTE, fine);
    Rect(40, 0, 64, 24);
    glDeleteTextures(1, &texture);
}

// A 6 x 5 picture straight into glTexImage2D, with the repeating wrap GL
// starts with: GL (2.0 and later, as Mesa) samples it, WebGL 1 would not.
void NpotTexImage() {
    unsigned char picture[6 * 5 * 3];
    for (int i = 0; i < 30; ++i) {
        // The last i is 29, so this channel ends at 232 and the falling one at 18, with no
        // wrapping. Every texel gets its own colour, which makes a shifted or skewed row easy to
        // spot.
        picture[i * 3] = static_cast<unsigned char>(i * 8);
        picture[i * 3 + 1] = static_cast<unsigned char>(i % 2 ? 220 : 40);
        picture[i * 3 + 2] = static_cast<unsigned char>(250 - i * 8);
    }
    PixelProjection();
    GLuint texture = MakeTexture(6, 5, GL_RGB, picture, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    // 48 x 40 pixels for 6 x 5 texels, so each texel is exactly 8 x 8 and nearest sampling stays
    // clear of texel edges.
    Rect(2, 2, 50, 42);
    glDeleteTextures(1, &texture);
}

// Draws two equal spheres; the left one never has its normals rescaled, and the right one has when
// normalizeRight is set. The difference in brightness between them shows whether GL_NORMALIZE
// works.
void LitSpheres(bool normalizeRight) {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(40, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    const GLfloat position[] = {1, 1, 1, 0}, specular[] = {1, 1, 1, 1}, ambient[] = {0.1f, 0.1f, 0.1f, 1};
    // The modelview is still the identity, so this direction is fixed relative to the eye. Setting
    // it after the translations and scales below would run it through them.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glColor3f(0.9f, 0.6f, 0.3f);
    glTranslatef(0, 0, -4);
    for (int side = 0; side < 2; ++side) {
        glPushMatrix();
        // The scaled radius is 0.6 and the centres are 1.4 apart, so the spheres do not touch.
        glTranslatef(side ? 0.7f : -0.7f, 0, 0);
        // Scaled up twice: the normals come out half as long and, without
        // GL_NORMALIZE, the sphere darker.
        glScalef(2, 2, 2);
        if (side == 1 && normalizeRight) glEnable(GL_NORMALIZE);
        Sphere(0.3f, 16, 10);
        glDisable(GL_NORMALIZE);
        glPopMatrix();
    }
}

void LightingScaled() { LitSpheres(true); }

void SphereMap() {
    unsigned char gradient[16 * 16 * 3];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &gradient[(y * 16 + x) * 3];
            // The channels encode the column and the row, up to 248, so a wrong or swapped sphere
            // map coordinate shows as a wrong colour.
            p[0] = static_cast<unsigned char>(x * 16 + 8);
            p[1] = static_cast<unsigned char>(y * 16 + 8);
            p[2] = static_cast<unsigned char>(((x / 4 + y / 4) % 2) * 120 + 60);
        }
    }
    glMatrixMode(GL_PROJECTION);
    gluPerspective(40, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    GLuint texture = MakeTexture(16, 16, GL_RGB, gradient, GL_LINEAR);
    const GLfloat position[] = {-1, 2, 2, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    // GL_SPHERE_MAP derives s and t from the eye space position and normal through the reflected
    // view direction, so glTexCoord values are ignored while generation is on. S is set through
    // the integer call and T through the float one, to cover both.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glColor3f(1, 1, 1);
    glTranslatef(0, 0, -4);
    glRotatef(25, 1, 0.3f, 0);
    Sphere(1.2f, 24, 16);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDeleteTextures(1, &texture);
}

void DisplayLists() {
    PixelProjection();
    // Six consecutive names; the lists are addressed as offsets from base.
    GLuint base = glGenLists(6);
    glNewList(base + 0, GL_COMPILE);
    glColor3f(1, 0, 0);
    Rect(0, 0, 10, 10);
    // A translation inside a list stays in effect after the list ends, so each call moves the next
    // square 14 to the right. That is why callers wrap their rows in a push and pop.
    glTranslatef(14, 0, 0);
    glEndList();
    glNewList(base + 1, GL_COMPILE);
    glColor3f(0, 1, 0);
    Rect(0, 0, 10, 10);
    glTranslatef(14, 0, 0);
    glEndList();
    glNewList(base + 2, GL_COMPILE);  // nested
    // Compiling records the call itself, not the contents of the called list; the name is looked
    // up when the outer list runs.
    glCallList(base + 1);
    glCallList(base + 0);
    glEndList();
    glNewList(base + 3, GL_COMPILE);
    // The push, the new list base and the pop are all recorded and take effect at playback. Saving
    // GL_LIST_BIT keeps the changed base from leaking to the caller. The names array, in contrast,
    // is read while compiling.
    glPushAttrib(GL_LIST_BIT);
    glListBase(base);
    const GLubyte names[] = {0, 1, 0};
    glCallLists(3, GL_UNSIGNED_BYTE, names);
    glPopAttrib();
    glEndList();
    glNewList(base + 4, GL_COMPILE);  // a colour set inside glBegin stays current
    glBegin(GL_TRIANGLES);
    glColor3f(0.2f, 0.4f, 1);
    glVertex2f(0, 0);
    glVertex2f(10, 0);
    glVertex2f(5, 9);
    glEnd();
    glEndList();
    glNewList(base + 5, GL_COMPILE);  // no colour of its own
    Rect(0, 0, 8, 8);
    glEndList();
    // The current colour is not touched by compiling.
    glColor3f(0.5f, 0.5f, 0.5f);

    glPushMatrix();
    glTranslatef(3, 3, 0);
    glCallList(base + 3);  // red, green, red
    glPopMatrix();
    glPushMatrix();
    glTranslatef(3, 17, 0);
    // The list base is back to 0 after the list popped it.
    const GLubyte absolute[] = {static_cast<GLubyte>(base + 2)};
    // With a list base of 0 the byte is the complete list name, so base + 2 must not exceed 255.
    glCallLists(1, GL_UNSIGNED_BYTE, absolute);  // green, red
    Rect(0, 0, 6, 6);                            // red: the colour the list left
    glPopMatrix();
    glPushMatrix();
    glTranslatef(3, 31, 0);
    glCallList(base + 4);
    glTranslatef(14, 0, 0);
    Rect(0, 0, 8, 8);  // blue from inside the list's glBegin
    glTranslatef(14, 0, 0);
    glColor3f(1, 1, 0);
    glCallList(base + 5);  // yellow, the colour of the moment
    glPopMatrix();
    glPushMatrix();
    glTranslatef(3, 47, 0);
    glColor3f(0.5f, 0.5f, 0.5f);
    Rect(0, 0, 8, 8);
    glDeleteLists(base, 6);
    // A deleted list draws nothing.
    glCallList(base + 5);
    glPopMatrix();
}

void ListVertexArrays() {
    glMatrixMode(GL_PROJECTION);
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    GLfloat triangles[] = {-0.9f, -0.8f, 0, 0.8f, -0.7f, 0, 0, 0.9f, 0.3f};
    GLfloat triangleNormals[] = {0, 0, 1, 0.6f, 0, 0.8f, 0, 0.6f, 0.8f};
    GLfloat strip[] = {-0.9f, -0.3f, 0, -0.9f, 0.3f, 0, -0.2f, -0.35f, 0.2f, -0.2f, 0.35f, 0.2f,
                       0.5f,  -0.3f, 0, 0.5f,  0.3f, 0, 0.9f,  -0.4f,  0.1f, 0.9f,  0.4f,  0.1f};
    GLfloat stripNormals[] = {-0.5f, 0, 0.87f, -0.5f, 0, 0.87f, 0,    0, 1,     0,    0, 1,
                              0.4f,  0, 0.92f, 0.4f,  0, 0.92f, 0.7f, 0, 0.71f, 0.7f, 0, 0.71f};
    GLuint list = glGenLists(1);
    // Saves the array pointers and enables, so that after the pop no client state refers to this
    // function's local arrays.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNewList(list, GL_COMPILE);
    // Pointer calls are never recorded: they run at once, even while a list is being compiled.
    // glDrawArrays is recorded, with the vertices it fetches at that moment, so each pointer has
    // to be set before its draw.
    glVertexPointer(3, GL_FLOAT, 0, triangles);
    glNormalPointer(GL_FLOAT, 0, triangleNormals);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glTranslatef(0, 1.8f, 0);
    glVertexPointer(3, GL_FLOAT, 0, strip);
    glNormalPointer(GL_FLOAT, 0, stripNormals);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 8);
    glEndList();
    glPopClientAttrib();
    // The list read the arrays when it was compiled.
    for (GLfloat& v : strip) v = 0;
    const GLfloat position[] = {0.3f, 0.5f, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glPushMatrix();
    glTranslatef(-0.95f, -1, 0);
    glColor3f(1, 0.5f, 0.2f);
    glCallList(list);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(1, -1.05f, 0);
    glRotatef(20, 0, 0, 1);
    glColor3f(0.3f, 0.9f, 0.4f);
    // The list holds no colour, so the same geometry takes the colour set just before each call,
    // passed to the material by GL_COLOR_MATERIAL.
    glCallList(list);
    glPopMatrix();
    glDeleteLists(list, 1);
}

// Lists as outline glyphs are made (triangles from vertex arrays, then a
// move along) called in a row, lit: again once drawn (the row is drawn as one
// by the layer), under a turned modelview, and after one of them is remade.
// A square after each row shows where the row left the modelview.
void GlyphListsInARow() {
    PixelProjection();
    const GLfloat position[] = {0.3f, 0.6f, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat triangle[] = {0,    0, 0,     0.2f, -0.3f, 0.93f, 8,     0,    0,
                                0.5f, 0, 0.87f, 4,    9,     0,     -0.4f, 0.4f, 0.82f};
    const GLfloat square[] = {0, 0, 0, 0,    0, 1,    0, 8, 0, -0.6f, 0,    0.8f,
                              8, 0, 0, 0.6f, 0, 0.8f, 8, 8, 0, 0,     0.6f, 0.8f};
    // A broad bar: the remade list must not draw as the square it was.
    const GLfloat bar[] = {0,  0,  0, 0, -0.5f, 0.87f, 20, 0,  0, 0.5f,  0,     0.87f,
                           20, 14, 0, 0, 0.5f,  0.87f, 0,  0,  0, 0,     -0.5f, 0.87f,
                           20, 14, 0, 0, 0.5f,  0.87f, 0,  14, 0, -0.5f, 0,     0.87f};
    // Each vertex is a position followed by a normal, six floats or 24 bytes. The normal pointers
    // therefore start 3 floats into the same arrays.
    const GLsizei stride = 6 * sizeof(GLfloat);
    GLuint base = glGenLists(3);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNewList(base + 0, GL_COMPILE);  // a triangle and a square beside it
    glVertexPointer(3, GL_FLOAT, stride, triangle);
    glNormalPointer(GL_FLOAT, stride, triangle + 3);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glTranslatef(9, 0, 0);
    glVertexPointer(3, GL_FLOAT, stride, square);
    glNormalPointer(GL_FLOAT, stride, square + 3);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glTranslatef(10, 0, 0);
    glEndList();
    glNewList(base + 1, GL_COMPILE);
    glVertexPointer(3, GL_FLOAT, stride, square);
    glNormalPointer(GL_FLOAT, stride, square + 3);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glTranslatef(10, 0, 0);
    glEndList();
    glNewList(base + 2, GL_COMPILE);  // a space: only a move along
    glTranslatef(5, 0, 0);
    glEndList();
    // List 0 moves on by 9 + 10, the space by 5 and list 1 by 10, 34 in all. The square after the
    // first row thus starts at x = 3 + 34 + 2 = 39. Once list 1 is the bar the row moves 46 and
    // the square starts at 51.
    const GLubyte row[] = {0, 2, 1};
    glListBase(base);
    const float rowY[] = {3, 21, 44};
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {  // the square remade as the bar, moving further along
            // Compiling under an existing name replaces that list's contents. The vertex and
            // normal arrays must still be enabled here, so the client state is popped after the
            // loop rather than after the first three lists.
            glNewList(base + 1, GL_COMPILE);
            glVertexPointer(3, GL_FLOAT, stride, bar);
            glNormalPointer(GL_FLOAT, stride, bar + 3);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            glTranslatef(22, 0, 0);
            glEndList();
        }
        glPushMatrix();
        glTranslatef(3, rowY[i], 0);
        // The rotation follows the translation, so the row turns about its own start, and the
        // moves inside the lists then run along the slanted line.
        if (i == 1) glRotatef(8, 0, 0, 1);
        glColor3f(i == 1 ? 0.3f : 1, 0.7f, i == 1 ? 1 : 0.3f);
        glCallLists(3, GL_UNSIGNED_BYTE, row);
        Rect(2, 0, 9, 7);
        glPopMatrix();
    }
    glPopClientAttrib();
    glDeleteLists(base, 3);
}

void AlphaTest() {
    unsigned char ramp[4 * 4 * 4];
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            unsigned char* p = &ramp[(y * 4 + x) * 4];
            p[0] = 255, p[1] = static_cast<unsigned char>(y * 80), p[2] = 60;
            // The columns get alpha 0, 85, 170 and 255. Against the 0.5 reference the first two
            // are below and the last two above, so no column sits near the limit where rounding
            // could matter.
            p[3] = static_cast<unsigned char>(x * 85);
        }
    }
    glClearColor(0.1f, 0.1f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    PixelProjection();
    GLuint texture = MakeTexture(4, 4, GL_RGBA, ramp, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    // GL_GREATER keeps the right half of this rectangle; GL_LESS below keeps the left half of the
    // other. Blending is off, so fragments that pass are drawn at full strength whatever their
    // alpha.
    Rect(0, 0, 64, 32);
    glAlphaFunc(GL_LESS, 0.5f);
    glColor4f(0.5f, 1, 1, 1);
    Rect(0, 32, 64, 64);
    glDeleteTextures(1, &texture);
}

void CullFace() {
    PixelProjection();
    glEnable(GL_CULL_FACE);
    glColor3f(1, 0.6f, 0);
    glBegin(GL_TRIANGLES);  // counter-clockwise: kept
    glVertex2f(4.3f, 4.2f);
    glVertex2f(28.7f, 4.4f);
    glVertex2f(16.1f, 28.6f);
    glEnd();
    glBegin(GL_TRIANGLES);  // clockwise: culled
    glVertex2f(36.3f, 4.2f);
    glVertex2f(48.1f, 28.6f);
    glVertex2f(60.7f, 4.4f);
    glEnd();
    // A strip alternates its winding; every triangle faces the front.
    glColor3f(0.2f, 0.8f, 1);
    glBegin(GL_TRIANGLE_STRIP);
    // The points go upper then lower, moving right, so the first triangle is counter-clockwise. GL
    // flips the order for every second triangle of a strip, and the facing of the first one holds
    // for them all.
    glVertex2f(4.4f, 59.6f);
    glVertex2f(4.2f, 36.3f);
    glVertex2f(20.6f, 59.7f);
    glVertex2f(20.3f, 36.2f);
    glVertex2f(36.5f, 59.8f);
    glVertex2f(36.2f, 36.4f);
    glEnd();
    glCullFace(GL_FRONT);
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);  // clockwise, front culled now: kept
    glVertex2f(44.3f, 36.2f);
    glVertex2f(52.1f, 59.6f);
    glVertex2f(60.7f, 36.4f);
    glEnd();
}

void OtherPrimitives() {
    PixelProjection();
    glColor3f(1, 0.3f, 0.3f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(14.3f, 14.2f);
    for (int i = 0; i <= 5; ++i) {
        // The angles go from 0 to 288 degrees in steps of 57.6: six rim points make five triangles
        // and leave a 72 degree gap, so a fan wrongly closed would show.
        float a = i * pi / 5 * 1.6f;
        glVertex2f(14.3f + 11.1f * std::cos(a), 14.2f + 11.3f * std::sin(a));
    }
    glEnd();
    glColor3f(0.3f, 1, 0.3f);
    glBegin(GL_POLYGON);
    glVertex2f(36.2f, 4.3f);
    glVertex2f(58.6f, 6.2f);
    glVertex2f(60.3f, 20.6f);
    glVertex2f(46.2f, 27.7f);
    glVertex2f(34.4f, 18.3f);
    glEnd();
    glBegin(GL_QUAD_STRIP);
    // Each colour covers a pair of vertices, one lower and one upper, so the strip shades from
    // left to right and not vertically.
    glColor3f(0.3f, 0.3f, 1);
    glVertex2f(4.2f, 34.3f);
    glVertex2f(4.4f, 44.6f);
    glColor3f(0.3f, 0.6f, 1);
    glVertex2f(16.3f, 34.2f);
    glVertex2f(16.6f, 44.7f);
    glColor3f(0.3f, 0.9f, 1);
    glVertex2f(28.2f, 34.4f);
    glVertex2f(28.5f, 44.8f);
    glEnd();
    glColor3f(1, 1, 1);
    glBegin(GL_LINES);
    glVertex2f(36.5f, 36.5f);
    glVertex2f(60.5f, 36.5f);
    glVertex2f(40.5f, 40.5f);
    glVertex2f(40.5f, 60.5f);
    glEnd();
    glColor3f(1, 1, 0);
    glBegin(GL_LINE_STRIP);
    glVertex2f(44.5f, 44.5f);
    glVertex2f(58.5f, 44.5f);
    glVertex2f(58.5f, 58.5f);
    glEnd();
    glColor3f(1, 0, 1);
    glBegin(GL_POINTS);
    for (int i = 0; i < 8; ++i) glVertex2f(4.5f + 3 * i, 56.5f);
    glEnd();
}

// 512 separate textured quads, as the snow draws them.
void ManyQuads() {
    unsigned char flake[4 * 4 * 3];
    for (int i = 0; i < 16; ++i) {
        int x = i % 4, y = i / 4;
        // Small exact levels, so the sums do not depend on how blending rounds.
        unsigned char v = (x == 1 || x == 2) && (y == 1 || y == 2) ? 48 : 16;
        // The texture has no alpha and the drawn alpha is 1, so each flake adds 48 at its four
        // middle texels and 16 around them. Piles of flakes are clamped at full white.
        flake[i * 3] = flake[i * 3 + 1] = flake[i * 3 + 2] = v;
    }
    glClearColor(0.05f, 0.1f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    PixelProjection();
    GLuint texture = MakeTexture(4, 4, GL_RGB, flake, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // Lit like the snow, with a full ambient so the lit colour is exactly white.
    const GLfloat fullAmbient[] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, fullAmbient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same positions on
    // each run. The low 16 bits are dropped because they are the least random in this kind of
    // generator.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int i = 0; i < 512; ++i) {
        // x takes its number before y, as the declarators are evaluated in order. Both stay within
        // 0 to 59, so the 4 x 4 quads end at 63 at most and map one texel to one pixel.
        int x = static_cast<int>(next() % 60), y = static_cast<int>(next() % 60);
        glColor4f(1, 1, 1, 1);
        glPushMatrix();
        glTranslatef(static_cast<float>(x), static_cast<float>(y), 0);
        // This normal is at right angles to light 0, so the diffuse part is zero and the full
        // ambient alone gives white.
        glNormal3f(0, 1, 0);
        Rect(0, 0, 4, 4);
        glPopMatrix();
    }
    glDeleteTextures(1, &texture);
}

// The year's path: a list that binds the backdrop texture, turns on
// sphere-map texgen and draws lit triangles, replayed scaled (normals
// shortened, no GL_NORMALIZE) with GL_NOTEQUAL depth.
void MirrorList() {
    unsigned char picture[8 * 8 * 3];
    for (int i = 0; i < 64; ++i) {
        int x = i % 8, y = i / 8;
        picture[i * 3] = static_cast<unsigned char>(30 + x * 28);
        picture[i * 3 + 1] = static_cast<unsigned char>(40 + y * 26);
        picture[i * 3 + 2] = static_cast<unsigned char>(200 - x * 10);
    }
    glMatrixMode(GL_PROJECTION);
    gluPerspective(40, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    GLuint texture = MakeTexture(8, 8, GL_RGB, picture, GL_LINEAR);
    // Unbinding here leaves it to the bind recorded in the list to select the texture at playback.
    glBindTexture(GL_TEXTURE_2D, 0);
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, static_cast<float>(GL_SPHERE_MAP));
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, static_cast<float>(GL_SPHERE_MAP));
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glBegin(GL_TRIANGLES);
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        float a0 = 2 * pi * i / n, a1 = 2 * pi * (i + 1) / n;
        // A cone-like fan of triangles, each with its corners' own normals.
        glNormal3f(0, 0, 1);
        glVertex3f(0, 0, 0.3f);
        // 0.8 and 0.6 make this a unit normal, so any shortening comes from the scales applied
        // when the list is played.
        glNormal3f(0.8f * std::cos(a0), 0.8f * std::sin(a0), 0.6f);
        glVertex3f(0.4f * std::cos(a0), 0.4f * std::sin(a0), 0);
        glNormal3f(0.8f * std::cos(a1), 0.8f * std::sin(a1), 0.6f);
        glVertex3f(0.4f * std::cos(a1), 0.4f * std::sin(a1), 0);
    }
    glEnd();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEndList();
    const GLfloat position[] = {0.5f, 1, 2, 0}, ambient[] = {0.3f, 0.3f, 0.3f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    // After the clear any drawn depth differs from 1 and passes. Later triangles also pass where
    // they lie farther away, so drawing order, not distance, settles overlaps.
    glDepthFunc(GL_NOTEQUAL);
    glEnable(GL_DEPTH_TEST);
    glTranslatef(0, 0, -4);
    glPushMatrix();
    glTranslatef(-0.6f, 0.2f, 0);
    glRotatef(-20, 1, 0, 0);
    glScalef(3, 3, 3);  // normals a third as long
    glCallList(list);
    glPopMatrix();
    // The pop returned to the translation by -4, so this and what follows build on that alone. The
    // last triangle is drawn under the same turn and 1.5 scale as the second replay.
    glTranslatef(0.7f, -0.4f, 0);
    glRotatef(35, 0, 1, 0);
    glScalef(1.5f, 1.5f, 1.5f);
    glCallList(list);
    // The list left texgen off: this one samples its own coordinates.
    glColor3f(0.8f, 0.8f, 0.5f);
    glBegin(GL_TRIANGLES);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(-0.1f, 0.5f, 0);
    glTexCoord2f(1, 0);
    glVertex3f(0.4f, 0.5f, 0);
    glTexCoord2f(0.5f, 1);
    glVertex3f(0.15f, 0.9f, 0);
    glEnd();
    glDeleteLists(list, 1);
    glDeleteTextures(1, &texture);
}

// glPushAttrib/glPopAttrib of the enable and current groups, and the masks.
void AttributesAndMasks() {
    PixelProjection();
    glColor3f(0.9f, 0.4f, 0.1f);
    glEnable(GL_DEPTH_TEST);
    // The enable group holds the depth test and blend switches and the current group the colour.
    // The blend function belongs to neither, so GL_ONE, GL_ONE outlives the pop, without effect
    // while blending is off.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.1f, 0.2f, 0.9f);
    // With the depth test off, depth is not written either, so these two squares leave the depth
    // buffer as cleared. Where they overlap the colour becomes 0.2, 0.4 and a blue clamped to 1.
    Rect(4, 4, 28, 28, 0.5f);
    Rect(10, 10, 34, 34, 0.5f);  // added, no depth test
    glPopAttrib();
    // The orange is back, blending off, depth test on.
    Rect(36, 4, 60, 28, 0.5f);
    Rect(42, 10, 62, 30, 0.7f);  // farther: hidden where it overlaps
    glDepthMask(GL_FALSE);
    glColor3f(0.2f, 0.8f, 0.3f);
    Rect(4, 36, 28, 60, -0.5f);  // drawn, but leaves no depth
    glDepthMask(GL_TRUE);
    glColor3f(0.9f, 0.9f, 0.2f);
    Rect(16, 44, 34, 62, 0);  // passes over the green
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    glColor3f(1, 1, 1);
    Rect(40, 36, 60, 60, 0);  // magenta: no green written
    // ResetState does not set the colour mask, and glClear obeys it. Without this line the next
    // scene would start with its green channel uncleared.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

// The table is built on the first call and the same one is returned from then on, so references
// and indices stay valid. A scene's index is its position here, so inserting one in the middle
// shifts those after it.
const std::vector<FeatureScene>& FeatureScenes() {
    static const std::vector<FeatureScene> scenes = {
        {"flat_triangle", FlatTriangle},
        {"shaded_quads", ShadedQuads},
        {"line_loop_width1", LineLoopThin},
        {"line_loop_width2", LineLoopWide},
        {"matrix_stack", MatrixStack},
        {"frustum_depth_less", FrustumDepth},
        {"perspective_lookat", PerspectiveLookAt},
        {"depth_notequal", DepthNotEqual},
        {"blend_src_alpha_one", BlendAdd},
        {"texture_modulate_replace", TextureModulate},
        {"texture_without_image", TextureUnbound},
        {"npot_build2dmipmaps", NpotMipmaps},
        {"npot_teximage", NpotTexImage},
        {"lighting_scaled_modelview", LightingScaled},
        {"sphere_map_texgen", SphereMap},
        {"display_lists", DisplayLists},
        {"list_vertex_arrays", ListVertexArrays},
        {"alpha_test", AlphaTest},
        {"cull_face", CullFace},
        {"other_primitives", OtherPrimitives},
        {"many_textured_quads", ManyQuads},
        {"mirror_list_notequal", MirrorList},
        {"attributes_and_masks", AttributesAndMasks},
        {"glyph_lists_in_a_row", GlyphListsInARow},
    };
    return scenes;
}

// Needs a current GL context with a drawing surface of at least S x S pixels. The index is not
// checked and must be below FeatureScenes().size().
std::vector<unsigned char> RenderFeatureScene(size_t index) {
    ResetState();
    FeatureScenes()[index].draw();
    glFinish();
    // 64 * 64 * 4 = 16384 bytes. The cast makes the multiplication run in size_t rather than int.
    std::vector<unsigned char> pixels(static_cast<size_t>(S) * S * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, S, S, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
