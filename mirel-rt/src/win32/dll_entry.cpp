// The image's entry point for the Windows loader: nothing to do at attach or detach. The
// runtime starts from the host's calls, not from here.
#include "sys/abi.h"

extern "C" int DllMainCRTStartup(void*, mirel::u32, void*) {
    return 1;
}
