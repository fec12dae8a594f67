// The GLSL ES programs standing in for the fixed-function pipeline: per-vertex
// lighting with colour material, sphere-map texture coordinates, the texture
// environment and the alpha test, each part compiled in only when the
// program's key asks for it.
#include "platform/web/gl11/gl11_shaders.h"

#include <emscripten/html5_webgl.h>

#include <cstdio>
#include <string>

namespace gl11 {
namespace {

// Holds the GLSL source of both shader stages and turns a key of feature bits into a linked WebGL
// program. ProgramForKey looks in the context's map first; on a miss it puts #define lines before
// the two sources, compiles and links them, looks up the uniform locations and stores the outcome.
// The vertex stage works in eye space and lights each vertex before the fragment stage applies
// texture and alpha test. The map owns the ShaderProgram objects until DeletePrograms frees them.
const char* const vertexShaderSource = R"(
attribute vec4 aPosition;
attribute vec3 aNormal;
attribute vec2 aTexCoord;
attribute vec4 aColor;
uniform mat4 uModelView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uTextureMatrix;
uniform float uNormalize;
uniform float uPointSize;
varying vec4 vColor;
varying vec2 vTexCoord;
#ifdef LIGHTING
uniform vec4 uLightAmbient[MAX_LIGHTS];
uniform vec4 uLightDiffuse[MAX_LIGHTS];
uniform vec4 uLightSpecular[MAX_LIGHTS];
uniform vec4 uLightPosition[MAX_LIGHTS];
uniform vec3 uLightAttenuation[MAX_LIGHTS];
uniform float uLightOn[MAX_LIGHTS];
uniform vec4 uModelAmbient;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmission;
uniform float uShininess;
uniform vec4 uColorMaterial;
#endif
#ifdef SPHERE_MAP
uniform vec2 uTexGen;
#endif

void main() {
    vec4 eye = uModelView * aPosition;
    gl_Position = uProjection * eye;
    gl_PointSize = uPointSize;
    vec3 normal = uNormalMatrix * aNormal;
    if (uNormalize > 0.5 && dot(normal, normal) > 0.0) normal = normalize(normal);
#ifdef LIGHTING
    vec4 ambient = mix(uMaterialAmbient, aColor, uColorMaterial.x);
    vec4 diffuse = mix(uMaterialDiffuse, aColor, uColorMaterial.y);
    vec4 specular = mix(uMaterialSpecular, aColor, uColorMaterial.z);
    vec4 emission = mix(uMaterialEmission, aColor, uColorMaterial.w);
    vec3 position = eye.xyz / eye.w;
    vec3 color = emission.rgb + ambient.rgb * uModelAmbient.rgb;
    for (int i = 0; i < MAX_LIGHTS; i++) {
        if (uLightOn[i] < 0.5) continue;
        vec4 light = uLightPosition[i];
        vec3 toLight;
        float attenuation = 1.0;
        if (light.w != 0.0) {
            toLight = light.xyz / light.w - position;
            float distance = length(toLight);
            vec3 k = uLightAttenuation[i];
            attenuation = 1.0 / (k.x + k.y * distance + k.z * distance * distance);
        } else {
            toLight = light.xyz;
        }
        toLight = normalize(toLight);
        float diffuseFactor = dot(normal, toLight);
        vec3 term = ambient.rgb * uLightAmbient[i].rgb;
        if (diffuseFactor > 0.0) {
            term += diffuseFactor * diffuse.rgb * uLightDiffuse[i].rgb;
            vec3 halfway = normalize(toLight + vec3(0.0, 0.0, 1.0));
            float specularFactor = max(dot(normal, halfway), 0.0);
            if (specularFactor > 0.0 || uShininess == 0.0) {
                specularFactor = uShininess == 0.0 ? 1.0 : pow(specularFactor, uShininess);
                term += specularFactor * specular.rgb * uLightSpecular[i].rgb;
            }
        }
        color += attenuation * term;
    }
    vColor = vec4(clamp(color, 0.0, 1.0), clamp(diffuse.a, 0.0, 1.0));
#else
    vColor = aColor;
#endif
    vec2 st = aTexCoord;
#ifdef SPHERE_MAP
    vec3 u = normalize(eye.xyz);
    vec3 r = u - 2.0 * normal * dot(normal, u);
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    vec2 generated = m > 0.0 ? r.xy / m + 0.5 : vec2(0.5);
    st = mix(st, generated, uTexGen);
#endif
    vec4 transformed = uTextureMatrix * vec4(st, 0.0, 1.0);
    vTexCoord = transformed.xy / transformed.w;
}
)";

// Modes arrive as floats and are told apart by thresholds halfway between whole numbers. An
// uEnvMode of 0 multiplies by the texel, 1 replaces the colour, and anything higher blends by the
// texel's alpha: at alpha 0.25 the result is a quarter texel and three quarters vertex colour. A
// texture without alpha keeps the incoming alpha when replacing and counts as opaque when
// blending. An uAlphaFunc of 0 satisfies none of the comparisons, so every fragment is discarded.
const char* const fragmentShaderSource = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec4 vColor;
varying vec2 vTexCoord;
#ifdef TEXTURE
uniform sampler2D uSampler;
uniform float uEnvMode;
uniform float uTextureHasAlpha;
#endif
#ifdef ALPHA_TEST
uniform float uAlphaFunc;
uniform float uAlphaRef;
#endif

void main() {
    vec4 color = vColor;
#ifdef TEXTURE
    vec4 texel = texture2D(uSampler, vTexCoord);
    if (uEnvMode < 0.5) {
        color *= texel;
    } else if (uEnvMode < 1.5) {
        color = vec4(texel.rgb, uTextureHasAlpha > 0.5 ? texel.a : color.a);
    } else {
        color = vec4(mix(color.rgb, texel.rgb, uTextureHasAlpha > 0.5 ? texel.a : 1.0), color.a);
    }
#endif
#ifdef ALPHA_TEST
    // GL_NEVER .. GL_ALWAYS as 0 .. 7.
    float a = color.a;
    bool pass = uAlphaFunc > 6.5 ||
                (uAlphaFunc > 0.5 && uAlphaFunc < 1.5 && a < uAlphaRef) ||
                (uAlphaFunc > 1.5 && uAlphaFunc < 2.5 && a == uAlphaRef) ||
                (uAlphaFunc > 2.5 && uAlphaFunc < 3.5 && a <= uAlphaRef) ||
                (uAlphaFunc > 3.5 && uAlphaFunc < 4.5 && a > uAlphaRef) ||
                (uAlphaFunc > 4.5 && uAlphaFunc < 5.5 && a != uAlphaRef) ||
                (uAlphaFunc > 5.5 && uAlphaFunc < 6.5 && a >= uAlphaRef);
    if (!pass) discard;
#endif
    gl_FragColor = color;
}
)";

