// Text from outside (configuration values, file names, queued names) shown in one log line.
#pragma once

#include "sys/string.h"

namespace mirel {

// Appends `text` with every control character escaped: `\n`, `\r`, `\t`, and `\xNN` for the
// other C0 controls and DEL; NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR as `\u{85}`,
// `\u{2028}` and `\u{2029}`, since some viewers break lines there. Everything else, also
// invalid UTF-8 and the backslash of a Windows path, is kept as it is.
void append_escaped(String& out, Str text);

} // namespace mirel
