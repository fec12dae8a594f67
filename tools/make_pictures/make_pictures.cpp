// Paints the scene's two pictures procedurally and writes them as JPEG:
//   fon.jpg  (1024 x 1024) a moonlit winter landscape: the background panel
//            and the reflection map of the metal year numerals. It is painted
//            as the 4:3 panel shows it (1024 x 768) and stretched to square
//            power-of-two sides, so GL takes it as it is and the panel's 4:3
//            shape undoes the stretch;
//   snow.jpg (128 x 128) one snow flake on pure black, the texture of every
//            flake (added onto the scene, so black = clear): a small bright
//            core with a soft, faintly six-fold fall-off, so that far flakes
//            are specks and near ones soft, out-of-focus flakes.
// Everything comes from a fixed-seed generator, so the same binary always
// writes the same bytes.
//
// Usage: make_pictures <output folder>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Basics: colours, images, random numbers, noise.

struct Colour {
    float r, g, b;
};

Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Colour operator*(Colour a, float s) { return {a.r * s, a.g * s, a.b * s}; }

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float SmoothStep(float edge0, float edge1, float x) {
    float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

struct Image {
    int width;
    int height;
    std::vector<Colour> pixels;  // top-down, values 0..1 (more is clipped at the end)
};

Image MakeImage(int width, int height) {
    return Image{width, height, std::vector<Colour>(static_cast<size_t>(width) * height, Colour{0, 0, 0})};
}

Colour& At(Image& image, int x, int y) { return image.pixels[static_cast<size_t>(y) * image.width + x]; }

void Blend(Image& image, int x, int y, Colour colour, float alpha) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha <= 0.0f) return;
    Colour& pixel = At(image, x, y);
    pixel = Mix(pixel, colour, std::min(alpha, 1.0f));
}

void Add(Image& image, int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    Colour& pixel = At(image, x, y);
    pixel = pixel + colour;
}

// PCG32 (O'Neill): small, well distributed, and the same everywhere.
struct Random {
    uint64_t state;
    uint64_t increment;
};

uint32_t NextRandom(Random& random) {
    uint64_t old = random.state;
    random.state = old * 6364136223846793005ull + random.increment;
    uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rotation = static_cast<uint32_t>(old >> 59u);
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

Random SeedRandom(uint64_t seed) {
    Random random{0, (seed << 1u) | 1u};
    NextRandom(random);
    random.state += 0x853c49e6748fea9bull;
    NextRandom(random);
    return random;
}

float Uniform(Random& random, float low, float high) {
    return low + (high - low) * static_cast<float>(NextRandom(random) >> 8) / 16777216.0f;
}

// Lattice value noise, hashed from integer coordinates so it needs no tables.
float Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

float ValueNoise(float x, float y, uint32_t seed) {
    int ix = static_cast<int>(std::floor(x));
    int iy = static_cast<int>(std::floor(y));
    float fx = x - ix;
    float fy = y - iy;
    float sx = fx * fx * (3.0f - 2.0f * fx);
    float sy = fy * fy * (3.0f - 2.0f * fy);
    float top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * sx;
    float bottom = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// Fractal sum of octaves, about 0..1.
float Fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0.0f;
    float amplitude = 0.5f;
    float norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(x, y, seed + i * 101) * amplitude;
        norm += amplitude;
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    return sum / norm;
}

// Paints a shape with 4 x 4 supersampling over a box: inside(x, y) says
// whether a point (in pixel units, pixel centres at +0.5) is in the shape and
// colourAt(x, y) gives its colour at a pixel centre.
template <typename Inside, typename ColourAt>
void PaintShape(Image& image, float minX, float minY, float maxX, float maxY, Inside inside,
                ColourAt colourAt, float opacity = 1.0f) {
    int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    int x1 = std::min(image.width - 1, static_cast<int>(std::ceil(maxX)));
    int y1 = std::min(image.height - 1, static_cast<int>(std::ceil(maxY)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    if (inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++hits;
                }
            }
            if (hits > 0) Blend(image, x, y, colourAt(x + 0.5f, y + 0.5f), opacity * hits / 16.0f);
        }
    }
}

// A soft round dot added on (light) or blended over (snow).
void AddGlow(Image& image, float cx, float cy, float sigma, Colour colour) {
    int reach = static_cast<int>(std::ceil(sigma * 3.5f));
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
            float dx = x + 0.5f - cx;
            float dy = y + 0.5f - cy;
            float weight = std::exp(-(dx * dx + dy * dy) / (2.0f * sigma * sigma));
            Add(image, x, y, colour * weight);
        }
    }
}

void BlendDisc(Image& image, float cx, float cy, float radius, Colour colour, float alpha) {
    int reach = static_cast<int>(std::ceil(radius + 1.5f));
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
            float dx = x + 0.5f - cx;
            float dy = y + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            Blend(image, x, y, colour,
                  alpha * Clamp01(radius + 0.5f - d) * (1.0f - 0.5f * d / (radius + 1.0f)));
        }
    }
}

// ---------------------------------------------------------------------------
// The landscape.

const int sceneWidth = 1024;
const int sceneHeight = 768;
const float moonX = 902.0f;
const float moonY = 292.0f;
const float moonRadius = 30.0f;

// The panel's picture has two jobs besides being a landscape:
// - the verse floats over its lower right (columns from about 600, rows from
//   about 400 down), so that part is a calm, bright field of snow with no
//   trees or cabins, against which the dark letters read;
// - the metal year reflects it by sphere mapping. Its numerals are small in a
//   wide view, so the reflection reads a thin arc of the picture: texture
//   coordinates at 0.474-0.496 from the centre (0.5, 0.5), between about 35
//   and 145 degrees, while the year itself hangs over the dark sky inside
//   that arc. A bright aurora arch painted along the arc makes the year shine.
const float archRadius = 0.485f;  // texture units, from the picture's centre
const float archHalfWidth = 0.0145f;

