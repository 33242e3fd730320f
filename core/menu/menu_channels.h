#pragma once

#include <map>
#include <mutex>

#include "core/ipc/channel.h"
#include "core/menu/menu_object.h"

namespace arvel::menu::plugin {

// The pages' channels that hear menu activations, by the id of the item (or menu) they were
// given with; a later channel for the same id replaces the earlier one. Managed state of the
// "menu" plugin.
struct MenuChannels {
  std::mutex mutex;
  std::map<MenuId, Channel> channels;
};

}  // namespace arvel::menu::plugin
