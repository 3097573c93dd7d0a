/*
 * Passes speaker changes to the host; divisor_ is 0 while off, so switching off twice reports
 * once.
 */
#include "machine/speaker.h"

namespace tupix {

void Speaker::sound(Tick tick, std::uint32_t divisor) {
  divisor_ = channelDivisor(divisor);
  host_.speaker(tick, divisor_);
}

void Speaker::off(Tick tick) {
  if (divisor_ == 0) return;
  divisor_ = 0;
  host_.speaker(tick, 0);
}

}  // namespace tupix
