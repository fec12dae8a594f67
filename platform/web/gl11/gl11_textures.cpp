// Texture objects: names, binding, parameters, images (repacked to what
// WebGL 1 takes: the internal format's own layout, rows without padding),
// the texture environment, and whether a draw can really sample the bound
// texture.
#include <cstring>

#include "platform/web/gl11/gl11_state.h"

namespace gl11 {
namespace {

// The WebGL format an internal format of GL 1.1 is stored as.
GLenum StoredFormat(GLint internalFormat) {
    // The bare numbers 1 to 4 are the component counts GL 1.0 took as internal formats. The sized
    // names lose their size, since each image is uploaded as unsigned bytes. A 0 means the format
    // has no counterpart here, and glTexImage2D answers it with GL_INVALID_ENUM.
    switch (internalFormat) {
        case 1:
        case GL_LUMINANCE:
        case GL_LUMINANCE8:
            return GL_LUMINANCE;
        case 2:
        case GL_LUMINANCE_ALPHA:
        case GL_LUMINANCE8_ALPHA8:
            return GL_LUMINANCE_ALPHA;
        case GL_ALPHA:
        case GL_ALPHA8:
            return GL_ALPHA;
        case 3:
        case GL_RGB:
        case GL_RGB8:
        case GL_RGB5:
        case GL_RGB4:
            return GL_RGB;
        case 4:
        case GL_RGBA:
        case GL_RGBA8:
        case GL_RGBA4:
        case GL_RGB5_A1:
            return GL_RGBA;
        default:
            return 0;
    }
}

// Widens one pixel to RGBA, the common form that Repack passes through, so one reader and one
// writer per format cover every pair of formats. A missing alpha becomes 255 (opaque), and
// luminance is spread over red, green and blue. An alpha-only pixel gets black as its colour.
void ToRgba(const unsigned char* p, GLenum format, unsigned char out[4]) {
    switch (format) {
        case GL_RGBA:
            std::memcpy(out, p, 4);
            break;
        case GL_RGB:
            out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
            break;
        case GL_LUMINANCE_ALPHA:
            out[0] = out[1] = out[2] = p[0], out[3] = p[1];
            break;
        case GL_LUMINANCE:
            out[0] = out[1] = out[2] = p[0], out[3] = 255;
            break;
        default:
            out[0] = out[1] = out[2] = 0, out[3] = p[0];
            break;  // GL_ALPHA
    }
}

// The reverse step of ToRgba. Luminance is taken from red alone, not from a weighted sum, so an
// RGB pixel of 200, 10, 10 is stored as luminance 200. Components the stored format lacks are
// dropped.
void FromRgba(const unsigned char rgba[4], GLenum format, unsigned char* out) {
    switch (format) {
        case GL_RGBA:
            std::memcpy(out, rgba, 4);
            break;
        case GL_RGB:
            std::memcpy(out, rgba, 3);
            break;
        case GL_LUMINANCE_ALPHA:
            out[0] = rgba[0], out[1] = rgba[3];
            break;
        case GL_LUMINANCE:
            out[0] = rgba[0];
            break;
        default:
            out[0] = rgba[3];
            break;
    }
}

// `pixels` (rows padded to the unpack alignment) in the stored format, tight.
std::vector<unsigned char> Repack(Gl11Context* c, GLsizei width, GLsizei height, GLenum format,
                                  const void* pixels, GLenum stored) {
    // Both counts must be above 0. The callers reject a client format with 0 channels before they
    // get here.
    int from = PixelFormatChannels(format), to = PixelFormatChannels(stored);
    size_t align = static_cast<size_t>(c->client.unpackAlignment);
    // Rounds the row length in bytes up to the next multiple of the alignment. Three RGB pixels
    // with alignment 4 take 9 bytes, and (9 + 3) / 4 * 4 gives a stride of 12, so 3 bytes are
    // skipped after each row.
    size_t stride = (static_cast<size_t>(width) * from + align - 1) / align * align;
    std::vector<unsigned char> result(static_cast<size_t>(width) * height * to);
    const unsigned char* source = static_cast<const unsigned char*>(pixels);
    for (GLsizei y = 0; y < height; ++y) {
        for (GLsizei x = 0; x < width; ++x) {
            unsigned char rgba[4];
            ToRgba(source + y * stride + x * from, format, rgba);
            // The target offset uses the bare width instead of the stride, which is what leaves
            // the result without row padding.
            FromRgba(rgba, stored, &result[(static_cast<size_t>(y) * width + x) * to]);
        }
    }
    return result;
}

// The bound texture object, made (with its WebGL texture) on first use.
TextureObject& BoundTexture(Gl11Context* c) {
    // The lookup inserts an entry when the name is new, and this includes name 0, the default
    // texture. A webglName of 0 marks such a new entry. The caller has to set state.boundTexture
    // first, because that is the name looked up here.
    TextureObject& texture = c->textures[c->state.boundTexture];
    if (!texture.webglName) {
        emscripten_glGenTextures(1, &texture.webglName);
        WebGlBindTexture(c, texture.webglName);
        // GL 1.1's initial filters; WebGL's would be the same, wrap repeats in both.
    }
    return texture;
}

// Of the six minifying filters only these two read level 0 alone; the other four need the smaller
// levels.
bool MipmapFilter(GLenum filter) { return filter != GL_NEAREST && filter != GL_LINEAR; }

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32. Zero
// is refused explicitly, since the bit test alone would accept it.
bool PowerOfTwo(GLsizei size) { return size > 0 && (size & (size - 1)) == 0; }

// Gives WebGL the bound texture's filter and wrap modes. WebGL has no border
// to clamp to (the edge texels are the nearest match), and samples a
// non-power-of-two texture only unrepeated and without mipmaps: such a
// texture is clamped to its edges and filtered from level 0.
void SetSampling(const TextureObject& t) {
    // A texture without an image has width 0 and so counts as not a power of two. The width test
    // below keeps its wrap and filter modes as they were asked for until an image arrives.
    bool npot = !PowerOfTwo(t.width) || !PowerOfTwo(t.height);
    GLenum wrapS = t.wrapS == GL_CLAMP ? GL_CLAMP_TO_EDGE : t.wrapS;
    GLenum wrapT = t.wrapT == GL_CLAMP ? GL_CLAMP_TO_EDGE : t.wrapT;
    GLenum minFilter = t.minFilter;
    if (npot && t.width > 0) {
        wrapS = wrapT = GL_CLAMP_TO_EDGE;
        if (MipmapFilter(minFilter)) {
            // Keeps the filter used within a level and drops the choice between levels:
            // GL_NEAREST_MIPMAP_LINEAR becomes GL_NEAREST, and GL_LINEAR_MIPMAP_NEAREST becomes
            // GL_LINEAR.
            minFilter = minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_NEAREST_MIPMAP_LINEAR
                            ? GL_NEAREST
                            : GL_LINEAR;
        }
    }
    // These calls act on whatever WebGL has bound, so the texture `t` must be bound before this
    // function is called.
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
}

void SetEnvMode(GLenum name, GLint mode) {
    // The lambda holds the arguments by value and calls this same function again, so a recorded
    // call takes the normal path when the list is replayed.
    Gl11Context* c = ContextToRunIn([=] { SetEnvMode(name, mode); });
    if (!c) return;
    if (name != GL_TEXTURE_ENV_MODE) return;
    c->state.texEnvMode = static_cast<GLenum>(mode);
    c->miscSerial++;
}

}  // namespace

bool TexturingActive(Gl11Context* c) {
    if (!c->state.texture2D) return false;
    auto found = c->textures.find(c->state.boundTexture);
    if (found == c->textures.end()) return false;
    const TextureObject& t = found->second;
    // Bit n of levelsPresent stands for level n. Without level 0 there is nothing to sample,
    // whatever the filter is.
    if (!(t.levelsPresent & 1)) return false;
    if (!MipmapFilter(t.minFilter)) return true;
    // Every level down to 1 x 1 must be there, or the texture is incomplete.
    int levels = 1;
    // Follows the longer side down to 1. A 64 x 16 texture goes 64, 32, 16, 8, 4, 2, 1, so it
    // needs 7 levels and the mask is 127. Odd sizes round down: 5 x 3 goes 5, 2, 1 and needs 3
    // levels.
    for (GLsizei size = t.width > t.height ? t.width : t.height; size > 1; size /= 2) levels++;
    // Shifting a 32-bit value by 32 is undefined, so a full mask is written out for that case.
    unsigned needed = levels >= 32 ? ~0u : (1u << levels) - 1;
    return (t.levelsPresent & needed) == needed;
}

}  // namespace gl11

