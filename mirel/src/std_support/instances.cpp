#include <bits/allocator.h>

// The headers declare these instantiations as made in the library; a mod built without
// optimisation calls their members instead of inlining them.
template class std::allocator<char>;
template class std::allocator<wchar_t>;