// The snow field's upper edge at x: high and level on the right, where the
// verse is, sinking towards the left to leave room for the hills and forest.
float FieldHeight(float x) {
    float left = 620.0f - x;
    float sink = left > 0.0f ? 0.42f * left * left / (left + 60.0f) : 0.0f;
    return 396.0f + 7.0f * std::sin(x * 0.009f + 0.5f) + 3.0f * std::sin(x * 0.031f) + sink;
}

// Ridge lines of the three hill layers: y of the snow's upper edge at x.
float RidgeHeight(int layer, float x) {
    switch (layer) {
        case 0:
            return 448.0f + 26.0f * std::sin(x * 0.0041f + 1.1f) + 17.0f * std::sin(x * 0.0113f + 0.3f) +
                   14.0f * (Fbm(x * 0.012f, 0.5f, 11, 4) - 0.5f);
        case 1:
            return 528.0f + 36.0f * std::sin(x * 0.0036f + 2.4f) + 18.0f * std::sin(x * 0.0091f + 1.4f) +
                   10.0f * (Fbm(x * 0.010f, 1.5f, 23, 4) - 0.5f);
        default:
            return 636.0f + 44.0f * std::sin(x * 0.0030f + 4.3f) + 16.0f * std::sin(x * 0.0082f + 0.2f) +
                   8.0f * (Fbm(x * 0.008f, 2.5f, 37, 3) - 0.5f);
    }
}

void PaintSky(Image& image) {
    const Colour zenith{0.008f, 0.015f, 0.060f};
    const Colour middle{0.030f, 0.070f, 0.200f};
    const Colour horizon{0.150f, 0.230f, 0.420f};
    for (int y = 0; y < image.height; ++y) {
        float t = y / 560.0f;
        Colour base = t < 0.55f ? Mix(zenith, middle, SmoothStep(0.0f, 0.55f, t))
                                : Mix(middle, horizon, SmoothStep(0.55f, 1.0f, t));
        for (int x = 0; x < image.width; ++x) {
            float dx = x + 0.5f - moonX;
            float dy = y + 0.5f - moonY;
            float d = std::sqrt(dx * dx + dy * dy);
            float haze = 0.30f * std::exp(-d / 55.0f) + 0.16f * std::exp(-d / 190.0f);
            float cloud = Fbm(x * 0.004f, y * 0.009f, 5, 5);
            float veil = SmoothStep(0.52f, 0.8f, cloud) * 0.05f * (0.4f + 0.6f * t);
            At(image, x, y) = base + Colour{0.55f, 0.62f, 0.78f} * haze + Colour{0.4f, 0.45f, 0.6f} * veil;
        }
    }
}

// Curtains of green light fading up into violet, with fine vertical rays,
// low over the hills.
void PaintAurora(Image& image) {
    const Colour green{0.20f, 0.95f, 0.50f};
    const Colour teal{0.10f, 0.60f, 0.70f};
    const Colour violet{0.45f, 0.20f, 0.75f};
    struct Curtain {
        float baseY, amplitude, phase, strength, seed;
        float fullFrom, fullTo, ramp, floor;  // where along x the curtain is at full strength
        float tail;                           // how far the rays reach up, in pixels
    };
    // Low in the sky, under the year, where they do not brighten the sky
    // the year hangs in.
    const Curtain curtains[] = {{318.0f, 30.0f, 0.6f, 0.70f, 3.0f, 40.0f, 330.0f, 200.0f, 0.05f, 80.0f},
                                {352.0f, 22.0f, 4.1f, 1.25f, 13.0f, 330.0f, 690.0f, 230.0f, 0.0f, 110.0f}};
    for (const Curtain& curtain : curtains) {
        for (int x = 0; x < image.width; ++x) {
            float fx = static_cast<float>(x);
            float centre = curtain.baseY + curtain.amplitude * std::sin(fx * 0.0052f + curtain.phase) +
                           22.0f * std::sin(fx * 0.0137f + 2.0f * curtain.phase) +
                           9.0f * std::sin(fx * 0.031f + curtain.phase);
            float rays = 0.30f + 0.70f *
                                     std::pow(Fbm(fx * 0.05f, curtain.seed,
                                                  41 + static_cast<uint32_t>(curtain.seed), 4),
                                              1.6f) *
                                     1.6f;
            float folds = 0.6f + 0.4f * std::sin(fx * 0.021f + curtain.seed);
            float envelope = SmoothStep(curtain.fullFrom - curtain.ramp, curtain.fullFrom, fx) *
                                 (1.0f - SmoothStep(curtain.fullTo, curtain.fullTo + curtain.ramp, fx)) +
                             curtain.floor;
            float strength = curtain.strength * rays * folds * envelope;
            for (int y = 0; y < 470; ++y) {
                float d = y + 0.5f - centre;
                float profile =
                    d <= 0.0f ? std::exp(d / curtain.tail) : std::exp(-(d * d) / (2.0f * 9.0f * 9.0f));
                if (profile < 0.002f) continue;
                float upward = Clamp01(-d / (curtain.tail * 1.58f));
                Colour colour = upward < 0.4f ? Mix(green, teal, upward / 0.4f)
                                              : Mix(teal, violet, (upward - 0.4f) / 0.6f);
                float fadeToHorizon = 1.0f - SmoothStep(380.0f, 470.0f, static_cast<float>(y));
                Add(image, x, y, colour * (strength * profile * fadeToHorizon));
            }
        }
    }
    // The curtains light the thin air around them: a broad, soft glow,
    // greenish low down and violet higher up.
    for (int y = 150; y < 470; ++y) {
        float fy = y + 0.5f;
        float vertical = std::exp(-((fy - 320.0f) * (fy - 320.0f)) / (2.0f * 70.0f * 70.0f));
        Colour tint =
            Mix(Colour{0.30f, 0.22f, 0.60f}, Colour{0.12f, 0.55f, 0.48f}, SmoothStep(230.0f, 360.0f, fy));
        float fadeToHorizon = 1.0f - SmoothStep(380.0f, 470.0f, fy);
        for (int x = 0; x < image.width; ++x) {
            float dx = (x + 0.5f - 512.0f) / 230.0f;
            Add(image, x, y, tint * (0.16f * vertical * std::exp(-dx * dx / 2.0f) * fadeToHorizon));
        }
    }
}

