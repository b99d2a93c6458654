// Turning a lamp model into the lamp table; the lamp lighting module replaces this placeholder.
#include "graphics/mesh_model.h"

// Builds no lamps until the lamp table exists.
void MeshModel::BuildLamps() {}
