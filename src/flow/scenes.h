#pragma once

#include "flow/courseware.h"
#include "flow/scene_table.h"

namespace tupix {

// Shows a scene of the kinds that draw: a picture, the animation or the element cube.
void showScene(Courseware& cw, const Scene& scene);

void showPictureScene(Courseware& cw, const Scene& scene);
void showAnimatedScene(Courseware& cw, const Scene& scene);
void showElementCube(Courseware& cw);

}  // namespace tupix
