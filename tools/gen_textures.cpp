// Writes every texture the game loads: base/textures/tex00..tex50.bmp and tex00..tex10.tga.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/datagen.h"
#include "tools/formats/output_file.h"
#include "tools/gen_textures_draw.h"
#include "tools/gen_textures_hud.h"
#include "tools/gen_textures_menu.h"
#include "tools/gen_textures_scene.h"

#ifndef VELLRUN_FONT_FILE
// Draws the numbered pictures in memory and writes them under the base directory, BMP numbers
// first, then TGA numbers. GenerateTextures opens the font once, then two switches map each number
// to a drawing function, either a helper here or one declared in the scene, menu, HUD and drawing
// headers. The write helpers turn the resulting canvas or image into bytes and a file name. BMP
// output drops the alpha channel, so sprites that need transparency belong in the TGA loop.
// Results are gathered in one flag, so a failed write does not stop the rest.
#define VELLRUN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace {

const Colour BLACK = {0, 0, 0, 1}, WHITE = {1, 1, 1, 1};
const Colour ORANGE = {1.0f, 0.5f, 0.15f, 1}, CYAN = {0.3f, 0.8f, 1.0f, 1};

// Distances are measured from pixel centres and divided by half the size, so d is 1 at the middle
// of each side and more in the corners, which stay black.
Canvas RadialGlow(int size, Colour colour, float power) {
    Canvas c(size, size, BLACK);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            // The test for d >= 1 also keeps pow from getting a negative base, which gives NaN for
            // a fractional power such as 1.5. Halfway out, that power yields 0.5^1.5, about 0.35.
            float k = d >= 1.0f ? 0.0f : std::pow(1.0f - d, power);
            float* p = c.At(x, y);
            p[0] = colour.r * k;
            p[1] = colour.g * k;
            p[2] = colour.b * k;
        }
    return c;
}

// Mask of a glow sprite: white, darker toward the middle.
Canvas GlowMask(int size) {
    Canvas c = RadialGlow(size, WHITE, 1.5f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float* p = c.At(x, y);
            // Inverts the glow into a factor: the black rim becomes 1.0, while the centre
            // approaches 0.3, so a multiplying draw keeps about a third of the background there.
            for (int k = 0; k < 3; ++k) p[k] = 1.0f - 0.7f * p[k];
        }
    return c;
}

// Reflection of a night street for the chrome and paint: dark with blurred streaks of light.
Canvas Environment() {
    Canvas c(256, 256, BLACK);
    c.VerticalGradient(0, 256, {0.02f, 0.02f, 0.06f, 1}, {0.25f, 0.12f, 0.2f, 1});
    // The fixed seed makes the streaks repeat from run to run. Adding or reordering a draw from
    // rng changes the streaks that follow.
    Rng rng(49);
    for (int i = 0; i < 18; ++i) {
        float y = rng.Range(60, 200), x = rng.Range(0, 256);
        c.Line(x - 40, y, x + 40, y + rng.Range(-6, 6), rng.Range(2, 6), {1.0f, 0.7f, 0.4f, 0.5f}, true);
    }
    return c;
}

Canvas Plain(int size, Colour a, Colour b, uint32_t seed) {
    Canvas c(size, size, a);
    Rng rng(seed);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) c.Blend(x, y, b, rng.Uniform() * 0.3f);
    return c;
}

// Gauge and spare sprites keep their shape in the alpha; the colour comes from the caller.
Canvas SoftDot(int size, Colour colour) {
    // RGB holds the full colour even where alpha is 0, so filtering at the rim cannot pull in a
    // dark fringe. Only alpha is written below, directly through At, because Blend would also
    // alter the colour.
    Canvas c(size, size, {colour.r, colour.g, colour.b, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            // Squared falloff: at d = 0.5 alpha is 0.25, stored as 64.
            c.At(x, y)[3] = d >= 1 ? 0.0f : (1 - d) * (1 - d);
        }
    return c;
}

bool WriteBmp(const std::string& base, int number, const Canvas& picture) {
    char name[64];
    // Two digits with a leading zero, so 7 gives /textures/tex07.bmp; the slash is part of the
    // name, so base needs none at its end.
    std::snprintf(name, sizeof name, "/textures/tex%02d.bmp", number);
    return WriteFileIfChanged(base + name, EncodeBmp24(picture.ToRgb()));
}

// For pictures that arrive already converted to bytes, as the loading pictures do.
bool WriteBmpImage(const std::string& base, int number, const RgbImage& picture) {
    char name[64];
    std::snprintf(name, sizeof name, "/textures/tex%02d.bmp", number);
    return WriteFileIfChanged(base + name, EncodeBmp24(picture));
}

bool WriteTga(const std::string& base, int number, const TgaImage& picture) {
    char name[64];
    // BMP and TGA numbers are separate series: tex05.bmp and tex05.tga are different pictures.
    std::snprintf(name, sizeof name, "/textures/tex%02d.tga", number);
    return WriteFileIfChanged(base + name, EncodeTga(picture));
}

}  // namespace

