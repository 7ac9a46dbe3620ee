#pragma once

#include "channels/channel.hpp"
#include "events/event_hub.hpp"
#include "router/router.hpp"

namespace torvane {

// The event service's page commands: emit, emit_to, listen, unlisten.
void add_event_commands(router &r, event_hub &hub, const channel_port &channels);

} // namespace torvane
