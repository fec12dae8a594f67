// Picture textures. The platform decodes the picture upright into a 32-bit
// bottom-up bitmap; its blue-green-red bytes become red-green-blue for GL.
// The program names its pictures with '\\' between folders; the resolved path
// uses the platform's separator for those, and leaves the current directory's
// own name exactly as the system gave it.
#include "assets/picture_texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "platform/platform.h"

namespace {

// Room for 259 characters and the terminator.
const size_t maxResolvedPath = 260;

bool ResolvePicturePath(const char* path, char (&resolved)[maxResolvedPath]) {
    if (std::strstr(path, "http://")) {
        if (std::strlen(path) >= maxResolvedPath) return false;
        std::strcpy(resolved, path);
        return true;
    }
    char currentDirectory[4096];
    if (!PlatformGetCurrentDirectory(currentDirectory, sizeof currentDirectory)) return false;
    size_t folderLength = std::strlen(currentDirectory);
    size_t pathLength = std::strlen(path);
    if (folderLength + 1 + pathLength >= maxResolvedPath) return false;
    char separator = PlatformPathSeparator();
    std::memcpy(resolved, currentDirectory, folderLength);
    resolved[folderLength] = separator;
    char* name = resolved + folderLength + 1;
    std::memcpy(name, path, pathLength + 1);
    for (char* c = name; *c; ++c) {
        if (*c == '\\') *c = separator;
    }
    return true;
}

// B, G, R, X pixels become R, G, B, 255.
void SwapBlueAndRed(unsigned char* pixels, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i) {
        unsigned char* pixel = pixels + 4 * i;
        unsigned char blue = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = blue;
        pixel[3] = 255;
    }
}

void ShowLoadFailure() {
    PlatformShowNotice("Failed to load data...", "Error", NoticeIconError, NoticeButtonsOk);
}

}  // namespace

bool LoadPictureTexture(const char* path, unsigned* texture) {
    char resolved[maxResolvedPath];
    if (!ResolvePicturePath(path, resolved)) return false;

    PictureHandle picture = PlatformLoadPicture(resolved);
    if (!picture) return false;

    int width = 0;
    int height = 0;
    PlatformPictureSize(picture, &width, &height);
    unsigned char* pixels = nullptr;
    BitmapHandle bitmap = PlatformCreateBitmap(width, height, &pixels);
    if (!bitmap) {
        PlatformReleasePicture(picture);
        return false;
    }
    PlatformRenderPicture(picture, bitmap);

    SwapBlueAndRed(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));

    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

    PlatformDeleteBitmap(bitmap);
    PlatformReleasePicture(picture);
    return true;
}

void LoadSceneTextures() {
    if (!LoadPictureTexture("data\\snow.jpg", &snowTexture)) ShowLoadFailure();
    if (!LoadPictureTexture("data\\fon.jpg", &backdropTexture)) ShowLoadFailure();
}

void DrawTexturedRectangle(float halfWidth, float halfHeight) {
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-halfWidth, halfHeight, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-halfWidth, -halfHeight, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(halfWidth, -halfHeight, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(halfWidth, halfHeight, 0.0f);
    glEnd();
}
