/*
 * Takes the courseware from launch to the introduction, loading the pictures and the script while
 * the wait message is on the screen.
 */
#include "flow/startup.h"

#include "flow/script.h"
#include "flow/viewer.h"

namespace tupix {

void startUp(Courseware& cw) {
  cw.keyboard.disableBreakKeys();
  for (int n = 1; n <= 10; ++n) cw.keyboard.setFunctionKey(n, "");
  cw.enterGlyph = {'\x11', '\xC4', '\xD9'};
  // Has to follow the loop above, which would blank key 10 again.
  cw.keyboard.setFunctionKey(10, "width 80");
  cw.screen.setScreen(0, 0, 0);
  cw.screen.setWidth(40);
  showPleaseWait(cw);
  cw.keyboard.setKeyLine(false);
  loadAllPictures(cw.machine, cw.pictures);
  loadScript(cw);
  runIntroduction(cw);
}

void showPleaseWait(Courseware& cw) {
  cw.screen.locate(13, 13, 0);
  cw.screen.printLine("Please wait...");
}

}  // namespace tupix
