#pragma once

#include <filesystem>

#include "host/headless/headless_host.h"

namespace tupix {

// The tools' runs of a courseware end at the hand-over, which goes nowhere: every module counts
// as startable, and none is started.
class ToolHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  ModuleRoute routeModule(const std::filesystem::path&, bool) override {
    ModuleRoute route;
    route.kind = ModuleRoute::Kind::Native;
    return route;
  }
};

}  // namespace tupix
