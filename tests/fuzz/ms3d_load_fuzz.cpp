// libFuzzer entry point for the MilkShape 3D reader: a model it accepts must be safe to walk.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/mesh_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The flat table makes the model large; keep it off the stack.
    static std::unique_ptr<Ms3dModel> model(new Ms3dModel);
    if (model->LoadFromMemory(data, size)) {
        // Every index the reader let through is followed here, as drawing and lamp building do.
        model->BuildFlatTriangles();
        model->ClassifyTransparency();
        for (int g = 0; g < model->numGroups; ++g) {
            const int m = model->groups[g].materialIndex;
            if (m >= 0) {
                volatile char first = model->materials[m].textureFile[0];
                (void)first;
            }
        }
    }
    return 0;
}