bool GenerateTextures(const std::string& baseDir) {
    FontFace font;
    // Checked before anything is drawn, so a missing font leaves the texture files untouched.
    if (!font.Open(VELLRUN_FONT_FILE)) {
        std::fprintf(stderr, "vellrun_datagen: cannot open the font %s\n", VELLRUN_FONT_FILE);
        return false;
    }
    // Picked by n % 3 in the default branch below: 24 is orange, 10 is cyan and 26 is pink.
    const Colour glowColours[3] = {ORANGE, CYAN, {1.0f, 0.3f, 0.5f, 1}};
    // The &= form still evaluates its right side when ok is already false, so later textures are
    // written after a failure; && would skip them.
    bool ok = true;
    for (int n = 0; n <= 50; ++n) {
        switch (n) {
            case 0: ok &= WriteBmp(baseDir, n, Plain(64, {0.5f, 0.5f, 0.55f, 1}, WHITE, 0)); break;
            case 1: case 2: case 3: case 4: case 5: ok &= WriteBmp(baseDir, n, SkyBoxFace(n, 512)); break;
            case 6: ok &= WriteBmp(baseDir, n, DialMask()); break;
            case 7: ok &= WriteBmp(baseDir, n, DialLight(font)); break;
            case 8: ok &= WriteBmp(baseDir, n, NeedleMask()); break;
            case 9: ok &= WriteBmp(baseDir, n, NeedleLight()); break;
            case 12: ok &= WriteBmp(baseDir, n, MenuButtonMask()); break;
            case 14: ok &= WriteBmp(baseDir, n, MenuCursor()); break;
            case 15: ok &= WriteBmp(baseDir, n, MainMenuMask()); break;
            case 16: ok &= WriteBmp(baseDir, n, TextScreenMask()); break;
            case 17: ok &= WriteBmp(baseDir, n, MenuButtonFace()); break;
            case 18: ok &= WriteBmp(baseDir, n, TuningMask()); break;
            case 19: ok &= WriteBmp(baseDir, n, GarageMask()); break;
            case 20: ok &= WriteBmp(baseDir, n, ChoiceOfRaceMask()); break;
            case 21: ok &= WriteBmp(baseDir, n, LogoMask(font)); break;
            case 22: ok &= WriteBmp(baseDir, n, LogoFace(font)); break;
            case 23: ok &= WriteBmp(baseDir, n, WaypointGlow()); break;
            case 27: ok &= WriteBmp(baseDir, n, TurnArrow()); break;
            case 28: ok &= WriteBmp(baseDir, n, LampGlow(128)); break;
            case 29: ok &= WriteBmp(baseDir, n, StripLight()); break;
            case 30: ok &= WriteBmp(baseDir, n, StripMask()); break;
            case 31: ok &= WriteBmp(baseDir, n, RowMarkerMask()); break;
            case 32: ok &= WriteBmp(baseDir, n, RowMarkerFace()); break;
            case 33: ok &= WriteBmp(baseDir, n, StatBarPicture()); break;
            case 40: ok &= WriteBmp(baseDir, n, Plain(64, {0.03f, 0.03f, 0.08f, 1}, {0.2f, 0.1f, 0.3f, 1}, 40)); break;
            case 41: ok &= WriteBmpImage(baseDir, n, DrawLoadingPicture(font, true)); break;
            case 42: ok &= WriteBmpImage(baseDir, n, DrawLoadingPicture(font, false)); break;
            // The countdown digits follow at 43 plus the digit, so "3" is 46. This one is twice as
            // wide to fit three characters.
            case 43: ok &= WriteBmp(baseDir, n, CountImage(font, "GO!", 256, 128, {0.3f, 1.0f, 0.4f, 1})); break;
            case 44: ok &= WriteBmp(baseDir, n, CountImage(font, "1", 128, 128, ORANGE)); break;
            case 45: ok &= WriteBmp(baseDir, n, CountImage(font, "2", 128, 128, ORANGE)); break;
            case 46: ok &= WriteBmp(baseDir, n, CountImage(font, "3", 128, 128, ORANGE)); break;
            case 49: ok &= WriteBmp(baseDir, n, Environment()); break;
            default:
                // Glow-sprite pairs: odd numbers the multiplying mask, even numbers the added light.
                if (n % 2 == 1) ok &= WriteBmp(baseDir, n, GlowMask(64));
                else ok &= WriteBmp(baseDir, n, RadialGlow(64, glowColours[n % 3], 1.5f));
        }
    }
    // Numbers without a case of their own (0, 2, 3, 6, 7 and 8) get the same white soft dot, so no
    // number in the range is left without a file.
    for (int n = 0; n <= 10; ++n) {
        switch (n) {
            case 1: ok &= WriteTga(baseDir, n, DrawFontAtlas(font)); break;
            case 4: ok &= WriteTga(baseDir, n, SmokePuff(128).ToRgba()); break;
            case 5: ok &= WriteTga(baseDir, n, FlamePuff(128).ToRgba()); break;
            case 9: ok &= WriteTga(baseDir, n, NitroFrame(font).ToRgba()); break;
            case 10: ok &= WriteTga(baseDir, n, NitroFill().ToRgba()); break;
            default: ok &= WriteTga(baseDir, n, SoftDot(64, WHITE).ToRgba());
        }
    }
    return ok;
}
