#include "platform/heap_pages.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define HMP_ADVISE_HEAP 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace hmp::platform {

HugePageMode ParseHugePageMode(std::string_view setting) {
    const size_t open = setting.find('[');
    const size_t close = setting.find(']', open);
    if (open == std::string_view::npos || close == std::string_view::npos) {
        return HugePageMode::kUnknown;
    }
    const std::string_view mode = setting.substr(open + 1, close - open - 1);
    if (mode == "always") {
        return HugePageMode::kAlways;
    }
    if (mode == "madvise") {
        return HugePageMode::kMadvise;
    }
    if (mode == "never") {
        return HugePageMode::kNever;
    }
    return HugePageMode::kUnknown;
}

PageRange GrownHeapRange(uintptr_t advised, uintptr_t end, size_t page) {
    if (page == 0 || end <= advised) {
        return {};
    }
    const uintptr_t begin = (advised + page - 1) / page * page;
    const uintptr_t last = end / page * page;
    if (last <= begin) {
        return {};
    }
    return {begin, last};
}

#ifdef HMP_ADVISE_HEAP
namespace {

// Each growth of the heap reserves this much beyond the request, so that a step holds many huge
// pages; untouched, it costs address space only. Blocks below it come from the heap as well,
// where they are advised, instead of from mappings of their own that fault page by page.
constexpr size_t kGrowthStep = size_t{32} << 20;

uintptr_t HeapEnd() {
    return reinterpret_cast<uintptr_t>(sbrk(0));
}

HugePageMode SystemMode() {
    char text[128] = {};
    if (std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        const size_t read = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        return ParseHugePageMode(std::string_view(text, read));
    }
    return HugePageMode::kUnknown;
}

struct HeapAdvice {
    HeapAdvice() {
        const long size = sysconf(_SC_PAGESIZE);
        if (size <= 0 || SystemMode() != HugePageMode::kMadvise) {
            return;
        }
        page = static_cast<size_t>(size);
        mallopt(M_TOP_PAD, static_cast<int>(kGrowthStep));
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kGrowthStep));
        advised.store(HeapEnd(), std::memory_order_relaxed);
        enabled = true;
    }

    bool enabled = false;
    size_t page = 0;
    std::atomic<uintptr_t> advised{0};
    std::mutex lock;
};

}  // namespace

void AdviseHeapGrowth() {
    static HeapAdvice advice;
    if (!advice.enabled) {
        return;
    }
    if (HeapEnd() == advice.advised.load(std::memory_order_relaxed)) {
        return;
    }
    const std::lock_guard<std::mutex> hold(advice.lock);
    const uintptr_t end = HeapEnd();
    const PageRange range =
        GrownHeapRange(advice.advised.load(std::memory_order_relaxed), end, advice.page);
    if (range.begin < range.end) {
        // Only advice: a refusal leaves ordinary pages.
        madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_HUGEPAGE);
    }
    advice.advised.store(end, std::memory_order_relaxed);
}
#else
void AdviseHeapGrowth() {}
#endif

}  // namespace hmp::platform
