#include "platform/system/luallocatorpolicy.h"

// Any header of the C library defines __GLIBC__ when it is the GNU one.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void LuAllocatorPolicy::limitArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, s_maxArenas);
#endif
}
