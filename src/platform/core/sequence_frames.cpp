// Sequence frames come from size classes that are recycled, so steady play allocates none.
#include <algorithm>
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
// Per size class: frames in use now, the most ever in use at once, and frames on the free list.
std::size_t gLiveFrames[kFrameClasses] = {}, gPeakFrames[kFrameClasses] = {}, gFreeCount[kFrameClasses] = {};
// What each screen load stocks beyond the peak, and how many small frames a class never used yet gets
// (the first coin, sound or burst of a run must not be the frame that allocates).
constexpr std::size_t kFrameSlack = 32, kUnusedStock = 32, kUnusedStockClasses = 16;
}  // namespace

void StockSequenceFrames() {
    for (std::size_t cls = 1; cls < kFrameClasses; ++cls) {
        const std::size_t want = gPeakFrames[cls] > 0         ? gPeakFrames[cls] + kFrameSlack
                                 : cls <= kUnusedStockClasses ? kUnusedStock
                                                              : 0;
        while (gLiveFrames[cls] + gFreeCount[cls] < want) {
            auto* n = static_cast<FreeNode*>(::operator new(cls* kFrameGranule));
            n->next = gFreeFrames[cls];
            gFreeFrames[cls] = n;
            ++gFreeCount[cls];
            TUMBLERON_POISON(reinterpret_cast<char*>(n) + sizeof(FreeNode),
                             cls * kFrameGranule - sizeof(FreeNode));
        }
    }
}

void* AllocateSequenceFrame(std::size_t size) {
    std::size_t cls = (size + kFrameGranule - 1) / kFrameGranule;
    if (cls < kFrameClasses) {
        gPeakFrames[cls] = std::max(gPeakFrames[cls], ++gLiveFrames[cls]);
        if (FreeNode* n = gFreeFrames[cls]) {
            TUMBLERON_UNPOISON(n, cls * kFrameGranule);
            gFreeFrames[cls] = n->next;
            --gFreeCount[cls];
            return n;
        }
    }
    return ::operator new(cls < kFrameClasses ? cls * kFrameGranule : size);
}

void FreeSequenceFrame(void* p, std::size_t size) {
    std::size_t cls = (size + kFrameGranule - 1) / kFrameGranule;
    if (cls < kFrameClasses) {
        auto* n = static_cast<FreeNode*>(p);
        n->next = gFreeFrames[cls];
        gFreeFrames[cls] = n;
        --gLiveFrames[cls];
        ++gFreeCount[cls];
        // A frame on the free list is off limits: the sanitizer build reports any use of it.
        TUMBLERON_POISON(static_cast<char*>(p) + sizeof(FreeNode), cls * kFrameGranule - sizeof(FreeNode));
        return;
    }
    ::operator delete(p);
}

}  // namespace platform