using namespace gl11;

extern "C" {

void glGenTextures(GLsizei n, GLuint* textures) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    for (GLsizei i = 0; i < n; ++i) {
        while (c->textures.count(c->nextTextureName)) c->nextTextureName++;
        // Only the counter moves; no entry is made in the map. A name becomes a texture object
        // when it is first bound, and until then glIsTexture denies it.
        textures[i] = c->nextTextureName++;
    }
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    for (GLsizei i = 0; i < n; ++i) {
        // Name 0 is skipped because the default texture cannot be deleted. Unknown names are
        // passed over as well, without an error.
        if (textures[i] == 0) continue;
        auto found = c->textures.find(textures[i]);
        if (found == c->textures.end()) continue;
        GLuint webglName = found->second.webglName;
        emscripten_glDeleteTextures(1, &webglName);
        // WebGL unbinds a texture it deletes.
        if (c->webgl.texture.known && c->webgl.texture.value[0] == static_cast<float>(webglName)) {
            c->webgl.texture.Changes(0);
        }
        c->textures.erase(found);
        // Deleting the bound texture brings back the default one. Its WebGL texture is bound if it
        // was ever made, otherwise WebGL gets 0.
        if (c->state.boundTexture == textures[i]) {
            c->state.boundTexture = 0;
            auto zero = c->textures.find(0);
            WebGlBindTexture(c, zero == c->textures.end() ? 0 : zero->second.webglName);
        }
    }
    c->miscSerial++;
}