// Keeps the second half of each GL11_UNIFORMS pair, as the header's slot macro keeps the first.
// Both expand the same list, so uniformNames[slot] stays in step with UniformSlot when entries are
// added or moved.
#define GL11_UNIFORM_NAME(slot, name) name,
const char* const uniformNames[UniformCount] = {GL11_UNIFORMS(GL11_UNIFORM_NAME)};
#undef GL11_UNIFORM_NAME

// Reports why a shader does not compile. Asked only once the program fails
// to link: each status query waits for the browser's graphics process, so a
// program that builds asks just once, for its link status.
void ReportShaderLog(GLuint shader) {
    GLint ok = 0;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // Called for both shaders after a failed link, so the one that did compile prints nothing.
    if (ok) return;
    // Zero-filled so that the text still ends properly if no log is written into it.
    char log[1024] = {};
    emscripten_glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "gl11: shader does not compile: %s\n", log);
}

// Does not look at the compile result: a shader with errors still returns a nonzero name, and the
// failure shows up when the program is linked. Zero means that no shader object could be created.
GLuint CompileShader(GLenum type, const std::string& source) {
    GLuint shader = emscripten_glCreateShader(type);
    const char* text = source.c_str();
    // With no array of lengths, GL reads the text up to its terminating zero. It copies the source
    // during the call, so the string may go away afterwards.
    emscripten_glShaderSource(shader, 1, &text, nullptr);
    emscripten_glCompileShader(shader);
    return shader;
}

}  // namespace