// One star: a soft dot, and for the brightest a halo and four thin spikes.
void PaintStar(Image& image, float x, float y, float brightness, Colour tint) {
    float sigma = 0.45f + 0.45f * std::min(brightness, 1.0f);
    AddGlow(image, x, y, sigma, tint * (brightness * 1.6f));
    if (brightness > 0.62f) {
        AddGlow(image, x, y, 4.5f, tint * (0.07f * brightness));
        for (int arm = 0; arm < 4; ++arm) {
            float ax = arm == 0 ? 1.0f : (arm == 1 ? -1.0f : 0.0f);
            float ay = arm == 2 ? 1.0f : (arm == 3 ? -1.0f : 0.0f);
            for (int step = 2; step < 11; ++step) {
                float fade = (1.0f - step / 11.0f);
                AddGlow(image, x + ax * step, y + ay * step, 0.5f, tint * (0.22f * brightness * fade * fade));
            }
        }
    }
}

const Colour starTints[] = {
    {1.0f, 1.0f, 1.0f}, {0.80f, 0.88f, 1.0f}, {1.0f, 0.93f, 0.80f}, {0.88f, 0.95f, 1.0f}};

void PaintStars(Image& image, Random& random) {
    for (int i = 0; i < 700; ++i) {
        float x = Uniform(random, 0.0f, static_cast<float>(image.width));
        float y = Uniform(random, 0.0f, 540.0f);
        float u = Uniform(random, 0.0f, 1.0f);
        Colour tint = starTints[NextRandom(random) % 4];
        float dx = x - moonX;
        float dy = y - moonY;
        if (dx * dx + dy * dy < (moonRadius + 30.0f) * (moonRadius + 30.0f))
            continue;  // washed out by the moon
        float brightness = 0.10f + 0.90f * u * u * u * u;
        brightness *= 1.0f - 0.6f * SmoothStep(300.0f, 540.0f, y);  // haze near the horizon
        PaintStar(image, x, y, brightness, tint);
    }
}

// A richer sprinkle of bright stars across the middle of the sky, where the
// year numerals pick up their glints. Its own generator leaves the rest of
// the landscape (drawn from the shared one) exactly as it was.
void PaintCentreStars(Image& image) {
    Random random = SeedRandom(20080101);
    for (int i = 0; i < 160; ++i) {
        float x = Uniform(random, 250.0f, 774.0f);
        float y = Uniform(random, 190.0f, 400.0f);
        float u = Uniform(random, 0.0f, 1.0f);
        Colour tint = starTints[NextRandom(random) % 4];
        // Thin out smoothly away from the middle, so there is no edge to the sprinkle.
        float ex = (x - 512.0f) / 150.0f;
        float ey = (y - 305.0f) / 70.0f;
        if (Uniform(random, 0.0f, 1.0f) > std::exp(-(ex * ex + ey * ey) / 2.0f)) continue;
        float brightness = 0.25f + 0.85f * u * u * u;
        PaintStar(image, x, y, brightness, tint);
    }
}

void PaintMoon(Image& image) {
    PaintShape(
        image, moonX - moonRadius - 1, moonY - moonRadius - 1, moonX + moonRadius + 1, moonY + moonRadius + 1,
        [](float x, float y) {
            float dx = x - moonX;
            float dy = y - moonY;
            return dx * dx + dy * dy <= moonRadius * moonRadius;
        },
        [](float x, float y) {
            float dx = (x - moonX) / moonRadius;
            float dy = (y - moonY) / moonRadius;
            float r2 = std::min(1.0f, dx * dx + dy * dy);
            float limb = 0.80f + 0.20f * std::sqrt(1.0f - r2);
            float maria = Fbm(x * 0.07f, y * 0.07f, 61, 4);
            float shade = 1.0f - 0.22f * SmoothStep(0.45f, 0.75f, maria);
            return Colour{1.0f, 0.98f, 0.90f} * (limb * shade);
        });
    AddGlow(image, moonX, moonY, moonRadius * 0.9f, Colour{0.10f, 0.11f, 0.12f});
}

