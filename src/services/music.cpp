#include "services/music.h"

namespace tupix {

void MusicPlayer::play(std::string_view text) {
  (void)text;
}

void MusicPlayer::startTone(unsigned frequency, unsigned ticks) {
  (void)frequency;
  (void)ticks;
}

void MusicPlayer::stopAll() {}

}  // namespace tupix
