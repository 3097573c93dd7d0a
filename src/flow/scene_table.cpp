/*
 * Finds scenes in kScenes by script code or picture file, and checks at compile time that the
 * frames of each scene fit inside kPictureFiles.
 */
#include "flow/scene_table.h"

#include <algorithm>
#include <cstddef>

namespace tupix {

namespace {

// A scene's pictures are files the courseware loads: its frames follow its first one there.
constexpr bool framesListed(const Scene& scene) {
  if (scene.frames == 0) return true;
  for (std::size_t i = 0; i < kPictureFiles.size(); ++i)
    if (kPictureFiles[i].name == scene.picture)
      return i + static_cast<std::size_t>(scene.frames) <= kPictureFiles.size();
  return false;
}
static_assert(std::all_of(kScenes.begin(), kScenes.end(), framesListed));

}  // namespace

const Scene* sceneFor(int code) {
  for (const Scene& scene : kScenes)
    if (scene.code == code) return &scene;
  return nullptr;
}

std::string_view sceneFrameFile(const Scene& scene, int k) {
  const PictureFileSlot* first = pictureFileSlot(scene.picture);
  // k counts from 1, so frame 1 is the scene's own picture.
  return first[k - 1].name;
}

const Scene* sceneShowing(std::string_view pictureFile) {
  // The first match wins: "CART.DAT" gives the scene of code 2, not 3. Scenes with no frames skip
  // the inner loop, so their empty picture name is never looked up.
  for (const Scene& scene : kScenes)
    for (int k = 1; k <= scene.frames; ++k)
      if (sceneFrameFile(scene, k) == pictureFile) return &scene;
  return nullptr;
}

}  // namespace tupix
