#include "flow/scene_table.h"

namespace tupix {

const Scene* sceneFor(int code) {
  for (const Scene& scene : kScenes)
    if (scene.code == code) return &scene;
  return nullptr;
}

std::string_view sceneFrameFile(const Scene& scene, int k) {
  const PictureFileSlot* first = pictureFileSlot(scene.picture);
  return first[k - 1].name;
}

const Scene* sceneShowing(std::string_view pictureFile) {
  for (const Scene& scene : kScenes)
    for (int k = 1; k <= scene.frames; ++k)
      if (sceneFrameFile(scene, k) == pictureFile) return &scene;
  return nullptr;
}

}  // namespace tupix
