// testkit.cpp - shared test helpers.
#include "support/testkit.h"

#include "foundation/hl_types.h"
#include "foundation/log_budget.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Alerts since the live alert_recorder began, filled by record_alert and handed out by
// alert_recorder::alerts().
std::vector<recorded_alert> recorded;
// Alerts from this index onward have not been seen by the test; the recorder's destructor reports
// each one.
size_t looked_at = 0; // alerts a test has had the chance to check
// Set only while an xer_capture lives, so record_alert can read that log file as it stood at the
// alert.
std::string captured_log; // the file of the live xer_capture; empty: none

// Reads the whole log file at the moment of the alert, so log_on_disc shows only what had already
// been flushed, not what xer still buffers.
void record_alert(int, const alert_lines& lines, int type, const char* file, int line)
{
    recorded.push_back({lines, type, file ? file : "", line, captured_log.empty() ? "" : read_file(captured_log)});
    // Counting the fatal alert as seen first means its exception is the only failure it causes,
    // not another report at the recorder's end.
    if (type == t_exit) { // the test that does not catch it fails with the exception
        looked_at = recorded.size();
        throw fatal_alert{lines};
    }
}

std::uint64_t stepped_now = 0;
std::uint64_t stepped_source() { return stepped_now; }

} // namespace

// The hook this replaces is kept and put back by the destructor; the shared state is cleared so
// that alerts from an earlier recorder don't carry over.
alert_recorder::alert_recorder() : previous(MACIBM_set_alert_hook(record_alert))
{
    recorded.clear();
    looked_at = 0;
}

// An alert that no test looked at was not expected: it fails the test as it
// would have without the recorder.
alert_recorder::~alert_recorder()
{
    MACIBM_set_alert_hook(previous);
    // Each unchecked alert is reported at the file and line where it was raised, not where the
    // recorder ends.
    for (size_t i = looked_at; i < recorded.size(); ++i)
        ADD_FAILURE_AT(recorded[i].file.c_str(), recorded[i].line)
            << "alert never checked: \"" << recorded[i].lines.l1 << "\" \"" << recorded[i].lines.l2 << "\"";
    recorded.clear();
    looked_at = 0;
}

std::vector<recorded_alert>& alert_recorder::alerts()
{
    // Handing out the list counts every alert in it as checked, whether or not the test then looks
    // at each one.
    looked_at = recorded.size();
    return recorded;
}

stepped_clock::stepped_clock() : previous(xtim_class::set_time_source(stepped_source))
{
    stepped_now = 1000000; // any start: the clock counts from its first reading
    // The time module's state is reset here and again in the destructor, so readings from one
    // source never mix with the other's.
    xtim_class::reset_process_state();
}

stepped_clock::~stepped_clock()
{
    xtim_class::set_time_source(previous);
    xtim_class::reset_process_state();
}

void stepped_clock::advance_us(std::uint64_t us) { stepped_now += us; }

temp_dir::temp_dir()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp fills in the XXXXXX in place, through
    // data().
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/sky_test_XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
}

temp_dir::~temp_dir()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing; a folder that cannot be removed is
    // left behind.
    std::filesystem::remove_all(dir, ec);
}

xer_capture::xer_capture()
{
    if (xer.is_open()) xer.close();
    // clear() drops any fail bits left on xer, so the open that follows can succeed.
    xer.clear();
    xer.open(dir / "Log.txt");
    // Set after the open, so any alert raised from here on reads this file.
    captured_log = dir / "Log.txt";
    UTL_reset_log_budgets(); // a fresh log hears every cause again
}

xer_capture::~xer_capture()
{
    // Cleared first, so an alert raised during the close does not read the file being closed.
    captured_log.clear();
    xer.close();
    xer.clear();
}

std::string xer_capture::text()
{
    // Flushes so that the file holds everything logged so far before it is read.
    xer.flush();
    return read_file(dir / "Log.txt");
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check after the write catches a failed open as well as a failed write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<long long> unnamed_files(int pid, const std::string& folder)
{
    std::vector<long long> sizes;
    // Each entry of /proc/<pid>/fd is a link whose target names the file held open on that
    // descriptor.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
    DIR* dir = opendir(fds.c_str());
    if (!dir) return sizes;
    while (const dirent* e = readdir(dir)) {
        char target[4096];
        const std::string link = fds + e->d_name;
        // readlink does not end its text with a null, so its length n builds the string; one byte
        // is kept spare.
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        // Such a file reads as "<its folder>/#<inode> (deleted)".
        const std::string path(target, std::size_t(n));
        struct stat st;
        // rfind(folder, 0) == 0 is a prefix test; stat through the fd link reaches the open file
        // itself, so its size is read even though the file has no name.
        if (path.rfind(folder, 0) == 0 && path.find("/#") != std::string::npos && stat(link.c_str(), &st) == 0)
            sizes.push_back(st.st_size);
    }
    closedir(dir);
    return sizes;
}

bool folder_lock_free(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB makes the try fail at once, instead of waiting, when another open of the folder
    // holds the lock; closing the descriptor gives back any lock just taken.
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

bool become_other_user()
{
    // The groups and the gid are dropped while still root, since after setuid they can no longer
    // be changed; the two final checks confirm the switch took effect.
    return setgroups(0, nullptr) == 0 && setgid(other_gid) == 0 && setuid(other_uid) == 0 && geteuid() == other_uid &&
           getegid() == other_gid;
}
