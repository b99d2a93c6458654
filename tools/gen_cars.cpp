// Writes the eighteen cars: base/cars/<n>/car.ms3d and wheel.ms3d with their paint and wheel pictures.
#include <cstdio>
#include <string>

#include "tools/datagen.h"
#include "tools/formats/ms3d_writer.h"
#include "tools/gen_textures_draw.h"
#include "tools/gen_textures_world.h"
#include "tools/world/car_builder.h"

#ifndef VELLRUN_FONT_FILE
// Builds a body and a wheel mesh for each car model and writes both, followed by the model's
// pictures. The font is opened once, before the loop, because the pictures are drawn with it.
#define VELLRUN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

bool GenerateCars(const std::string& baseDir) {
    FontFace font;
    if (!font.Open(VELLRUN_FONT_FILE)) {
        std::fprintf(stderr, "vellrun_datagen: cannot open the font %s\n", VELLRUN_FONT_FILE);
        return false;
    }
    bool ok = true;
    for (int model = 0; model < CAR_MODEL_TOTAL; ++model) {
        // Models count from 0 but folders from 1, so model 0 goes to cars/1/.
        const std::string folder = baseDir + "/cars/" + std::to_string(model + 1) + "/";
        MeshBuilder body, wheel;
        BuildCarBody(model, body);
        BuildCarWheel(model, wheel);
        // &= does not short-circuit: later files are still tried after a failure.
        ok &= WriteMs3dFile(folder + "car.ms3d", body.Model());
        ok &= WriteMs3dFile(folder + "wheel.ms3d", wheel.Model());
        ok &= WritePictures(baseDir, DrawCarPictures(model, font));
    }
    return ok;
}
