// Which names the controller's buttons go by on screen: the PlayStation style while a mod that
// asks for it runs on the bus, the default style otherwise.
#pragma once

#include "pad/names.h"

namespace mirel::button_prompt {

// The mod whose presence on the bus asks for the PlayStation style.
inline constexpr Str playstation_style_mod = "mirel-solvane";

class LabelStyle {
  public:
    // The style, looked up on the bus at most once every 2000 ms; the default without a bus.
    PromptStyle current(u64 now);

  private:
    PromptStyle style_ = PromptStyle::Default;
    u64 decided_at_ = 0; // 0: never
};

} // namespace mirel::button_prompt
