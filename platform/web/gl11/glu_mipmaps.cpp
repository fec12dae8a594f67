// gluBuild2DMipmaps: the picture scaled to powers of two as GLU does, then
// every level down to 1 x 1 by halving, each loaded with glTexImage2D.
#include <GL/glu.h>

#include "platform/web/gl11/gl11_state.h"
#include "platform/web/gl11/glu_image_scale.h"

using namespace gl11;

extern "C" {

// Loads a picture as a full mipmap chain into the bound 2D texture and, separately, turns GL and
// GLU error codes into text. The build validates its arguments, packs the rows, scales them to the
// base size, then alternates upload and halving, each level made from the one before. It needs a
// current context, whose size limit and unpack alignment it reads.
GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                        GLenum type, const void* data) {
    Gl11Context* c = CurrentContext();
    if (!c) return GLU_INVALID_OPERATION;
    int channels = PixelFormatChannels(format);
    if (target != GL_TEXTURE_2D || !channels || type != GL_UNSIGNED_BYTE) return GLU_INVALID_ENUM;
    if (width < 1 || height < 1 || !data) return GLU_INVALID_VALUE;
    // The rows without their padding.
    size_t align = static_cast<size_t>(c->client.unpackAlignment);
    size_t rowBytes = static_cast<size_t>(width) * channels;
    // Rounds up to a multiple of the alignment: 5 pixels of 3 channels take 15 bytes, so at
    // alignment 4 source rows start 16 bytes apart.
    size_t stride = (rowBytes + align - 1) / align * align;
    std::vector<unsigned char> image(rowBytes * height);
    for (GLsizei y = 0; y < height; ++y) {
        const unsigned char* row = static_cast<const unsigned char*>(data) + y * stride;
        std::copy(row, row + rowBytes, image.begin() + y * rowBytes);
    }
    int w = 0, h = 0;
    GluMipmapBaseSize(width, height, c->maxTextureSize, &w, &h);
    if (w != width || h != height) image = BoxScaleImage(image, width, height, channels, w, h);
    GLint savedAlignment = c->client.unpackAlignment;
    // The image is now packed, so a larger alignment would make the upload skip bytes between
    // rows. The caller's value is put back after the loop.
    c->client.unpackAlignment = 1;
    for (GLint level = 0;; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, image.data());
        // Tested after the upload so that the 1 x 1 level is loaded too: 8 x 2 gives 8 x 2, 4 x 1,
        // 2 x 1 and 1 x 1.
        if (w == 1 && h == 1) break;
        int nextW = w > 1 ? w / 2 : 1, nextH = h > 1 ? h / 2 : 1;
        image = BoxScaleImage(image, w, h, channels, nextW, nextH);
        w = nextW, h = nextH;
    }
    c->client.unpackAlignment = savedAlignment;
    return 0;
}

const GLubyte* gluErrorString(GLenum error) {
    switch (error) {
        case GL_NO_ERROR:
            return reinterpret_cast<const GLubyte*>("no error");
        case GL_INVALID_ENUM:
        case GLU_INVALID_ENUM:
            return reinterpret_cast<const GLubyte*>("invalid enumerant");
        case GL_INVALID_VALUE:
        case GLU_INVALID_VALUE:
            return reinterpret_cast<const GLubyte*>("invalid value");
        case GL_INVALID_OPERATION:
        case GLU_INVALID_OPERATION:
            return reinterpret_cast<const GLubyte*>("invalid operation");
        case GL_OUT_OF_MEMORY:
        case GLU_OUT_OF_MEMORY:
            return reinterpret_cast<const GLubyte*>("out of memory");
        default:
            // An unrecognised code gives null, so callers must check before printing.
            return nullptr;
    }
}

}  // extern "C"
