// Sequence frames come from size classes that are recycled, so steady play allocates none.
#include <new>

#include "platform/core/sequence.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TUMBLERON_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TUMBLERON_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TUMBLERON_POISON(p, n) ((void)(p), (void)(n))
#define TUMBLERON_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {

namespace {
constexpr std::size_t kFrameGranule = 64;
constexpr std::size_t kFrameClasses = 64;  // frames up to 4 KiB are recycled
struct FreeNode {
    FreeNode* next;
};
FreeNode* gFreeFrames[kFrameClasses] = {};
}  // namespace

void* AllocateSequenceFrame(std::size_t size) {
    std::size_t cls = (size + kFrameGranule - 1) / kFrameGranule;
    if (cls < kFrameClasses && gFreeFrames[cls]) {
        FreeNode* n = gFreeFrames[cls];
        TUMBLERON_UNPOISON(n, cls * kFrameGranule);
        gFreeFrames[cls] = n->next;
        return n;
    }
    return ::operator new(cls < kFrameClasses ? cls * kFrameGranule : size);
}

void FreeSequenceFrame(void* p, std::size_t size) {
    std::size_t cls = (size + kFrameGranule - 1) / kFrameGranule;
    if (cls < kFrameClasses) {
        auto* n = static_cast<FreeNode*>(p);
        n->next = gFreeFrames[cls];
        gFreeFrames[cls] = n;
        // A frame on the free list is off limits: the sanitizer build reports any use of it.
        TUMBLERON_POISON(static_cast<char*>(p) + sizeof(FreeNode), cls * kFrameGranule - sizeof(FreeNode));
        return;
    }
    ::operator delete(p);
}

}  // namespace platform
