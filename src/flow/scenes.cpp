#include "flow/scenes.h"

namespace tupix {

// Placeholders until the pictures are there: every scene draws nothing.
void showSpaceScene(Courseware& cw) {
  (void)cw;
}
void showCartSceneA(Courseware& cw) {
  (void)cw;
}
void showCartSceneB(Courseware& cw) {
  (void)cw;
}
void showThim2Scene(Courseware& cw) {
  (void)cw;
}
void showAnimatedScene(Courseware& cw) {
  (void)cw;
}
void showElementCube(Courseware& cw) {
  (void)cw;
}

}  // namespace tupix
