// The framework's own sources keep this short name for a header of the public vocabulary.
#pragma once

#include "mirel/fatal.h"
