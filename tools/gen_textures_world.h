// Pictures for the world's models: each track's street and buildings, the cars' paint, the garage.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/formats/bmp_writer.h"
#include "tools/world/track_designs.h"

class FontFace;

// A picture and the file it goes to, relative to the base folder (the materials' names without "base/").
using NamedPicture = std::pair<std::string, RgbImage>;

std::vector<NamedPicture> DrawTrackPictures(const TrackDesign& design);
std::vector<NamedPicture> DrawCarPictures(int model, const FontFace& font);
std::vector<NamedPicture> DrawGaragePictures(const FontFace& font);

// Writes each picture under baseDir as a 24-bit BMP, skipping files that already hold it.
bool WritePictures(const std::string& baseDir, const std::vector<NamedPicture>& pictures);
