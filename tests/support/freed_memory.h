#pragma once

// Freed memory is overwritten while a FreedMemoryScribbled lives, so that a
// use after free crashes at once instead of by chance.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace testing_support {

class FreedMemoryScribbled {
public:
    FreedMemoryScribbled()
    {
#if defined(__GLIBC__)
        mallopt(M_PERTURB, 0xA5);
#endif
    }
    ~FreedMemoryScribbled()
    {
#if defined(__GLIBC__)
        mallopt(M_PERTURB, 0);
#endif
    }
    FreedMemoryScribbled(const FreedMemoryScribbled&) = delete;
    FreedMemoryScribbled& operator=(const FreedMemoryScribbled&) = delete;
};

} // namespace testing_support
