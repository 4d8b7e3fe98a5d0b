#include "portrait.h"

#include "formats.h"
#include "quantize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane::make_assets {

namespace {

// ---- a little painting kit: colours, noise, shapes as signed distances (negative inside), in pixels ----

struct Colour {
    float r, g, b;
};
Colour operator+(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Colour operator*(Colour a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
float smoothstep(float e0, float e1, float v) {
    const float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// How much of a sample a shape covers: a soft edge one pixel wide.
float cover(float d) {
    return smoothstep(0.6f, -0.6f, d);
}

struct P {
    float x, y;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
P operator*(P a, float k) {
    return {a.x * k, a.y * k};
}
float dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
float length(P a) {
    return std::sqrt(dot(a, a));
}

// Integer hashing, so the noise is the same on every machine.
float hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 static_cast<uint32_t>(seed) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}
float noise(float x, float y, int seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed), c = hash(ix, iy + 1, seed),
                d = hash(ix + 1, iy + 1, seed);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}
float fbm(float x, float y, int seed) {
    float sum = 0, amp = 0.5f;
    for (int o = 0; o < 4; ++o) {
        sum += amp * noise(x, y, seed + o);
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / 0.9375f;
}

float ellipse(P p, P c, float rx, float ry) {
    const P q = {(p.x - c.x) / rx, (p.y - c.y) / ry};
    return (length(q) - 1) * std::min(rx, ry);
}
float circle(P p, P c, float r) {
    return length(p - c) - r;
}
float segment(P p, P a, P b) {
    const P pa = p - a, ba = b - a;
    const float h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h);
}
// Distance to a quadratic curve from a through b to c, and where along it (0..1) the nearest point lies.
struct CurveHit {
    float d, t;
};
CurveHit curve(P p, P a, P b, P c) {
    constexpr int steps = 24;
    CurveHit best{1e9f, 0};
    P prev = a;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps, u = 1 - t;
        const P cur = a * (u * u) + b * (2 * u * t) + c * (t * t);
        const P pa = p - prev, ba = cur - prev;
        const float h = clamp01(dot(pa, ba) / dot(ba, ba));
        const float d = length(pa - ba * h);
        if (d < best.d) best = {d, (static_cast<float>(i - 1) + h) / steps};
        prev = cur;
    }
    return best;
}
// A brush stroke along the curve, widest in the middle and thinning to both ends.
float stroke(P p, P a, P b, P c, float halfWidth) {
    const CurveHit h = curve(p, a, b, c);
    return h.d - halfWidth * (0.25f + 0.75f * std::sqrt(std::max(0.f, std::sin(3.14159265f * h.t))));
}
float roundedBox(P p, P c, float halfW, float halfH, float r) {
    const float qx = std::abs(p.x - c.x) - halfW + r, qy = std::abs(p.y - c.y) - halfH + r;
    return length(P{std::max(qx, 0.f), std::max(qy, 0.f)}) + std::min(std::max(qx, qy), 0.f) - r;
}
float triangle(P p, P a, P b, P c) {
    // Walk the corners so that every edge's normal points out; then inside is where all are negative.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0) std::swap(b, c);
    auto edge = [&](P e0, P e1) {
        const P e = e1 - e0, n = {e.y, -e.x};
        return dot(p - e0, n) / length(n);
    };
    return std::max({edge(a, b), edge(b, c), edge(c, a)});
}

// ---- the sitter: a man in his thirties, round glasses, navy jacket and a wine-red tie ----

constexpr float centreX = 83;
const P headCentre{centreX, 108};
constexpr float headRx = 38.5f, headRy = 50;
const P light{-0.55f, -0.5f}; // from the upper left; z follows

// The head is an egg: the jaw narrows below the middle.
float headRxAt(float y) {
    const float v = std::clamp((y - headCentre.y) / headRy, 0.f, 1.2f);
    return headRx * (1 - 0.21f * v * v);
}
float head(P p) {
    return ellipse(p, headCentre, headRxAt(p.y), headRy);
}

// Lambert light on the head as if it were an ellipsoid.
float headLight(P p) {
    const float nx = std::clamp((p.x - headCentre.x) / headRxAt(p.y), -1.f, 1.f);
    const float ny = std::clamp((p.y - headCentre.y) / headRy, -1.f, 1.f);
    const float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
    const float lz = 0.67f;
    return clamp01((nx * light.x + ny * light.y + nz * lz) /
                   std::sqrt(light.x * light.x + light.y * light.y + lz * lz));
}

const Colour skinLit{0.96f, 0.78f, 0.64f};
const Colour skinShade{0.62f, 0.38f, 0.33f};
const Colour hairDark{0.16f, 0.10f, 0.07f};
const Colour hairLight{0.48f, 0.33f, 0.20f};

Colour skin(float lit, P p) {
    Colour c = mix(skinShade, skinLit, smoothstep(0.f, 1.f, lit));
    const float grain = fbm(p.x * 0.35f, p.y * 0.35f, 11) - 0.5f;
    return c + Colour{0.03f, 0.02f, 0.015f} * grain;
}

Colour background(P p) {
    const float t = clamp01(p.x / portraitWidth * 0.45f + p.y / portraitHeight * 0.85f);
    Colour c = mix(Colour{0.90f, 0.72f, 0.42f}, Colour{0.13f, 0.33f, 0.40f}, smoothstep(0.1f, 0.95f, t));
    // A warm glow behind the head, as if a window stood to the left.
    const float glow = 1 - smoothstep(0.f, 95.f, length(p - P{68, 92}));
    c = c + Colour{0.10f, 0.07f, 0.02f} * glow;
    // Diagonal brush marks.
    const float u = (p.x + p.y) * 0.09f, v = (p.x - p.y) * 0.35f;
    c = c + Colour{1, 1, 1} * ((fbm(u, v, 3) - 0.5f) * 0.09f);
    const float edge = length(P{(p.x - centreX) / portraitWidth, (p.y - 120) / portraitHeight});
    return c * (1 - 0.35f * smoothstep(0.35f, 0.75f, edge));
}

Colour paint(P p) {
    Colour c = background(p);
    auto lay = [&](float d, Colour colour) { c = mix(c, colour, cover(d)); };
    // The light from the left throws a soft shadow of the head and shoulders on the wall behind.
    const float shadow = std::min(ellipse(p, headCentre + P{9, 4}, headRx + 6, headRy + 8),
                                  roundedBox(p, {centreX + 9, 286}, 88, 98, 52));
    c = c * (1 - 0.22f * (1 - smoothstep(-4.f, 10.f, shadow)));

    // Neck, in the shadow of the chin.
    // It widens into the shoulders at its foot.
    const float neckHalf = 17.5f + 14 * smoothstep(173, 195, p.y);
    const float neck = std::max(std::abs(p.x - centreX) - neckHalf, std::max(140 - p.y, p.y - 195));
    if (neck < 1) {
        const float lit = 0.5f - 0.3f * smoothstep(60, 108, p.x) - 0.35f * smoothstep(176, 158, p.y);
        Colour col = skin(lit, p);
        // The two long muscles running from behind the ears down to the collar bones.
        for (int s = -1; s <= 1; s += 2) {
            const float sf = static_cast<float>(s);
            const float d = segment(p, {centreX + sf * 14, 158}, {centreX + sf * 5, 196});
            col = col * (1 - (s < 0 ? 0.05f : 0.09f) * (1 - smoothstep(0.f, 3.5f, d)));
        }
        // The jaw's shadow falls on the neck.
        col = col * (1 - 0.3f * cover(head(p - P{-2, 7})));
        lay(neck, col);
    }
    // The shoulders, the shirt and the collar sit a little higher than they are drawn, for a shorter neck.
    const P t = p + P{0, 7};
    // Jacket: square shoulders lit from the left, with soft folds, and its collar standing up behind the
    // neck.
    const float jacket =
        std::min(roundedBox(t, {centreX, 290}, 86, 98, 52), ellipse(t, {centreX, 250}, 60, 66));
    if (jacket < 1) {
        const float side = clamp01((t.x - 5) / 160);
        Colour navy = mix(Colour{0.22f, 0.29f, 0.46f}, Colour{0.07f, 0.10f, 0.20f}, side);
        navy = navy * (0.9f + 0.2f * fbm(t.x * 0.08f, t.y * 0.03f, 21));
        lay(jacket, navy);
    }
    // The lapels: a lighter band beside each edge of the opening, with a notch near the top.
    const P vl{61, 190}, vr{105, 190}, vb{centreX, 246};
    for (int s = -1; s <= 1; s += 2) {
        const float sf = static_cast<float>(s);
        const P top{centreX + sf * 22, 190}, outer{centreX + sf * 40, 206}, foot{centreX + sf * 2, 250};
        const float lapel = std::max(triangle(t, top, outer, foot), jacket);
        const Colour tone = s < 0 ? Colour{0.27f, 0.35f, 0.54f} : Colour{0.10f, 0.14f, 0.27f};
        lay(lapel, tone * (0.95f + 0.1f * fbm(t.x * 0.1f, t.y * 0.05f, 23)));
        c = mix(c, Colour{0.04f, 0.05f, 0.11f}, 0.8f * cover(std::abs(segment(t, outer, foot)) - 0.5f));
        c = mix(c, Colour{0.04f, 0.05f, 0.11f}, 0.8f * cover(std::abs(segment(t, top, outer)) - 0.5f));
    }
    // Shirt in the opening of the jacket, and the tie.
    const float shirt = triangle(t, vl, vr, vb);
    lay(shirt, mix(Colour{0.95f, 0.93f, 0.88f}, Colour{0.68f, 0.68f, 0.72f}, clamp01((t.x - 62) / 44)));
    const float tieHalf = 3.2f + (t.y - 200) * 0.07f;
    const float tie = std::max(std::abs(t.x - centreX) - tieHalf, 200 - t.y);
    lay(std::max(tie, shirt),
        mix(Colour{0.62f, 0.14f, 0.18f}, Colour{0.36f, 0.06f, 0.10f}, clamp01((t.x - 79) / 9)));
    lay(ellipse(t, {centreX, 201}, 5, 4), Colour{0.55f, 0.11f, 0.15f}); // the knot
    lay(std::abs(segment(t, vl, vb)) - 0.7f, Colour{0.05f, 0.07f, 0.14f});
    lay(std::abs(segment(t, vr, vb)) - 0.7f, Colour{0.04f, 0.05f, 0.11f});

    // Collar points over the neck's foot.
    const Colour collar{0.97f, 0.96f, 0.92f};
    lay(triangle(t, {62, 184}, {centreX, 200}, {68, 211}), collar);
    lay(triangle(t, {104, 184}, {centreX, 200}, {98, 211}), mix(collar, Colour{0.7f, 0.7f, 0.74f}, 0.5f));

    // Ears, half behind the head.
    for (int s = -1; s <= 1; s += 2) {
        const P ear{centreX + static_cast<float>(s) * 38.5f, 114};
        const float e = ellipse(p, ear, 6.5f, 12);
        if (e < 1) {
            const float lit = s < 0 ? 0.7f : 0.3f;
            Colour col =
                skin(lit - 0.25f * (1 - smoothstep(0.f, 4.f, -ellipse(p, ear + P{-1.f * s, 0}, 3, 8))), p);
            // The rim's fold, a curve inside the ear.
            const float fold = curve(p, ear + P{1.5f * s, -8}, ear + P{4.5f * s, 0}, ear + P{1.f * s, 7}).d;
            col = col * (1 - 0.18f * cover(fold - 0.8f));
            lay(e, col);
        }
    }

    // Face.
    const float face = head(p);
    if (face < 1) {
        Colour col = skin(headLight(p), p);
        // Colour in the cheeks, a shadow beside and under the nose, laugh lines, the dip under the lip.
        for (P cheek : {P{64, 128}, P{102, 128}})
            col =
                mix(col, Colour{0.92f, 0.60f, 0.52f}, 0.10f * (1 - smoothstep(0.f, 14.f, length(p - cheek))));
        auto shade = [&](float d, float amount, float soft) {
            col = col * (1 - amount * (1 - smoothstep(0.f, soft, d)));
        };
        shade(ellipse(p, {88, 119}, 2.8f, 13), 0.16f, 3.5f);
        shade(ellipse(p, {87.5f, 130}, 3, 3), 0.12f, 2.5f);
        shade(ellipse(p, {centreX, 135}, 6, 1.6f), 0.12f, 1.5f);
        shade(stroke(p, {73, 132}, {69.5f, 137}, {70.5f, 144}, 1), 0.06f, 2.5f);
        shade(stroke(p, {93, 132}, {96.5f, 137}, {95.5f, 144}, 1), 0.09f, 2.5f);
        // The jaw turns away from the light on his left.
        shade(-ellipse(p, headCentre + P{-6, -8}, headRx - 2, headRy - 4), 0.12f, 5);
        col = col + Colour{0.05f, 0.04f, 0.03f} * (1 - smoothstep(0.f, 5.f, ellipse(p, {80, 155}, 6, 3)));
        shade(ellipse(p, {centreX, 156}, 6.5f, 2), 0.14f, 2.5f);
        shade(ellipse(p, {centreX, 140.5f}, 1.5f, 2.4f), 0.05f, 1.5f);
        // Eye sockets sit a little deeper.
        for (float ex : {67.f, 99.f})
            shade(ellipse(p, {ex, 103}, 10, 6), 0.10f, 5);
        // The light along the bridge of the nose, on its lit side.
        col = col +
              Colour{0.05f, 0.04f, 0.03f} * cover(stroke(p, {80.5f, 108}, {79.5f, 118}, {80.5f, 127}, 1.1f));
        // The light on the nose tip and the forehead.
        col =
            col + Colour{0.06f, 0.05f, 0.04f} * (1 - smoothstep(0.f, 4.f, ellipse(p, {81.5f, 128.5f}, 4, 3)));
        col = col + Colour{0.05f, 0.04f, 0.03f} * (1 - smoothstep(0.f, 12.f, length(p - P{72, 76})));
        lay(face, col);
    }

    // Hair: swept from a parting on his right, over the crown, down to the ears.
    const float hairOuter =
        ellipse(p, {centreX + 1, 91}, 45, 50) + (fbm(p.x * 0.25f, p.y * 0.25f, 31) - 0.5f) * 3;
    const float hairline =
        std::min(116.f, 69 + 0.0105f * (p.x - 90) * (p.x - 90) - 3 * std::sin((p.x - 60) * 0.11f));
    // A lock falls from the parting across the forehead.
    const float lock =
        stroke(p, {56, 80}, {74, 58}, {112, 70}, 5.5f) + (fbm(p.x * 0.4f, p.y * 0.4f, 33) - 0.5f) * 2.5f;
    const float hairMask = std::max({hairOuter, std::min({p.y - hairline, -face, lock}), p.y - 117});
    if (hairMask < 1) {
        const float angle = std::atan2(p.y - 52, p.x - 66);
        const float strands = fbm(angle * 22, length(p - P{66, 52}) * 0.12f, 41);
        const float lit = clamp01(1 - length(p - P{66, 62}) / 42);
        Colour col = mix(hairDark, hairLight, clamp01(lit * 0.8f + (strands - 0.5f) * 0.9f));
        lay(hairMask, col);
    }

    // Brows.
    const Colour brow{0.19f, 0.12f, 0.08f};
    lay(stroke(p, {57, 94}, {66, 88}, {77, 91.5f}, 1.9f), brow);
    lay(stroke(p, {89, 91.5f}, {100, 88}, {109, 94}, 1.9f), brow);

    // Eyes: an almond of two circle arcs, a blue iris with a teal ring, the light in the pupil.
    for (float ex : {67.f, 99.f}) {
        const P e{ex, 106};
        constexpr float big = 9.79f, off = 6.29f; // circles whose lens is 15 x 7
        const float white = std::max(circle(p, e + P{0, off}, big), circle(p, e - P{0, off}, big));
        if (white < 1.5f) {
            Colour col = mix(Colour{0.95f, 0.93f, 0.90f}, Colour{0.70f, 0.62f, 0.60f},
                             smoothstep(3.f, 7.5f, std::abs(p.x - ex)));
            const P irisCentre = e + P{0.4f, 0.2f};
            const float r = length(p - irisCentre);
            Colour iris =
                mix(Colour{0.16f, 0.40f, 0.80f}, Colour{0.05f, 0.55f, 0.55f}, smoothstep(1.2f, 3.4f, r));
            iris = mix(iris, Colour{0.05f, 0.12f, 0.22f}, smoothstep(3.1f, 3.9f, r));
            col = mix(col, iris, cover((r - 3.9f) * 2));
            col = mix(col, Colour{0.03f, 0.03f, 0.05f}, cover((r - 1.5f) * 2));
            col = mix(col, Colour{1, 1, 1}, cover((length(p - irisCentre - P{-1.2f, -1.3f}) - 0.8f) * 2));
            // The upper lid's shadow on the eyeball.
            col = col * (1 - 0.35f * smoothstep(-1.f, -3.5f, p.y - e.y));
            lay(white, col);
            // Lid lines: dark above, thickening toward the outer corner; a faint line below.
            const float outer = ex < centreX ? clamp01((e.x - p.x) / 7.5f) : clamp01((p.x - e.x) / 7.5f);
            if (p.y < e.y + 1)
                lay(std::abs(circle(p, e + P{0, off}, big)) - (0.55f + 0.6f * outer),
                    Colour{0.12f, 0.07f, 0.06f});
            else
                c = mix(c, Colour{0.55f, 0.36f, 0.32f},
                        0.5f * cover(std::abs(circle(p, e - P{0, off}, big)) - 0.4f));
            // The crease of the lid.
            c = mix(c, Colour{0.55f, 0.34f, 0.29f},
                    0.4f * cover(std::abs(circle(p, e + P{0, off + 2.6f}, big + 0.8f)) - 0.45f));
        }
    }

    // Nose: the nostrils and the wings beside them.
    const Colour nostril{0.36f, 0.18f, 0.16f};
    lay(ellipse(p, {78.5f, 133}, 2.2f, 1.2f), nostril);
    lay(ellipse(p, {87.5f, 133}, 2.2f, 1.2f), nostril);
    c = mix(c, Colour{0.6f, 0.36f, 0.32f}, 0.6f * cover(stroke(p, {76, 128}, {73.5f, 131}, {77, 134}, 0.6f)));
    c = mix(c, Colour{0.55f, 0.32f, 0.28f},
            0.7f * cover(stroke(p, {90, 128}, {92.5f, 131}, {89, 134}, 0.6f)));

    // Mouth: a quiet smile.
    const float upper =
        std::max(curve(p, {74.5f, 146.5f}, {centreX, 142.5f}, {91.5f, 146.5f}).d - 1.6f, p.y - 147.5f);
    lay(upper, Colour{0.64f, 0.32f, 0.31f});
    const float lower = ellipse(p, {centreX, 149.8f}, 7, 2.4f);
    lay(lower, Colour{0.78f, 0.44f, 0.41f});
    c = mix(c, Colour{0.95f, 0.72f, 0.64f}, 0.5f * cover(ellipse(p, {81.5f, 149.4f}, 2.8f, 0.7f)));
    lay(stroke(p, {72.5f, 145.3f}, {centreX, 149.5f}, {93.5f, 145.3f}, 0.7f), Colour{0.36f, 0.15f, 0.14f});

    // Round glasses with a thin bronze frame, a bridge, the arms going back to the ears; light on the lenses.
    const Colour frame{0.28f, 0.20f, 0.12f};
    for (float ex : {67.f, 99.f}) {
        const P e{ex, 105.5f};
        const float lens = circle(p, e, 12.5f);
        if (lens < 0) {
            const float streak = std::abs((p.x - e.x) + (p.y - e.y) + 6) - 1.6f;
            c = mix(c, Colour{1, 1, 1}, 0.14f * cover(std::max(streak, lens)));
        }
        lay(std::abs(lens) - 0.85f, frame);
    }
    lay(stroke(p, {79.5f, 104}, {centreX, 100}, {86.5f, 104}, 1.3f), frame);
    lay(segment(p, {54.5f, 103.5f}, {44, 106}) - 0.9f, frame);
    lay(segment(p, {111.5f, 103.5f}, {122, 106}) - 0.9f, frame);
    return c;
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255));
}

} // namespace

std::vector<uint8_t> portraitBitmap() {
    constexpr int grid = 3; // samples a pixel, each way
    std::vector<Rgb> rgb;
    std::vector<uint32_t> weights; // the face counts four times in choosing the palette
    rgb.reserve(portraitWidth * portraitHeight);
    for (int y = 0; y < portraitHeight; ++y)
        for (int x = 0; x < portraitWidth; ++x) {
            Colour sum{0, 0, 0};
            for (int sy = 0; sy < grid; ++sy)
                for (int sx = 0; sx < grid; ++sx)
                    sum = sum + paint({static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / grid,
                                       static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / grid});
            sum = sum * (1.f / (grid * grid));
            rgb.push_back({toByte(sum.r), toByte(sum.g), toByte(sum.b)});
            const P centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            weights.push_back(ellipse(centre, {centreX, 112}, 44, 58) < 0 ? 4 : 1);
        }
    const Quantized q = quantize256(portraitWidth, portraitHeight, rgb, weights);
    return encodeBmp256(q.image, q.palette);
}

} // namespace orvane::make_assets
