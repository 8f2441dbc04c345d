/*
 * Maps a one-based photograph number to a table row that holds both the scene function and the
 * title, so picture and caption come from the same index.
 */
#include "photos.h"

#include "photos_scenes.h"

namespace qm::media {

namespace {

struct Entry {
  Image (*render)();
  const char* title;
};

// Row order is the numbering: photograph n is row n - 1, and n has to lie in 1 ... kPhotoCount. A
// row missing at the end would still compile, leaving a null render pointer.
constexpr Entry kPhotos[kPhotoCount] = {
    {SceneAlpineLake, "Alpine lake in the morning"},
    {SceneDunes, "Dunes at golden hour"},
    {SceneMilkyWay, "The Milky Way over the hills"},
    {SceneLagoon, "Tropical lagoon"},
    {SceneCityDusk, "City lights at dusk"},
    {SceneTulips, "Tulip fields and a windmill"},
    {SceneForestRays, "Sunbeams in the forest"},
    {SceneAutumnLake, "Autumn lake"},
    {SceneAurora, "Northern lights"},
    {SceneOceanSunset, "Sunset over the sea"},
    {SceneLavender, "Lavender at sunset"},
    {SceneMesas, "Red rock buttes"},
    {SceneWinterForest, "Winter sunrise in the forest"},
    {SceneTuscany, "Tuscan hills"},
    {SceneSunflower, "Sunflower"},
    {SceneBlossom, "Cherry blossom"},
    {SceneLighthouse, "Lighthouse on the cliff"},
    {SceneMistyRidges, "Misty ridges at dawn"},
    {SceneMoonlitSea, "Moonlight on the sea"},
    {SceneBalloons, "Balloons over the valley"},
};

}  // namespace

Image RenderPhotograph(int n) {
  return kPhotos[n - 1].render();
}
const char* PhotographTitle(int n) {
  return kPhotos[n - 1].title;
}

}  // namespace qm::media
