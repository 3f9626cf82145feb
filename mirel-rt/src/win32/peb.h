// Where the walk of the loaded modules starts: the process environment block. Reading it is
// the only platform-specific step; everything after it is plain memory reads.
#pragma once

#include "sys/abi.h"

namespace mirel::win32 {

// The calling process's environment block, or null when there is none to walk.
const void* process_environment_block();

// Native build only: the block the walk starts from, built in memory by a test.
void set_process_environment_block(const void* block);

} // namespace mirel::win32