// Snow on one hill layer: moonlit by slope, brightest along the ridge,
// darker and bluer into the valley below it, with a little grain.
void PaintHill(Image& image, int layer) {
    const Colour lit[] = {{0.42f, 0.50f, 0.68f}, {0.62f, 0.70f, 0.86f}, {0.84f, 0.89f, 0.98f}};
    const Colour shadow[] = {{0.18f, 0.24f, 0.40f}, {0.26f, 0.33f, 0.52f}, {0.36f, 0.45f, 0.66f}};
    const float depth[] = {60.0f, 80.0f, 120.0f};
    std::vector<float> ridge(static_cast<size_t>(image.width) * 4 + 4);
    for (size_t i = 0; i < ridge.size(); ++i) ridge[i] = RidgeHeight(layer, (i + 0.5f) / 4.0f);
    float lightX = 0.55f;
    float lightY = 0.83f;
    for (int x = 0; x < image.width; ++x) {
        float slope = (ridge[x * 4 + 4] - ridge[x * 4]) / 1.0f;
        float length = std::sqrt(slope * slope + 1.0f);
        float lambert = Clamp01((slope * lightX + lightY) / length);
        float top = *std::min_element(&ridge[x * 4], &ridge[x * 4 + 4]);
        for (int y = std::max(0, static_cast<int>(top)); y < image.height; ++y) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    if (y + (sy + 0.5f) / 4.0f >= ridge[x * 4 + sx]) ++hits;
                }
            }
            if (hits == 0) continue;
            float below = y + 0.5f - ridge[x * 4 + 2];
            float fall = SmoothStep(0.0f, depth[layer], below);
            float light = lambert * (1.0f - 0.75f * fall) + 0.15f;
            float drift = Fbm(x * 0.02f, y * 0.06f, 70 + layer, 4);
            light *= 0.88f + 0.24f * drift;
            Colour colour = Mix(shadow[layer], lit[layer], Clamp01(light));
            float rim = std::exp(-std::max(0.0f, below) / 2.5f) * 0.10f * lambert;
            colour = colour + Colour{rim, rim, rim};
            Blend(image, x, y, colour, hits / 16.0f);
        }
    }
}

// A band of faint mist along a layer's foot, so the layers part in depth.
void PaintMist(Image& image, int layer) {
    for (int x = 0; x < image.width; ++x) {
        float ridge = RidgeHeight(layer + 1, x + 0.5f);
        for (int y = static_cast<int>(ridge) - 40; y < static_cast<int>(ridge) + 4; ++y) {
            float t = 1.0f - std::fabs(y - (ridge - 12.0f)) / 30.0f;
            if (t > 0.0f)
                Add(image, x, y,
                    Colour{0.05f, 0.07f, 0.11f} * (t * (0.6f + 0.4f * Fbm(x * 0.01f, y * 0.05f, 90, 3))));
        }
    }
}

// A fir: a trunk and stacked skirt-shaped tiers that narrow upwards, with
// snow lying along each tier's lower edge (thicker on the moon's side).
void PaintFir(Image& image, float baseX, float baseY, float height, Colour needles, Colour snow,
              float snowAmount, Random& random) {
    int tiers = 4 + static_cast<int>(NextRandom(random) % 3);
    float halfWidth = height * Uniform(random, 0.20f, 0.26f);
    float trunkHeight = height * 0.10f;
    float crownBottom = baseY - trunkHeight;
    float crownHeight = height - trunkHeight;
    float jag = Uniform(random, 0.0f, 6.28f);
    struct Tier {
        float top, bottom, halfWidth, lift;
    };
    std::vector<Tier> shape;
    for (int i = 0; i < tiers; ++i) {
        float t0 = static_cast<float>(i) / tiers;
        float t1 = static_cast<float>(i + 1) / tiers;
        float bottom = crownBottom - crownHeight * t0 * 0.92f;
        float top = crownBottom - crownHeight * std::min(1.0f, t1 * 0.92f + 0.22f);
        if (i == tiers - 1) top = crownBottom - crownHeight;
        shape.push_back({top, bottom, halfWidth * (1.0f - 0.78f * t0), (bottom - top) * 0.18f});
    }
    auto tierAt = [&](float x, float y, const Tier& tier, float* edge) {
        if (y < tier.top || y > tier.bottom) return false;
        float dx = x - baseX;
        float u = dx / tier.halfWidth;
        float ragged = 1.0f + 0.07f * std::sin(y * 0.9f + jag) + 0.05f * std::sin(y * 2.3f + 2.0f * jag);
        float reach = tier.halfWidth * (y - tier.top) / (tier.bottom - tier.top) * ragged;
        if (std::fabs(dx) > reach) return false;
        float lowEdge = tier.bottom - tier.lift * (1.0f - u * u);
        if (y > lowEdge) return false;
        if (edge) *edge = lowEdge - y;
        return true;
    };
    float trunkHalf = std::max(0.8f, height * 0.035f);
    auto inside = [&](float x, float y) {
        if (std::fabs(x - baseX) <= trunkHalf && y <= baseY && y >= crownBottom - trunkHeight) return true;
        for (const Tier& tier : shape) {
            if (tierAt(x, y, tier, nullptr)) return true;
        }
        return false;
    };
    uint32_t grainSeed = NextRandom(random);
    auto colourAt = [&](float x, float y) {
        // The topmost tier that covers the point shows; its lower edge may carry snow.
        for (size_t i = shape.size(); i-- > 0;) {
            float edge = 0.0f;
            if (tierAt(x, y, shape[i], &edge)) {
                float side = (x - baseX) / shape[i].halfWidth;
                float thickness = height * 0.035f * snowAmount * (0.75f + 0.6f * side) *
                                  (0.4f + 0.9f * ValueNoise(x * 0.35f, y * 0.2f, grainSeed));
                float coverage = Clamp01(thickness - edge + 0.5f);
                float glint = 0.85f + 0.15f * Clamp01(side);
                return Mix(needles, snow * glint, coverage);
            }
        }
        return needles * 0.8f;
    };
    PaintShape(image, baseX - halfWidth - 3, baseY - height - 2, baseX + halfWidth + 3, baseY + 1, inside,
               colourAt);
}

struct FirPlacement {
    float x, y, height;
};

