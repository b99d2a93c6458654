// Writes the garage behind the menus: base/garage/garage.ms3d, light.ms3d and their pictures.
#include <cstdio>
#include <string>

#include "tools/datagen.h"
#include "tools/formats/ms3d_writer.h"
#include "tools/gen_textures_draw.h"
#include "tools/gen_textures_world.h"
#include "tools/world/garage_builder.h"

#ifndef VELLRUN_FONT_FILE
// Builds the garage and its lamps as two separate meshes and writes them with the garage pictures;
// the font is opened first, so without it no file is written.
#define VELLRUN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

bool GenerateGarage(const std::string& baseDir) {
    FontFace font;
    if (!font.Open(VELLRUN_FONT_FILE)) {
        std::fprintf(stderr, "vellrun_datagen: cannot open the font %s\n", VELLRUN_FONT_FILE);
        return false;
    }
    MeshBuilder garage, lamps;
    BuildGarage(garage);
    BuildGarageLamps(lamps);
    bool ok = WriteMs3dFile(baseDir + "/garage/garage.ms3d", garage.Model());
    // &= still runs its right side after a failure, so one bad write does not stop the others.
    ok &= WriteMs3dFile(baseDir + "/garage/light.ms3d", lamps.Model());
    ok &= WritePictures(baseDir, DrawGaragePictures(font));
    return ok;
}
