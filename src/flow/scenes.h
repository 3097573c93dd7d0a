#pragma once

#include "flow/courseware.h"

namespace tupix {

// The scenes the script's code lines call up (codes 1-6).
void showSpaceScene(Courseware& cw);     // 1
void showCartSceneA(Courseware& cw);     // 2
void showCartSceneB(Courseware& cw);     // 3
void showThim2Scene(Courseware& cw);     // 4
void showAnimatedScene(Courseware& cw);  // 5
void showElementCube(Courseware& cw);    // 6

}  // namespace tupix