// Firs grow in groves along each ridge, sorted so the nearer ones (lower on
// the slope) cover the farther ones.
void PaintForest(Image& image, int layer, Random& random) {
    const float spacing[] = {7.0f, 11.0f, 20.0f};
    const float minHeight[] = {16.0f, 30.0f, 60.0f};
    const float maxHeight[] = {30.0f, 58.0f, 125.0f};
    const float spread[] = {14.0f, 24.0f, 40.0f};
    const Colour needles[] = {{0.10f, 0.15f, 0.25f}, {0.05f, 0.09f, 0.15f}, {0.025f, 0.045f, 0.075f}};
    const Colour snow[] = {{0.36f, 0.44f, 0.60f}, {0.58f, 0.66f, 0.82f}, {0.80f, 0.86f, 0.96f}};
    const float snowAmount[] = {0.0f, 0.8f, 1.0f};
    std::vector<FirPlacement> firs;
    for (float x = -20.0f; x < image.width + 20.0f; x += spacing[layer] * Uniform(random, 0.6f, 1.4f)) {
        float grove = Fbm(x * 0.006f, 4.0f + layer, 120 + layer, 3);
        // Leave clearings where the houses stand and across the middle foreground.
        // The forest keeps to the left of the snow field, with clearings
        // where the cabins stand.
        const float forestEnd[] = {650.0f, 560.0f, 440.0f};
        bool clearing = x > forestEnd[layer] || (layer == 0 && x > 270.0f && x < 345.0f) ||
                        (layer == 2 && x > 70.0f && x < 235.0f);
        if (grove < 0.47f || clearing) continue;
        float ridge = layer == 2 ? FieldHeight(x) : RidgeHeight(layer, x);
        float y = ridge + Uniform(random, 3.0f, spread[layer]);
        float height = Uniform(random, minHeight[layer], maxHeight[layer]) * (0.7f + 0.6f * (grove - 0.4f));
        firs.push_back({x, y, height});
    }
    std::sort(firs.begin(), firs.end(),
              [](const FirPlacement& a, const FirPlacement& b) { return a.y < b.y; });
    for (const FirPlacement& fir : firs)
        PaintFir(image, fir.x, fir.y, fir.height, needles[layer], snow[layer], snowAmount[layer], random);
}

void PaintRectangle(Image& image, float x0, float y0, float x1, float y1, Colour colour) {
    PaintShape(
        image, x0, y0, x1, y1, [=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; },
        [=](float, float) { return colour; });
}

// A soft mound of snow banked against a house's foot; it fades out
// downwards and sideways into the hill it lies on.
void PaintDrift(Image& image, float centreX, float baseY, float width, int layer) {
    const Colour lit[] = {{0.42f, 0.50f, 0.68f}, {0.62f, 0.70f, 0.86f}, {0.84f, 0.89f, 0.98f}};
    const Colour shade[] = {{0.30f, 0.37f, 0.54f}, {0.45f, 0.53f, 0.70f}, {0.62f, 0.69f, 0.84f}};
    float halfW = width * 0.72f;
    float rise = width * 0.09f;
    float depth = rise * 3.0f;
    for (int y = static_cast<int>(baseY - rise - 2); y < static_cast<int>(baseY + depth); ++y) {
        for (int x = static_cast<int>(centreX - halfW); x <= static_cast<int>(centreX + halfW); ++x) {
            float u = (x + 0.5f - centreX) / halfW;
            if (std::fabs(u) >= 1.0f) continue;
            float top =
                baseY - rise * (1.0f - u * u) + 1.2f * std::sin(x * 0.21f) + 0.8f * std::sin(x * 0.53f);
            float below = y + 0.5f - top;
            float alpha = Clamp01(below + 0.5f) * (1.0f - SmoothStep(0.15f, 1.0f, below / depth)) *
                          (1.0f - SmoothStep(0.6f, 1.0f, std::fabs(u)));
            float light = Clamp01(0.55f + 0.35f * u - 0.25f * below / depth);
            Blend(image, x, y, Mix(shade[layer], lit[layer], light), alpha);
        }
    }
}