GLboolean glIsTexture(GLuint texture) {
    Gl11Context* c = CurrentContext();
    // The default texture may have an entry under 0, yet 0 is not reported as a texture name.
    return c && texture && c->textures.count(texture) ? GL_TRUE : GL_FALSE;
}

void glBindTexture(GLenum target, GLuint texture) {
    Gl11Context* c = ContextToRunIn([=] { glBindTexture(target, texture); });
    if (!c) return;
    if (target != GL_TEXTURE_2D) return;
    // Must come before BoundTexture, which creates or finds the object under this name.
    c->state.boundTexture = texture;
    if (texture) {
        WebGlBindTexture(c, BoundTexture(c).webglName);
    } else {
        // Binding 0 does not create the default object. That waits until a parameter or an image
        // is given to it.
        auto zero = c->textures.find(0);
        WebGlBindTexture(c, zero == c->textures.end() ? 0 : zero->second.webglName);
    }
    c->miscSerial++;
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
    Gl11Context* c = ContextToRunIn([=] { glTexParameteri(target, name, value); });
    if (!c) return;
    if (target != GL_TEXTURE_2D) return;
    TextureObject& texture = BoundTexture(c);
    WebGlBindTexture(c, texture.webglName);
    GLenum v = static_cast<GLenum>(value);
    // The object keeps the mode as requested, even where SetSampling hands WebGL a replacement. If
    // a texture of 100 x 100 is later loaded as 128 x 128, its repeat and mipmap modes can then
    // take effect again.
    if (name == GL_TEXTURE_MIN_FILTER) texture.minFilter = v;
    if (name == GL_TEXTURE_WRAP_S) texture.wrapS = v;
    if (name == GL_TEXTURE_WRAP_T) texture.wrapT = v;
    if (name == GL_TEXTURE_MIN_FILTER || name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T) {
        SetSampling(texture);
    } else {
        emscripten_glTexParameteri(GL_TEXTURE_2D, name, value);
    }
}

void glTexParameterf(GLenum target, GLenum name, GLfloat value) {
    glTexParameteri(target, name, static_cast<GLint>(value));
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    GLenum stored = StoredFormat(internalFormat);
    if (target != GL_TEXTURE_2D || !stored || !PixelFormatChannels(format) || type != GL_UNSIGNED_BYTE) {
        return SetError(c, GL_INVALID_ENUM);
    }
    // The limit of 31 keeps the shift by `level` further down inside the 32 bits of levelsPresent.
    if (level < 0 || level > 31 || width < 0 || height < 0 || border != 0)
        return SetError(c, GL_INVALID_VALUE);
    TextureObject& texture = BoundTexture(c);
    WebGlBindTexture(c, texture.webglName);
    std::vector<unsigned char> data;
    // Null pixels are legal and only reserve the storage, so there is nothing to convert.
    if (pixels) data = Repack(c, width, height, format, pixels, stored);
    emscripten_glTexImage2D(GL_TEXTURE_2D, level, stored, width, height, 0, stored, GL_UNSIGNED_BYTE,
                            pixels ? data.data() : nullptr);
    if (level == 0) {
        // Has to be worked out before the new size overwrites the old one. A change of size can
        // move the texture across the power-of-two rule, and the modes given to WebGL then have to
        // be sent again.
        bool resampled = width != texture.width || height != texture.height;
        texture.width = width, texture.height = height;
        texture.hasAlpha = stored == GL_RGBA || stored == GL_LUMINANCE_ALPHA || stored == GL_ALPHA;
        // A new level 0 starts the chain afresh, so the smaller levels count only if they are
        // loaded after it.
        texture.levelsPresent = 0;
        if (resampled) SetSampling(texture);
    }
    if (width > 0 && height > 0) texture.levelsPresent |= 1u << level;
    c->miscSerial++;
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                     GLenum format, GLenum type, const GLvoid* pixels) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (target != GL_TEXTURE_2D || !PixelFormatChannels(format) || type != GL_UNSIGNED_BYTE || !pixels) {
        return SetError(c, GL_INVALID_ENUM);
    }
    TextureObject& texture = BoundTexture(c);
    GLenum stored = texture.hasAlpha ? GL_RGBA : GL_RGB;
    std::vector<unsigned char> data = Repack(c, width, height, format, pixels, stored);
    WebGlBindTexture(c, texture.webglName);
    emscripten_glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, stored, GL_UNSIGNED_BYTE,
                               data.data());
}

void glTexEnvi(GLenum, GLenum name, GLint value) { SetEnvMode(name, value); }
void glTexEnvf(GLenum, GLenum name, GLfloat value) { SetEnvMode(name, static_cast<GLint>(value)); }

}  // extern "C"

// The 0 for an unknown format doubles as the validity test of the image calls. The sizes hold for
// unsigned byte components, where a channel is one byte.
int gl11::PixelFormatChannels(GLenum format) {
    switch (format) {
        case GL_RGBA:
            return 4;
        case GL_RGB:
            return 3;
        case GL_LUMINANCE_ALPHA:
            return 2;
        case GL_LUMINANCE:
        case GL_ALPHA:
            return 1;
        default:
            return 0;
    }
}
