// The memory manager against glibc malloc and mimalloc on the program's allocation pattern:
// mostly blocks of 16 to 1,024 bytes with some of 4 to 36 KB, freed in mixed order, a few
// thousand alive at once; once in one thread and once in two threads sharing the allocator.
//
// Each allocator runs in a process of its own (this program started again with --run), so that
// the peak memory is its own: the growth of the resident set over the replay.
//
// Usage: zd_alloc_bench [PAIRS]   (malloc+free pairs per thread, default 2,000,000)
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ZdMM.h"

namespace {

constexpr int kRepetitions = 3;
constexpr int kRounds = 3;
constexpr size_t kPage = 4096;

struct TAllocator {
    void* (*Allocate)(size_t);
    void (*Free)(void*);
};

// mimalloc's library also exports malloc and free; loaded locally it replaces nothing, and only
// the process that measures it loads it at all.
TAllocator MiMalloc() {
    void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw std::runtime_error(std::string("cannot load mimalloc: ") + dlerror());
    using TMalloc = void* (*)(size_t);
    using TFree = void (*)(void*);
    auto allocate = reinterpret_cast<TMalloc>(dlsym(library, "mi_malloc"));
    auto free = reinterpret_cast<TFree>(dlsym(library, "mi_free"));
    if (allocate == nullptr || free == nullptr)
        throw std::runtime_error("mimalloc lacks mi_malloc or mi_free");
    return {allocate, free};
}

TAllocator AllocatorNamed(const std::string& name) {
    if (name == "glibc")
        return {[](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); }};
    if (name == "mimalloc")
        return MiMalloc();
    if (name == "ZdMM")
        return {[](size_t size) { return ZdMM().GetMem(size); },
                [](void* p) { ZdMM().FreeMem(p); }};
    throw std::runtime_error("unknown allocator " + name);
}

// One step of a replay: allocate Size bytes into Slot, or (Size 0) free Slot.
struct TStep {
    uint32_t Size;
    uint32_t Slot;
};

struct TTrace {
    std::vector<TStep> Steps;
    size_t Slots = 0;
    size_t PeakLiveBytes = 0;
};

size_t BlockSize(std::mt19937& random) {
    if (std::uniform_int_distribution<int>(0, 99)(random) < 90) {
        // Small blocks, smaller ones more often.
        const double exponent = std::uniform_real_distribution<double>(4, 10)(random);
        return static_cast<size_t>(std::exp2(exponent));
    }
    return std::uniform_int_distribution<size_t>(4 * 1024, 36 * 1024)(random);
}

// The live count swings between about 1,000 and 5,000 blocks; frees pick a random live block.
TTrace MakeTrace(size_t pairs, unsigned seed) {
    std::mt19937 random(seed);
    TTrace trace;
    std::vector<uint32_t> live;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> sizes;
    size_t liveBytes = 0;
    size_t allocated = 0;
    int direction = 1;
    while (allocated < pairs || !live.empty()) {
        if (live.size() >= 5000)
            direction = -1;
        else if (live.size() <= 1000)
            direction = 1;
        const bool allocate = allocated < pairs &&
                              (live.empty() || std::uniform_int_distribution<int>(0, 99)(random) <
                                                   (direction > 0 ? 60 : 40));
        if (allocate) {
            uint32_t slot;
            if (freeSlots.empty()) {
                slot = static_cast<uint32_t>(sizes.size());
                sizes.push_back(0);
            } else {
                slot = freeSlots.back();
                freeSlots.pop_back();
            }
            sizes[slot] = static_cast<uint32_t>(BlockSize(random));
            liveBytes += sizes[slot];
            trace.PeakLiveBytes = std::max(trace.PeakLiveBytes, liveBytes);
            trace.Steps.push_back({sizes[slot], slot});
            live.push_back(slot);
            ++allocated;
        } else {
            const size_t pick = std::uniform_int_distribution<size_t>(0, live.size() - 1)(random);
            const uint32_t slot = live[pick];
            live[pick] = live.back();
            live.pop_back();
            liveBytes -= sizes[slot];
            trace.Steps.push_back({0, slot});
            freeSlots.push_back(slot);
        }
    }
    trace.Slots = sizes.size();
    return trace;
}

// Writes one byte in every page of each block, as a program that uses its memory would.
void Replay(const TTrace& trace, const TAllocator& allocator) {
    std::vector<uint8_t*> slots(trace.Slots);
    for (const TStep& step : trace.Steps) {
        if (step.Size == 0) {
            allocator.Free(slots[step.Slot]);
            continue;
        }
        auto* block = static_cast<uint8_t*>(allocator.Allocate(step.Size));
        for (size_t at = 0; at < step.Size; at += kPage)
            block[at] = 1;
        block[step.Size - 1] = 1;
        slots[step.Slot] = block;
    }
}

size_t StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10);
    return 0;
}

double ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The child: replays in `threads` threads at once, best of several runs; prints the time per
// malloc+free pair (wall time over all threads' pairs), the processor time per pair (the
// threads' own, which the machine's other load hardly touches), the resident growth and the
// pattern's peak live bytes in KiB. The same threads serve every run, as a program's threads
// live on between bursts of work.
int RunChild(const std::string& name, int threads, size_t pairs) {
    const TAllocator allocator = AllocatorNamed(name);
    std::vector<TTrace> traces;
    for (int t = 0; t < threads; ++t)
        traces.push_back(MakeTrace(pairs, 7 + static_cast<unsigned>(t)));
    const size_t baseline = StatusKiB("VmRSS:");
    std::barrier start(threads + 1);
    std::barrier finish(threads + 1);
    std::vector<double> cpuNs(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int run = 0; run < kRepetitions; ++run) {
                start.arrive_and_wait();
                const double begin = ThreadCpuNs();
                Replay(traces[static_cast<size_t>(t)], allocator);
                cpuNs[static_cast<size_t>(t)] = ThreadCpuNs() - begin;
                finish.arrive_and_wait();
            }
        });
    const auto allPairs = static_cast<double>(pairs * static_cast<size_t>(threads));
    double best = 1e300;
    double bestCpu = 1e300;
    for (int run = 0; run < kRepetitions; ++run) {
        start.arrive_and_wait();
        const auto begin = std::chrono::steady_clock::now();
        finish.arrive_and_wait();
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - begin;
        best = std::min(best, took.count() / allPairs);
        double cpu = 0;
        for (double ns : cpuNs)
            cpu += ns;
        bestCpu = std::min(bestCpu, cpu / allPairs);
    }
    for (std::thread& worker : workers)
        worker.join();
    const size_t peak = StatusKiB("VmHWM:");
    std::printf("%.2f %.2f %zu %zu\n", best, bestCpu, peak > baseline ? peak - baseline : 0,
                traces[0].PeakLiveBytes * threads / 1024);
    return 0;
}

struct TResult {
    double NsPerPair = 0;
    double CpuNsPerPair = 0;
    double PeakMiB = 0;
    double LiveMiB = 0;
};

TResult RunInChild(const std::string& name, int threads, size_t pairs) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --run " + name + " " +
                                std::to_string(threads) + " " + std::to_string(pairs);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        throw std::runtime_error("cannot start " + command);
    TResult result;
    size_t peakKiB = 0;
    size_t liveKiB = 0;
    const int read = std::fscanf(child, "%lf %lf %zu %zu", &result.NsPerPair, &result.CpuNsPerPair,
                                 &peakKiB, &liveKiB);
    if (pclose(child) != 0 || read != 4)
        throw std::runtime_error(command + " failed");
    result.PeakMiB = static_cast<double>(peakKiB) / 1024;
    result.LiveMiB = static_cast<double>(liveKiB) / 1024;
    return result;
}

// The allocators take turns, a few rounds, each keeping its best: the machine's other load
// then weighs on all of them alike.
void PrintVariant(int threads, size_t pairs) {
    std::map<std::string, TResult> results;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* name : {"glibc", "mimalloc", "ZdMM"}) {
            const TResult result = RunInChild(name, threads, pairs);
            TResult& best = results[name];
            if (round == 0) {
                best = result;
                continue;
            }
            best.NsPerPair = std::min(best.NsPerPair, result.NsPerPair);
            best.CpuNsPerPair = std::min(best.CpuNsPerPair, result.CpuNsPerPair);
            best.PeakMiB = std::min(best.PeakMiB, result.PeakMiB);
        }
    }
    const TResult& glibc = results["glibc"];
    const TResult& mimalloc = results["mimalloc"];
    std::printf("\n%d thread%s, %zu pairs per thread (peak live bytes of the pattern: %.1f MiB)\n",
                threads, threads == 1 ? "" : "s", pairs, glibc.LiveMiB);
    std::printf("%-10s %12s %8s %10s %12s %8s %10s %10s\n", "allocator", "ns per pair", "/ glibc",
                "/ mimalloc", "cpu ns/pair", "/ glibc", "/ mimalloc", "peak MiB");
    for (const char* name : {"glibc", "mimalloc", "ZdMM"}) {
        const TResult& r = results[name];
        std::printf("%-10s %12.1f %8.2f %10.2f %12.1f %8.2f %10.2f %10.1f\n", name, r.NsPerPair,
                    r.NsPerPair / glibc.NsPerPair, r.NsPerPair / mimalloc.NsPerPair, r.CpuNsPerPair,
                    r.CpuNsPerPair / glibc.CpuNsPerPair, r.CpuNsPerPair / mimalloc.CpuNsPerPair,
                    r.PeakMiB);
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::string(argv[1]) == "--run")
            return RunChild(argv[2], std::atoi(argv[3]), std::strtoull(argv[4], nullptr, 10));
        const size_t pairs = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;
        PrintVariant(1, pairs);
        PrintVariant(2, pairs);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zd_alloc_bench: %s\n", e.what());
        return 1;
    }
}
