#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/sound/key_beep.h"
#include "host/sound/live_sound.h"
#include "machine/timing.h"
#include "machine/types.h"

namespace tupix {

// The speaker's samples for an output that plays each sample at the time its index gives, a
// fixed latency behind the clock (the page's audio worklet), in blocks that reach only as far
// as the sound is final: up to the samples that no change the program may still make can alter.
// So nothing is rendered before the program has made its changes, however late it runs, and
// nothing has to be guessed here: a block is late only where the program or the output's
// requests come later than the output's latency allows.
//
// A stream starts when sound does (a tone, the keyboard's beep) and ends after a second of
// silence, so that a silent speaker costs nothing; within a stream, rests of a tune keep the
// tones after them on their samples.
class SoundStream {
 public:
  struct Block {
    std::int64_t first = 0;  // the index of its first sample; index 0 is the start of tick 0
    bool start = false;      // the first block of a stream
  };

  // Makes the synthesiser now (see LiveSound::prepare).
  void prepare() { sound_.prepare(); }

  // The speaker at `tick`: on at `divisor`, or off (0).
  void speaker(Tick tick, std::uint32_t divisor);
  // The keyboard's beep, from `tick` on.
  void beep(Tick tick);
  // Muted, nothing is streamed; unmuted, a sound under way streams from now on.
  void setMuted(bool muted);
  bool muted() const { return muted_; }

  // The samples that are final once every change before `until` is known, from where the last
  // block ended (into `out`, resized to them); nothing when no stream is under way and no sound
  // starts one. `now` is the clock, which `until` may be ahead of. A stream starts at the start
  // of the sound that starts it (even one that has ended since), unless that lies more than
  // kLateStart samples before `now` (sound on again, an output that has just come): then where
  // the sound is now.
  std::optional<Block> next(Tick now, Tick until, std::vector<std::int16_t>& out);
  // Whether a stream is under way: the output should ask again soon.
  bool live() const { return live_; }
  // The output did not take the last block (it has none): the stream ends; the next one
  // starts from where the sound is then.
  void lost() { live_ = false; }

  // Further back, a sound's start is past what an output a fixed latency behind the clock can
  // still play.
  static constexpr std::int64_t kLateStart = kSampleRate / 20;  // 50 ms
  // The silence after which a stream ends.
  static constexpr std::int64_t kQuietEnd = kSampleRate;  // 1 s

 private:
  // A sound started at sample `from` while no stream is under way: the next one starts there.
  void startWaiting(std::int64_t from);

  LiveSound sound_;
  KeyBeep beep_;
  bool muted_ = false;
  bool live_ = false;
  bool waiting_ = false;       // a sound started at soundFrom_ for the next stream
  std::uint32_t divisor_ = 0;  // the speaker's last setting
  std::int64_t soundFrom_ = 0;
  std::int64_t quietFrom_ = 0;   // the first sample after the speaker last went quiet
  std::int64_t renderedTo_ = 0;  // the samples before it are rendered or passed over
};

}  // namespace tupix