// A log cabin seen from the front: snowy gable roof, chimney with a wisp of
// smoke, and warm lit windows that light the snow in front of them.
void PaintHouse(Image& image, float centreX, float baseY, float width, int windows, int layer) {
    float height = width * 0.52f;
    float x0 = centreX - width / 2;
    float x1 = centreX + width / 2;
    float wallTop = baseY - height;
    float roofPeak = wallTop - width * 0.42f;
    float overhang = width * 0.10f;
    // Walls: dark timber, a little lighter on the moon's side.
    PaintShape(
        image, x0, wallTop, x1, baseY,
        [=](float x, float y) { return x >= x0 && x <= x1 && y >= wallTop && y <= baseY; },
        [=](float x, float y) {
            float logs = 0.85f + 0.15f * std::sin(y * 6.2832f / std::max(3.0f, width * 0.06f));
            float side = 0.8f + 0.3f * (x - x0) / width;
            return Colour{0.22f, 0.15f, 0.13f} * (logs * side);
        });
    // Chimney behind the roof's right slope.
    float chimneyX = centreX + width * 0.24f;
    float chimneyW = width * 0.09f;
    PaintRectangle(image, chimneyX - chimneyW / 2, roofPeak + width * 0.02f, chimneyX + chimneyW / 2, wallTop,
                   Colour{0.20f, 0.12f, 0.11f});
    PaintRectangle(image, chimneyX - chimneyW / 2 - 1.5f, roofPeak - 1.5f + width * 0.02f,
                   chimneyX + chimneyW / 2 + 1.5f, roofPeak + 2.0f + width * 0.02f,
                   Colour{0.85f, 0.89f, 0.97f});
    // Roof: snow, in the moon's light on the right slope and in shade on the left.
    auto roofInside = [=](float x, float y) {
        float halfSpan = (x1 - x0) / 2 + overhang;
        float reach = halfSpan * (y - roofPeak) / (wallTop + 3.0f - roofPeak);
        return y >= roofPeak && y <= wallTop + 3.0f && std::fabs(x - centreX) <= reach;
    };
    PaintShape(image, x0 - overhang - 1, roofPeak - 1, x1 + overhang + 1, wallTop + 4, roofInside,
               [=](float x, float y) {
                   bool litSide = x > centreX;
                   Colour snow = litSide ? Colour{0.86f, 0.90f, 0.98f} : Colour{0.55f, 0.62f, 0.80f};
                   float eave = SmoothStep(wallTop - 3.0f, wallTop + 3.0f, y);
                   return Mix(snow, Colour{0.30f, 0.33f, 0.45f}, eave * 0.6f);
               });
    // Windows with cross bars, and their warm light on the snow and in the air.
    const Colour lamp{1.0f, 0.80f, 0.38f};
    float windowW = width * 0.17f;
    float windowH = height * 0.42f;
    float windowY = wallTop + height * 0.25f;
    for (int i = 0; i < windows; ++i) {
        float cx = windows == 1 ? centreX : x0 + width * (0.27f + 0.46f * i);
        float wx0 = cx - windowW / 2;
        float wy0 = windowY;
        PaintShape(
            image, wx0, wy0, wx0 + windowW, wy0 + windowH,
            [=](float x, float y) {
                return x >= wx0 && x <= wx0 + windowW && y >= wy0 && y <= wy0 + windowH;
            },
            [=](float x, float y) {
                bool bar = std::fabs(x - cx) < std::max(0.6f, windowW * 0.06f) ||
                           std::fabs(y - (wy0 + windowH / 2)) < std::max(0.6f, windowH * 0.05f);
                float centre = 1.0f - 0.3f * std::fabs(x - cx) / windowW;
                return bar ? Colour{0.25f, 0.14f, 0.08f} : lamp * centre;
            });
        AddGlow(image, cx, wy0 + windowH / 2, windowW * 1.2f, lamp * 0.10f);
    }
    // A door on wide houses.
    if (windows >= 2) {
        float doorW = width * 0.13f;
        PaintRectangle(image, centreX - doorW / 2, baseY - height * 0.62f, centreX + doorW / 2, baseY,
                       Colour{0.12f, 0.08f, 0.07f});
    }
    // Snow banked against the walls, then the windows' light lying on it.
    PaintDrift(image, centreX, baseY + width * 0.03f, width, layer);
    for (int i = 0; i < windows; ++i) {
        float cx = windows == 1 ? centreX : x0 + width * (0.27f + 0.46f * i);
        for (int y = static_cast<int>(baseY - width * 0.05f); y < static_cast<int>(baseY + width * 0.35f);
             ++y) {
            for (int x = static_cast<int>(cx - windowW * 2); x < static_cast<int>(cx + windowW * 2); ++x) {
                float u = (x + 0.5f - cx) / (windowW * 1.4f);
                float v = (y + 0.5f - baseY) / (width * 0.25f);
                Add(image, x, y, Colour{0.26f, 0.17f, 0.05f} * std::exp(-(u * u + v * v) * 2.0f));
            }
        }
    }
    // Smoke drifting up and to the left.
    for (int i = 0; i < 28; ++i) {
        float t = i / 28.0f;
        float sx = chimneyX - t * width * 0.9f + std::sin(t * 7.0f) * width * 0.05f;
        float sy = roofPeak - t * width * 1.1f;
        AddGlow(image, sx, sy, width * (0.03f + 0.09f * t), Colour{0.035f, 0.04f, 0.05f} * (1.0f - t));
    }
}

void PaintFallingSnow(Image& image, Random& random) {
    for (int i = 0; i < 320; ++i) {
        float x = Uniform(random, 0.0f, static_cast<float>(image.width));
        float y = Uniform(random, 0.0f, static_cast<float>(image.height));
        float u = Uniform(random, 0.0f, 1.0f);
        float radius = 0.6f + 1.8f * u * u * u;
        float alpha = Uniform(random, 0.35f, 0.85f);
        BlendDisc(image, x, y, radius, Colour{0.90f, 0.94f, 1.0f}, alpha);
    }
}

// The aurora arch the year reflects: a bright, pale green band along an arc
// of the picture (an ellipse on the 4:3 panel), with fine rays reaching up
// from it and a violet fringe. Its brightest part is the band the
// reflection reads; it fades out towards its feet.
void PaintAuroraArch(Image& image) {
    const Colour core{0.97f, 1.0f, 0.97f};
    const Colour green{0.25f, 0.95f, 0.55f};
    const Colour violet{0.45f, 0.25f, 0.80f};
    for (int y = 0; y < image.height; ++y) {
        float t = 1.0f - (y + 0.5f) / image.height;
        for (int x = 0; x < image.width; ++x) {
            float s = (x + 0.5f) / image.width;
            float ds = s - 0.5f, dt = t - 0.5f;
            float r = std::sqrt(ds * ds + dt * dt);
            float angle = std::atan2(dt, ds) * 57.29578f;  // 90 at the top
            if (angle < 10.0f || angle > 170.0f) continue;
            float feet = SmoothStep(14.0f, 32.0f, angle) * (1.0f - SmoothStep(148.0f, 166.0f, angle));
            float d = (r - archRadius) / archHalfWidth;  // -1..1 across the band
            // Streaks along the band and a fainter seam through its middle:
            // the reflection slides over them as the year swings, which is
            // what makes the numerals read as polished metal.
            float rays = 0.70f + 0.30f * SmoothStep(0.25f, 0.75f, Fbm(angle * 2.6f, 0.5f, 301, 3));
            float seam = (r - 0.4865f) / 0.0024f;
            rays *= 1.0f - 0.4f * std::exp(-seam * seam);
            float band = 1.0f - SmoothStep(0.9f, 1.3f, std::fabs(d));
            // Above the band (outwards) the rays rise and turn violet.
            float above = r > archRadius ? std::exp(-(r - archRadius - archHalfWidth) / 0.05f) : 0.0f;
            float below = r < archRadius ? std::exp(-(archRadius - archHalfWidth - r) / 0.025f) : 0.0f;
            float fringe = std::min(1.0f, std::max(above, below)) * (1.0f - band);
            float raysUp = std::pow(Fbm(angle * 4.0f, 1.5f, 307, 4), 1.5f) * 1.6f;
            Colour light =
                Mix(green, violet, Clamp01((r - archRadius) / 0.08f)) * (fringe * (0.22f + 0.35f * raysUp));
            Colour& pixel = At(image, x, y);
            // Light the band up fully rather than adding to the sky, so the
            // reflected colour is the same wherever the arch crosses.
            pixel = Mix(pixel, core * rays, band * feet) + light * (feet * (1.0f - band));
        }
    }
}

