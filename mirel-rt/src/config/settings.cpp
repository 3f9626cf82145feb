// PLACEHOLDER until the settings readers land: defaults only.
#include "config/settings.h"

namespace mirel::config {

RuntimeSettings read_runtime_settings(const Vec<ConfigEntry>&, Vec<String>&) { return {}; }
SpeechSettings read_speech_settings(const Vec<ConfigEntry>&, Vec<String>&) { return {}; }

} // namespace mirel::config
