// bench_exit_in_flight.cpp - how long EXIT takes while every extraction
// worker is deep in a large file: from the click to the product folder's lock
// being free (another installer may start) and to the process's end. The
// installer runs in its window on the tests' Xvfb, driven through XTest; the
// disc holds eight files of 512 MiB of zeros, in a folder of this run's own
// (mkdtemp under $TMPDIR, default /tmp) that goes at the end. SKY_BENCH_ROUNDS
// rounds (default 5): min and median of both, and the load average.
#include "bench_tools.h"
#include "support/disc_fixture.h"
#include "support/e2e_driver.h"
#include "support/testkit.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int large_files = 8;
constexpr std::uint64_t large_mib = 512;
constexpr long long started_bytes = 16 << 20; // a file past this has its extraction well under way

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t)
{
    return std::chrono::duration<double>(clock_type::now() - t).count();
}


// The installer's workers: one per usable processor, at most eight.
std::size_t workers()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    const unsigned cores = usable > 0 ? unsigned(usable) : std::thread::hardware_concurrency();
    return std::max(1u, std::min({cores, 8u, unsigned(large_files)}));
}

struct exit_times {
    double freed = -1, ended = -1; // s after the click; -1 when the round failed
};

// One round: the program to its ready screen, INSTALL, AGREE, every worker
// under way, then EXIT, timed.
exit_times one_round(e2e_session& x, const std::string& disc, const std::string& work)
{
    exit_times t;
    fs::remove_all(work);
    const std::string home = work + "/home", dest = work + "/Skylume/";
    fs::create_directories(home);
    x.start(disc, home, {e2e_installer_exe(), "-path", dest});
    if (!x.wait_for(180, [&] { return x.main_screen_ready(); })) return t;
    x.press(at_install);
    if (!x.wait_for(60, [&] { return x.sub_window_open(); })) return t;
    x.press(at_agree);
    const std::size_t wanted = workers();
    if (!x.wait_for(120, [&] {
            std::size_t under_way = 0;
            for (long long size : unnamed_files(x.pid(), dest)) under_way += size >= started_bytes;
            return under_way >= wanted;
        }))
        return t;
    const clock_type::time_point pressed = x.press(at_exit);
    while (seconds_since(pressed) < 60 && x.running()) {
        if (t.freed < 0 && folder_lock_free(dest)) t.freed = seconds_since(pressed);
        usleep(1000);
    }
    t.ended = seconds_since(pressed);
    if (t.freed < 0 && folder_lock_free(dest)) t.freed = t.ended;
    if (!x.wait_end(60) || x.exit_status() != 0) t.freed = t.ended = -1;
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print_line(const char* name, const std::vector<double>& v)
{
    std::printf("  %-34s min %6.3f s  median %6.3f s  rounds:", name, *std::min_element(v.begin(), v.end()),
                median(v));
    for (double s : v) std::printf(" %.3f", s);
    std::printf("\n");
}

} // namespace

int main()
{
    temp_dir dir; // the disc and the runs, removed when main returns
    const std::uintmax_t listed = std::uintmax_t(large_files) * large_mib << 20;
    if (fs::space(dir.path()).available < 2 * listed + (1u << 30))
        return std::fprintf(stderr, "%s has no room for a disc and a destination of %ju GiB each\n",
                            dir.path().c_str(), listed >> 30), 1;
    const std::string disc = dir / "disc/";
    std::vector<disc_file> files(large_files);
    for (int i = 0; i < large_files; ++i) {
        files[i].rel = "Resources/large " + std::to_string(i + 1) + "/terrain.raw";
        files[i].zero_mib = large_mib;
    }
    make_disc(disc, "Skylume 10", files);
    std::string why;
    e2e_session x;
    if (!x.open(&why)) return std::fprintf(stderr, "no X display: %s\n", why.c_str()), 1;

    std::vector<double> freed, ended;
    const int rounds = bench_rounds(5);
    for (int round = 0; round < rounds; ++round) {
        const exit_times t = one_round(x, disc, dir / "run");
        if (t.ended < 0) return std::fprintf(stderr, "round %d failed\n", round + 1), 1;
        freed.push_back(t.freed);
        ended.push_back(t.ended);
    }
    std::printf("EXIT with %zu files of %llu MiB in flight, %d rounds, load average %.1f:\n", workers(),
                (unsigned long long)large_mib, rounds, load_average());
    print_line("product folder free after", freed);
    print_line("process ended after", ended);
    return 0;
}
