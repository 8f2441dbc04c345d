// The scene functions of the photographs (photos_a.cpp, photos_b.cpp).
#pragma once

#include "photos.h"
#include "scene_kit.h"

namespace qm::media {

// Each scene is a plain function that takes no arguments and returns a whole picture by value, so
// size and look are settled inside the scene and the caller owns the result.
Image SceneAlpineLake();
Image SceneDunes();
Image SceneMilkyWay();
Image SceneLagoon();
Image SceneCityDusk();
Image SceneTulips();
Image SceneForestRays();
Image SceneAutumnLake();
Image SceneAurora();
Image SceneOceanSunset();
Image SceneLavender();
Image SceneMesas();
Image SceneWinterForest();
Image SceneTuscany();
Image SceneSunflower();
Image SceneBlossom();
Image SceneLighthouse();
Image SceneMistyRidges();
Image SceneMoonlitSea();
Image SceneBalloons();

}  // namespace qm::media
