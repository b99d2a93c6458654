// The generators that together lay out the game's base/ folder; each writes its own files.
#pragma once

#include <string>

// Each returns false when a file could not be written.
bool GenerateFolders(const std::string& baseDir);
bool GenerateShaders(const std::string& baseDir);  // base/shaders/*.glsl
bool GenerateSounds(const std::string& baseDir);   // base/sound/*.wav
bool GenerateMusic(const std::string& baseDir);    // base/music/*.ogg
bool GenerateTextures(const std::string& baseDir);  // base/textures/tex00..50.bmp, tex00..10.tga
bool GenerateEffects(const std::string& baseDir);   // base/effects/*.eff
bool GenerateTestTrack(const std::string& baseDir);  // base/maps/test/map.ms3d, for tests and benchmarks
bool GenerateVideo(const std::string& baseDir);      // base/video/intro.avi
bool GenerateTracks(const std::string& baseDir);     // base/maps/1..15/: models, waypoints, pictures
bool GenerateCars(const std::string& baseDir);       // base/cars/1..18/: body and wheel models, pictures
bool GenerateGarage(const std::string& baseDir);     // base/garage/: the room, its lamps, pictures
// base/zombies/1/: the pedestrians' part models and texture; base/maps/1..15/points/dudes.dat
bool GeneratePedestrians(const std::string& baseDir);