// The snow field under the verse: near-white moonlit snow with only a faint,
// wide undulation and a few glints, brighter towards the moon on the right,
// in cool shade at the far left where the forest stands.
void PaintSnowField(Image& image, Random& random) {
    const Colour lit{0.92f, 0.95f, 1.0f};
    const Colour shade{0.62f, 0.69f, 0.86f};
    for (int x = 0; x < image.width; ++x) {
        float top = FieldHeight(x + 0.5f);
        for (int y = std::max(0, static_cast<int>(top) - 1); y < image.height; ++y) {
            float coverage = Clamp01(y + 1.0f - top);
            if (coverage <= 0.0f) continue;
            float light = SmoothStep(60.0f, 560.0f, static_cast<float>(x));
            float swell = Fbm(x * 0.004f, y * 0.012f, 401, 3) - 0.5f;
            float ripple = Fbm(x * 0.03f, y * 0.09f, 409, 2) - 0.5f;
            Colour colour = Mix(shade, lit, Clamp01(light + 0.05f * swell));
            colour = colour * (1.0f + 0.04f * swell + 0.012f * ripple);
            float rim = std::exp(-(y + 0.5f - top) / 3.0f) * 0.06f;
            colour = colour + Colour{rim, rim, rim};
            Blend(image, x, y, colour, coverage);
        }
    }
    // Glints of frost catching the moon.
    for (int i = 0; i < 900; ++i) {
        float x = Uniform(random, 0.0f, static_cast<float>(image.width));
        float y = Uniform(random, 380.0f, static_cast<float>(image.height));
        if (y < FieldHeight(x) + 4.0f) continue;
        AddGlow(image, x, y, 0.6f, Colour{0.25f, 0.25f, 0.28f} * Uniform(random, 0.3f, 1.0f));
    }
}

Image PaintLandscape() {
    Image image = MakeImage(sceneWidth, sceneHeight);
    Random random = SeedRandom(20231231);
    PaintSky(image);
    PaintAurora(image);
    PaintStars(image, random);
    PaintCentreStars(image);
    PaintAuroraArch(image);
    PaintMoon(image);

    // Hills, forest and cabins on the left; the snow field takes the right.
    PaintHill(image, 0);
    PaintForest(image, 0, random);
    // A far-off cottage: just a lit window among the far trees.
    AddGlow(image, 212.0f, RidgeHeight(0, 212.0f) + 9.0f, 2.2f, Colour{0.9f, 0.6f, 0.25f});
    // A small cabin on the far hill, above the snow field's sinking edge.
    float smallHouseX = 306.0f;
    float smallHouseBase =
        std::max(RidgeHeight(0, smallHouseX - 24), RidgeHeight(0, smallHouseX + 24)) + 10.0f;
    PaintHouse(image, smallHouseX, smallHouseBase, 40.0f, 1, 1);
    PaintMist(image, 0);

    PaintHill(image, 1);
    PaintForest(image, 1, random);

    PaintSnowField(image, random);
    PaintForest(image, 2, random);
    float houseX = 150.0f;
    float houseBase = std::max(FieldHeight(houseX - 55), FieldHeight(houseX + 55)) + 22.0f;
    PaintHouse(image, houseX, houseBase, 112.0f, 2, 2);

    PaintFallingSnow(image, random);
    return image;
}

// ---------------------------------------------------------------------------
// The snow flake.
//
// Every flake is a 2 x 2 square at a depth of 1 to 63 units, so the picture
// spans from about 11 to 700 pixels on screen. A small bright core carries
// the flake at every size: far away it is a speck of one or two pixels, close
// up a soft, out-of-focus blob with a faint six-armed glow, never a sharp
// crystal the size of the screen.

const int flakeSize = 128;

