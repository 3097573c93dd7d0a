#pragma once

#include <filesystem>

#include "host/headless/headless_host.h"

namespace tupix {

// The headless host of the tools' runs, which end at the hand-over and go nowhere from there:
// every module counts as startable, a DOS one too (no DOSBox is needed to see where the pages
// lead).
class CheckHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  ModuleRoute routeModule(const std::filesystem::path&, bool) override {
    ModuleRoute route;
    route.kind = ModuleRoute::Kind::Native;
    return route;
  }
};

}  // namespace tupix
