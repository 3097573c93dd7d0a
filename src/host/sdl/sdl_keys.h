#pragma once

#include <SDL.h>

#include "host/keys/key_translator.h"

namespace tupix {

// An SDL key event as the key translator takes it.
KeyPress keyPressFor(const SDL_Keysym& key, bool repeat);

}  // namespace tupix
