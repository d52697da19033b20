// The CD service on one OS's drive list. Each OS's list has the same three
// steps: rebuild (release the drives of the last listing and list them
// anew; each drive opened becomes the current one), select_first (the first
// listed drive becomes current; nothing changes with none listed) and door
// (the current drive's door command). The service's calls run them in one
// order on every OS.
#pragma once

#include "platform/platform.h"

namespace systemepc::platform {

template <typename drive_list>
cd_drives cd_service(drive_list& drives) noexcept {
  return {&drives, [](void* context) noexcept { static_cast<drive_list*>(context)->rebuild(); },
          [](void* context, bool open) noexcept {
            drive_list& list = *static_cast<drive_list*>(context);
            list.rebuild();
            list.select_first();
            list.door(open);  // sent on every call: no door state is kept
            list.rebuild();
          }};
}

}  // namespace systemepc::platform