Image PaintSnowFlake() {
    Image image = MakeImage(flakeSize, flakeSize);
    const float centre = flakeSize / 2.0f;
    const Colour coreColour{0.96f, 0.98f, 1.0f};
    const Colour haloColour{0.70f, 0.82f, 1.0f};
    for (int y = 0; y < flakeSize; ++y) {
        for (int x = 0; x < flakeSize; ++x) {
            float px = x + 0.5f - centre;
            float py = y + 0.5f - centre;
            float r = std::sqrt(px * px + py * py);
            float angle = std::atan2(py, px) + 0.26f;  // the arms a little off the axes
            // Distance from the nearest of six arms through the centre.
            float sector = std::fmod(std::fabs(angle), 3.14159265f / 3.0f) - 3.14159265f / 6.0f;
            float armDistance = r * std::fabs(std::sin(3.14159265f / 6.0f - std::fabs(sector)));
            float arms = std::exp(-armDistance * armDistance / (2.0f * 2.0f * 2.0f)) * std::exp(-r / 7.5f);
            float core = std::exp(-r * r / (2.0f * 4.2f * 4.2f));
            float halo = std::exp(-r * r / (2.0f * 8.5f * 8.5f)) * (1.0f + 0.3f * std::cos(6.0f * angle));
            float glow = std::exp(-r / 14.0f);
            Colour colour = coreColour * core + haloColour * (0.28f * halo + 0.16f * arms + 0.05f * glow);
            // Nothing below a level that rounds to zero, so the far fall-off
            // ends cleanly instead of in JPEG noise.
            colour = Colour{std::max(0.0f, colour.r - 0.006f), std::max(0.0f, colour.g - 0.006f),
                            std::max(0.0f, colour.b - 0.006f)};
            // The outer eight pixels, a whole ring of JPEG blocks, stay exactly
            // black: blocks do not bleed into each other at 4:4:4, so no
            // ringing can reach the edge, and the flake is added onto the scene.
            float edge = 1.0f - SmoothStep(54.5f, 56.0f, std::max(std::fabs(px), std::fabs(py)));
            At(image, x, y) = colour * edge;
        }
    }
    return image;
}

// ---------------------------------------------------------------------------
// Output.

// Stretches the picture vertically to `height` rows with a Catmull-Rom
// filter: the panel shows the picture 4:3, so a square picture is painted as
// the panel shows it and stretched here.
Image StretchRows(const Image& image, int height) {
    Image out = MakeImage(image.width, height);
    float scale = static_cast<float>(image.height) / height;
    for (int y = 0; y < height; ++y) {
        float source = (y + 0.5f) * scale - 0.5f;
        int base = static_cast<int>(std::floor(source));
        float f = source - base;
        float weights[4] = {((-0.5f * f + 1.0f) * f - 0.5f) * f, (1.5f * f - 2.5f) * f * f + 1.0f,
                            ((-1.5f * f + 2.0f) * f + 0.5f) * f, (0.5f * f - 0.5f) * f * f};
        for (int x = 0; x < image.width; ++x) {
            Colour sum{0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                int row = std::min(image.height - 1, std::max(0, base - 1 + k));
                sum = sum + image.pixels[static_cast<size_t>(row) * image.width + x] * weights[k];
            }
            At(out, x, y) = sum;
        }
    }
    return out;
}

std::vector<unsigned char> ToBytes(const Image& image, bool dither) {
    std::vector<unsigned char> rgb(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // A tiny fixed dither keeps the sky's slow gradients from banding.
        float offset =
            dither ? (Hash(static_cast<int>(i % image.width), static_cast<int>(i / image.width), 999) - 0.5f)
                   : 0.0f;
        const float channels[3] = {image.pixels[i].r, image.pixels[i].g, image.pixels[i].b};
        for (int c = 0; c < 3; ++c) {
            float value = Clamp01(channels[c]) * 255.0f + 0.5f + offset;
            rgb[i * 3 + c] = static_cast<unsigned char>(std::min(255.0f, std::max(0.0f, value)));
        }
    }
    return rgb;
}

bool WriteJpeg(const std::string& path, const Image& image, bool dither, int subsampling) {
    std::vector<unsigned char> rgb = ToBytes(image, dither);
    tjhandle encoder = tjInitCompress();
    if (!encoder) return false;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    bool ok = tjCompress2(encoder, rgb.data(), image.width, image.width * 3, image.height, TJPF_RGB, &jpeg,
                          &size, subsampling, 90, TJFLAG_ACCURATEDCT) == 0;
    if (!ok) std::fprintf(stderr, "make_pictures: %s\n", tjGetErrorStr2(encoder));
    if (ok) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ok = file && std::fwrite(jpeg, 1, size, file) == size;
        if (file) ok = std::fclose(file) == 0 && ok;
        if (!ok) std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    }
    tjFree(jpeg);
    tjDestroy(encoder);
    return ok;
}

// The flake's outer border must decode to pure black, or every flake would
// add a faint square around itself.
bool FlakeBorderIsBlack(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<unsigned char> jpeg;
    unsigned char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        jpeg.insert(jpeg.end(), buffer, buffer + got);
    std::fclose(file);
    std::vector<unsigned char> rgb(flakeSize * flakeSize * 3);
    tjhandle decoder = tjInitDecompress();
    bool ok = tjDecompress2(decoder, jpeg.data(), jpeg.size(), rgb.data(), flakeSize, flakeSize * 3,
                            flakeSize, TJPF_RGB, TJFLAG_ACCURATEDCT) == 0;
    tjDestroy(decoder);
    const int border = 4;
    for (int y = 0; ok && y < flakeSize; ++y) {
        for (int x = 0; x < flakeSize; ++x) {
            bool onBorder = x < border || y < border || x >= flakeSize - border || y >= flakeSize - border;
            const unsigned char* pixel = &rgb[(y * flakeSize + x) * 3];
            if (onBorder && (pixel[0] | pixel[1] | pixel[2]) != 0) {
                std::fprintf(stderr, "make_pictures: snow.jpg border pixel %d,%d is not black\n", x, y);
                return false;
            }
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!WriteJpeg(folder + "/fon.jpg", StretchRows(PaintLandscape(), 1024), true, TJSAMP_420)) return 1;
    std::string flakePath = folder + "/snow.jpg";
    if (!WriteJpeg(flakePath, PaintSnowFlake(), false, TJSAMP_444) || !FlakeBorderIsBlack(flakePath))
        return 1;
    return 0;
}