// Callers must be ready for null. A failed build is stored as null, so the same key is not
// compiled and reported again at every draw, whereas a lost context stores nothing.
ShaderProgram* ProgramForKey(Gl11Context* context, unsigned key) {
    // Uses find because a stored null means a build that failed, which differs from a key not
    // tried yet; operator[] would blur the two by inserting a null.
    auto found = context->programs.find(key);
    if (found != context->programs.end()) return found->second;
    // Taken away before the page has told us: WebGL then makes no shaders,
    // and handing it the missing ones would throw. Nothing is kept, so the
    // program is built if this context ever draws again.
    if (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context())) return nullptr;
    // The shaders' arrays of lights are as long as the layer's limit.
    std::string defines = "#define MAX_LIGHTS " + std::to_string(maxLights) + "\n";
    // Each bit adds one define: key 5 is 1 + 4 and gives LIGHTING and SPHERE_MAP. Both stages get
    // the same text, though the vertex source tests just those two and the fragment source just
    // TEXTURE and ALPHA_TEST.
    if (key & ProgramKeyLighting) defines += "#define LIGHTING\n";
    if (key & ProgramKeyTexture) defines += "#define TEXTURE\n";
    if (key & ProgramKeySphereMap) defines += "#define SPHERE_MAP\n";
    if (key & ProgramKeyAlphaTest) defines += "#define ALPHA_TEST\n";
    ShaderProgram* result = nullptr;
    // The defines have to come before the source, since the preprocessor needs them when it
    // reaches the #ifdef lines and the MAX_LIGHTS array sizes.
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, defines + vertexShaderSource);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, defines + fragmentShaderSource);
    if (vertex && fragment) {
        GLuint program = emscripten_glCreateProgram();
        emscripten_glAttachShader(program, vertex);
        emscripten_glAttachShader(program, fragment);
        // Locations bound here take effect at the next link, so these four calls must stay ahead
        // of glLinkProgram. Fixed numbers let the vertex attribute setup be shared by programs of
        // different keys.
        emscripten_glBindAttribLocation(program, LocationPosition, "aPosition");
        emscripten_glBindAttribLocation(program, LocationNormal, "aNormal");
        emscripten_glBindAttribLocation(program, LocationTexCoord, "aTexCoord");
        emscripten_glBindAttribLocation(program, LocationColor, "aColor");
        emscripten_glLinkProgram(program);
        GLint ok = 0;
        emscripten_glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok) {
            // Its serials start at 0 while the context's start at 1, so a new program does not
            // pass for one whose uniforms are already uploaded.
            result = new ShaderProgram();
            result->program = program;
            for (int i = 0; i < UniformCount; ++i) {
                // A uniform that this key compiles out gets location -1, which GL ignores on
                // upload. For an array such as uLightAmbient, the plain name gives the location of
                // its first element.
                result->uniforms[i] = emscripten_glGetUniformLocation(program, uniformNames[i]);
            }
        } else {
            // The logs must be read before the shaders are deleted below.
            ReportShaderLog(vertex);
            ReportShaderLog(fragment);
            char log[1024] = {};
            emscripten_glGetProgramInfoLog(program, sizeof log, nullptr, log);
            std::fprintf(stderr, "gl11: program does not link: %s\n", log);
            emscripten_glDeleteProgram(program);
        }
    }
    // Runs after success and failure alike. GL keeps a shader that is still attached to a program
    // until that program is deleted, so a linked program is unaffected.
    if (vertex) emscripten_glDeleteShader(vertex);
    if (fragment) emscripten_glDeleteShader(fragment);
    // Reached with null too, when a shader could not be created or the link failed.
    context->programs[key] = result;
    return result;
}

// Frees the ShaderProgram objects made by ProgramForKey; pointers it returned earlier must not be
// used afterwards.
void DeletePrograms(Gl11Context* context) {
    for (auto& entry : context->programs) {
        // Failed builds left null entries, which have neither a program nor an object to free.
        if (!entry.second) continue;
        // Once the WebGL context is lost no call may go to it, but the C++ object still has to be
        // deleted.
        if (!context->lost) emscripten_glDeleteProgram(entry.second->program);
        delete entry.second;
    }
    // Drops the dangling pointers as well as the remembered failures, so a later ProgramForKey
    // builds its key afresh.
    context->programs.clear();
}

}  // namespace gl11
