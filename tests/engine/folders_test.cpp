// Product folders and the geometry of the progress bar.
#include "engine_fixture.h"
#include "engine/folders.h"
#include "foundation/hl_types.h"
#include "engine/install_records.h"
#include "engine/manifest.h"
#include "engine/product_lock.h"
#include "engine/decisions.h"
#include "engine/dest_state.h"
#include "engine/stg.h"
#include "engine/streams.h"
#include "files/zip_io.h"
#include "support/disc_fixture.h"

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace {

bool is_dir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every entry below folder, sorted: what a run made shows as a difference.
std::vector<std::string> tree_listing(const std::string& folder)
{
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

class Folders : public engine_fixture {
protected:
    void add(const std::string& path, const std::string& sig = "A", int platform = 0)
    {
        file_history_struct h;
        h.versions.resize(1);
        h.versions[0].path = path;
        h.versions[0].sig_want = sig;
        h.versions[0].platform = platform;
        sim_info.push_back(h);
    }
};

TEST_F(Folders, CreatesTheChainTheWantedFoldersAndTheFixedOnes)
{
    dest_dir_path = tmp / "new/deeper/Product/";
    add("Top/Aircraft/Trainer/readme.txt");
    add("Top/Aircraft/Trainer/other.txt");
    add("Top/top_level.txt");
    add("Top/Old/gone.txt", "GONE");
    add("Top/Mac/app.bin", "A", os_mac);
    make_dirs();
    EXPECT_TRUE(alerts.alerts().empty());
    for (const char* d : {"Aircraft", "Aircraft/Trainer", "Output/FMS plans", "Output/logbooks", "Output/movies",
                          "Output/situations", "Resources/preferences"}) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(is_dir(dest_dir_path + d));
    }
    EXPECT_FALSE(is_dir(dest_dir_path + "Old"));
    EXPECT_FALSE(is_dir(dest_dir_path + "Mac"));
    make_dirs(); // everything exists already: no alert
    EXPECT_TRUE(alerts.alerts().empty());
}

// Files whose folders are missing could only fail to extract, after the
// licence and the questions: the run does not start, with one alert.
TEST_F(Folders, OneAlertForAllTheFoldersThatCannotBeMadeAndTheRunDoesNotStart)
{
    write_file(product + "Output", "a file where a folder belongs");
    write_file(product + "blocker", "");
    add("Top/blocker/a/x.txt");
    add("Top/blocker/b/x.txt");
    add("Top/fine/x.txt");
    EXPECT_EQ(make_dirs(), 0);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    const auto& a = alerts.alerts()[0];
    EXPECT_EQ(a.type, t_alert);
    EXPECT_EQ(a.lines.l2, "Error: Not a directory");
    EXPECT_EQ(a.lines.l3, "Install Location: " + product);
    EXPECT_EQ(a.lines.l4, "Install Path:" + product + "blocker/a"); // the first of six
    EXPECT_TRUE(is_dir(product + "fine")); // the walk went on, to log every failure
    EXPECT_TRUE(is_dir(product + "Resources/preferences"));
    xer.flush();
    const std::string logged = read_file(log_path);
    EXPECT_NE(logged.find("Could not make the folder " + product + "Output/situations"), std::string::npos);
}

TEST_F(Folders, ABrokenDestinationChainStopsTheRun)
{
    write_file(tmp / "blocker", "");
    dest_dir_path = tmp / "blocker/a/b/";
    add("Top/x/y.txt");
    EXPECT_EQ(make_dirs(), 0);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].lines.l4, "Install Path:" + tmp.path() + "/blocker/a");
}

// What an INSTALL would meet is judged as the folder is examined, without
// making anything, and it is what the folder alert then says.
TEST_F(Folders, WhatAnInstallWouldMeetIsKnownFromTheExaminationAndIsWhatItsAlertSays)
{
    write_file(tmp / "file", "");
    const std::string manifest = write_manifest("DIR Top/x/\nFILE 0 0 0 1 1 A y.txt\n");
    struct row {
        const char* name;
        std::string dest;
        int err;
    } rows[] = {
        {"the product folder", product, 0},
        {"a folder still to make", tmp / "new/deeper/Skylume/", 0},
        {"a regular file", tmp / "file/", ENOTDIR},
        {"a folder below a regular file", tmp / "file/a/Skylume/", ENOTDIR},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        alerts.alerts().clear();
        dest_dir_path = r.dest;
        ASSERT_EQ(read_directory(manifest, "t"), dir_ready);
        EXPECT_EQ(ENG_install_write_err(), r.err);
        EXPECT_EQ(make_dirs(), r.err == 0 ? 1 : 0);
        ENG_unlock_product_folder();
        if (r.err == 0) {
            EXPECT_TRUE(alerts.alerts().empty());
            continue;
        }
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].lines.l1, make_dir_failure);
        EXPECT_EQ(alerts.alerts()[0].lines.l2, make_dir_error_line(r.err));
    }
}

// A file system mounted read-only, in a child with a mount namespace of its
// own: known from the examination where INSTALL would write (a folder still
// to make, an empty one to fill, an older copy's folder), and what the
// folder alert then says where a folder is to be made (an older copy has all
// its folders: its files would fail to install). A product already up to
// date there is no error: INSTALL writes nothing in it, and its lock (flock
// on the folder) holds on a read-only mount.
TEST_F(Folders, AReadOnlyFileSystemIsKnownFromTheExaminationWhereInstallWouldWrite)
{
    if (geteuid() != 0 || std::system("unshare -m --propagation private true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs root and mount namespaces for a read-only bind mount";
    const std::string frozen = tmp / "frozen/", current = frozen + "Current/", older = frozen + "Older/";
    std::filesystem::create_directories(frozen + "Skylume");
    for (const std::string& copy : {current, older}) {
        std::filesystem::create_directories(copy + "x");
        for (const char* f : fixed_folders) std::filesystem::create_directories(copy + f);
    }
    write_file(current + "x/y.txt", "abc");
    write_file(older + "x/y.txt", "ab");
    const std::string manifest = write_manifest(std::string("DIR Top/x/\nFILE 0 0 0 1 1 ") + md5_abc + " y.txt\n");
    xer.flush();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // reports by its exit status: 0 all held, else the number of the first check that failed
        int failed = 1;
        if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount(frozen.c_str(), frozen.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
            mount(nullptr, frozen.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
            failed = 2;
            for (const std::string& dest : {frozen + "Skylume/", frozen + "New/", older, current}) {
                const int err = dest == current ? 0 : EROFS;
                const bool folders_there = dest == current || dest == older;
                dest_dir_path = dest;
                alerts.alerts().clear();
                if (read_directory(manifest, "t") != dir_ready || ENG_install_write_err() != err) break;
                ++failed;
                const int made = make_dirs();
                const bool alert_as_said = folders_there ? alerts.alerts().empty()
                                                         : alerts.alerts().size() == 1u &&
                                                               alerts.alerts()[0].lines.l2 == make_dir_error_line(err);
                if (made != (folders_there ? 1 : 0) || !alert_as_said) break;
                ENG_unlock_product_folder();
                ++failed;
            }
            if (failed == 10) failed = 0;
        }
        xer.flush();
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no read-only mount; 2, 4, 6: not known from the examination; 3, 5, "
                                          "7: not what the alert says; 8: the current product refused; 9: its "
                                          "INSTALL refused";
    EXPECT_EQ(ENG_dest_write_err(frozen + "Skylume/"), 0) << "read-only outside the child";
}

// INSTALL writes in the destination only where the examination found
// something for it to do: a folder to make, a file to install or to delete.
// A product already up to date is left as it is: INSTALL makes nothing there.
TEST_F(Folders, TheExaminationKnowsWhereInstallWouldWrite)
{
    const std::string manifest = write_manifest(std::string("DIR Top/\n") + "FILE 0 0 0 1 1 " + md5_abc +
                                                " x/current.txt\nFILE 0 0 0 1 1 " + md5_abc +
                                                " x/old.txt\nFILE 0 0 0 0 0 GONE x/old.txt\n");
    const auto up_to_date = [&] {
        std::filesystem::remove_all(product);
        put_file("x/current.txt", "abc");
        for (const char* f : fixed_folders) std::filesystem::create_directories(product + f);
    };
    using folders = std::set<std::string>;
    struct row {
        const char* name;
        std::function<void()> change;
        folders writes; // relative to the product folder
    } rows[] = {
        {"up to date", [] {}, {}},
        {"a fixed folder missing", [&] { std::filesystem::remove(product + "Output/movies"); }, {"Output/movies"}},
        {"a file changed", [&] { put_file("x/current.txt", "hello\n"); }, {"x"}},
        {"a file missing, its folder too", [&] { std::filesystem::remove_all(product + "x"); }, {"x"}},
        {"a file no longer wanted, there", [&] { put_file("x/old.txt", "abc"); }, {"x"}},
        {"a file changed and a fixed folder missing",
         [&] { put_file("x/current.txt", "hello\n"), std::filesystem::remove_all(product + "Output"); },
         {"x", "Output", "Output/FMS plans", "Output/logbooks", "Output/movies", "Output/situations"}},
        {"the product folder empty", [&] { std::filesystem::remove_all(product), std::filesystem::create_directory(product); }, {""}},
        {"the product folder missing", [&] { std::filesystem::remove_all(product); }, {""}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        up_to_date();
        r.change();
        const std::vector<std::string> before = tree_listing(tmp.path());
        dest_dir_path = product;
        ASSERT_EQ(read_directory(manifest, "t"), dir_ready);
        EXPECT_EQ(examined_folder.write_folders, r.writes);
        if (!r.writes.empty()) continue;
        ASSERT_EQ(make_dirs(), 1);
        ENG_unlock_product_folder();
        EXPECT_EQ(tree_listing(tmp.path()), before) << "INSTALL made something";
        ASSERT_EQ(choose_files(), 1);
        for (const file_history_struct& h : sim_info)
            EXPECT_FALSE(h.versions.back().want_install || h.versions.back().want_delete) << h.versions.back().path;
    }
}

// As a user who is not root: a destination in a folder that user may not
// write, or below one they may not look into, is known from the examination,
// and it is what the folder alert then says; one in their own folder is not.
// The engine runs in a child that has become that user.
TEST_F(Folders, AFolderTheUserMayNotWriteIsKnownFromTheExaminationAsThatUser)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    namespace fs = std::filesystem;
    const std::string locked = tmp / "locked/", hidden = tmp / "hidden/", own = tmp / "own/";
    fs::permissions(tmp.path(), fs::perms(0755)); // the test's own folder: that user passes through it
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms(0755));
    fs::create_directories(hidden);
    fs::permissions(hidden, fs::perms(0700));
    fs::create_directories(own);
    ASSERT_EQ(chown(own.c_str(), other_uid, other_gid), 0);
    const std::string manifest = write_manifest(std::string("DIR Top/x/\nFILE 0 0 0 1 1 ") + md5_abc + " y.txt\n");
    struct row {
        std::string dest;
        int err;
    } rows[] = {
        {locked + "Skylume/", EACCES}, // the default /Skylume/ for everyone but root
        {locked, EACCES},              // a product folder of root's
        {hidden + "Skylume/", EACCES},
        {own + "Skylume/", 0},
    };
    xer.flush();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // exit status: 0 all held, else 1 + 3 x the row + the check that failed
        if (!become_other_user()) _exit(1);
        int failed = 2;
        for (const row& r : rows) {
            dest_dir_path = r.dest;
            alerts.alerts().clear();
            if (read_directory(manifest, "t") != dir_ready || ENG_install_write_err() != r.err) break;
            ++failed;
            const int made = make_dirs();
            const bool alert_as_said = r.err == 0 ? alerts.alerts().empty()
                                                  : alerts.alerts().size() == 1u &&
                                                        alerts.alerts()[0].lines.l1 == make_dir_failure &&
                                                        alerts.alerts()[0].lines.l2 == make_dir_error_line(r.err);
            if (made != (r.err == 0 ? 1 : 0) || !alert_as_said) break;
            ENG_unlock_product_folder();
            failed += 2;
        }
        xer.flush();
        _exit(failed == 14 ? 0 : failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: could not become the other user; 2 + 3 x row: not known from the "
                                          "examination; 3 + 3 x row: not what the alert says";
    EXPECT_TRUE(fs::is_directory(own + "Skylume/Output/FMS plans")) << "the user's own folder was not filled";
    EXPECT_FALSE(fs::exists(locked + "Skylume"));
    EXPECT_EQ(ENG_dest_write_err(locked + "Skylume/"), 0) << "root may write there";
}

// A product folder of root's whose folders are the user's, as an
// administrator may hand a copy over: INSTALL is judged where it would write
// (the folders of the files it installs or deletes, the nearest level of
// each folder it makes), as that user, in a child that has become them. An
// update that writes only in the user's folders is offered and installs; one
// that would write in a folder of root's is refused before anything is made.
class WriteVerdict : public disc_install_fixture {
protected:
    // "Locked", "Retired" or "Output" belong to root when named here; every
    // other folder below the product folder is the user's.
    struct layout {
        const char* name;
        std::set<std::string> roots_folders;
        bool fixed_folders = true;           // Output and Resources with their folders, as INSTALL makes them
        const char* locked_file = "fixed\n"; // Locked/fixed.txt: current, or an older listed version
        int err;
    };
    void lay_out(const std::string& folder, const layout& l)
    {
        namespace fs = std::filesystem;
        for (const char* f : {"Aircraft", "Locked", "Retired"}) fs::create_directories(folder + f);
        write_file(folder + "Aircraft/plane.txt", "old plane\n"); // an older listed version: installed
        write_file(folder + "Locked/fixed.txt", l.locked_file);
        write_file(folder + "Retired/old.dat", "old data\n"); // listed as gone: deleted
        if (l.fixed_folders)
            for (const char* f : fixed_folders) fs::create_directories(folder + f);
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            const std::string rel = e.path().lexically_relative(folder);
            const std::string top = rel.substr(0, rel.find('/'));
            if (l.roots_folders.count(top)) continue;
            ASSERT_EQ(lchown(e.path().c_str(), other_uid, other_gid), 0) << rel;
        }
    }
};

TEST_F(WriteVerdict, InstallIsJudgedInTheFoldersItWritesInAsTheUserWhoRunsIt)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    namespace fs = std::filesystem;
    make_disc(disc, set,
              {{"Aircraft/plane.txt", "new plane\n", 0100644, 0, {md5_of("old plane\n")}, false, 0},
               {"Locked/fixed.txt", "fixed\n", 0100644, 0, {md5_of("old fixed\n")}, false, 0},
               {"Retired/old.dat", "", 0100644, 0, {md5_of("old data\n")}, true, 0}});
    const layout layouts[] = {
        {"an update in the user's folders below root's product folder", {"Locked"}, true, "fixed\n", 0},
        {"a fixed folder to make in the user's Output", {"Locked"}, false, "fixed\n", 0},
        {"a file to install in a folder of root's", {"Locked"}, true, "old fixed\n", EACCES},
        {"a file to delete in a folder of root's", {"Locked", "Retired"}, true, "fixed\n", EACCES},
        {"a fixed folder to make in root's product folder", {"Locked", "Output"}, false, "fixed\n", EACCES},
    };
    fs::permissions(tmp.path(), fs::perms(0755)); // that user passes through the test's folder
    std::vector<std::string> folders;
    for (const layout& l : layouts) {
        folders.push_back(tmp / ("copy" + std::to_string(folders.size()) + "/"));
        lay_out(folders.back(), l);
    }
    // Layouts without the fixed folders: the user's Output is there, one of its folders is not.
    fs::create_directories(folders[1] + "Output");
    fs::create_directories(folders[1] + "Resources/preferences");
    for (const char* f : {"Output", "Resources", "Resources/preferences"})
        ASSERT_EQ(chown((folders[1] + f).c_str(), other_uid, other_gid), 0);
    fs::create_directories(folders[4] + "Resources/preferences");
    const std::string users_temp = tmp / "temp/", report = users_temp + "report.txt";
    fs::create_directories(users_temp);
    ASSERT_EQ(chown(users_temp.c_str(), other_uid, other_gid), 0);
    xer.flush();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // writes what went wrong, a line each, to the report
        if (!become_other_user()) _exit(1);
        temp_path = users_temp;
        std::string wrong;
        for (size_t i = 0; i < folders.size(); ++i) {
            const layout& l = layouts[i];
            dest_dir_path = folders[i];
            const bool read = zip_to_file(dvd_path + install_name + "/directory.txt.zip", temp_path, nullptr, 0) == 0 &&
                              read_directory(temp_path + "directory.txt", "t") == dir_ready;
            const int err = read ? ENG_install_write_err() : -1;
            if (err != l.err) wrong += std::string(l.name) + ": judged " + std::to_string(err) + "\n";
            if (l.err != 0) continue;
            next = next_class{};
            dest_at_install = dest_record_struct{};
            if (run_install() != 1 || stg.install_error || !alerts.alerts().empty())
                wrong += std::string(l.name) + ": the install failed\n";
            ENG_unlock_product_folder();
            alerts.alerts().clear();
        }
        write_file(report, wrong);
        xer.flush();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "could not become the other user";
    EXPECT_EQ(read_file(report), "");
    for (size_t i : {0, 1}) {
        SCOPED_TRACE(layouts[i].name);
        EXPECT_EQ(read_file(folders[i] + "Aircraft/plane.txt"), "new plane\n");
        EXPECT_FALSE(fs::exists(folders[i] + "Retired/old.dat"));
        EXPECT_TRUE(fs::is_directory(folders[i] + "Output/movies"));
    }
    EXPECT_EQ(read_file(folders[2] + "Aircraft/plane.txt"), "old plane\n") << "a refused copy was written";
}

// A destination the file layer cannot use would have every file examined as
// unreadable and every extraction fail: it is refused before anything is made.
TEST_F(Folders, ADestinationTheFileLayerCannotUseIsRefusedUpFront)
{
    const std::string too_long = tmp / (std::string(250, 'n') + "/" + std::string(250, 'm') + "/");
    const std::string cases[] = {tmp / "Sky:lume/", tmp / "Sky\\lume/", too_long, ""};
    add("Top/x/y.txt");
    for (const std::string& dest : cases) {
        SCOPED_TRACE(dest.substr(0, 60));
        alerts.alerts().clear();
        dest_dir_path = dest;
        EXPECT_EQ(make_dirs(), 0);
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].lines.l2, "Please choose another folder.");
        EXPECT_TRUE(dest.empty() || !std::filesystem::exists(dest));
    }
}

// Folders as deep as the system can name are made, with two descriptors open
// at a time; deeper ones are refused without a system call.
TEST_F(Folders, DeepFoldersAreMadeAndTooDeepOnesRefused)
{
    std::string deep;
    while (product.size() + deep.size() < PATH_MAX - 20) deep += "d/";
    add("Top/" + deep + "f.txt");
    std::string too_deep;
    for (int i = 0; i < 2100; ++i) too_deep += "e/";
    add("Top/" + too_deep + "f.txt");
    EXPECT_EQ(make_dirs(), 0);
    EXPECT_TRUE(is_dir(product + deep));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].lines.l2, "Error: File name too long");
    EXPECT_FALSE(is_dir(product + "e"));
}

// A 128 KB folder line once cost gigabytes: every prefix of it was copied into
// the folder set. Memory is measured in a child, as the growth of its peak
// resident size, so that no other test's peak hides it.
TEST_F(Folders, ALongFolderLineCostsMemoryInProportionToItsLength)
{
    std::string path = "Top/";
    for (int i = 0; i < 64 * 1024; ++i) path += "a/";
    add(path + "f.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        const int r = make_dirs();
        getrusage(RUSAGE_SELF, &after);
        const long grown_kb = after.ru_maxrss - before.ru_maxrss;
        const bool one_alert = alerts.alerts().size() == 1u;
        _exit(r == 0 && one_alert && grown_kb < 32 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The examination found one folder; another installer's run renamed it away
// since. Filling a fresh folder under the old name from that examination would
// leave half a product: the run is refused, and nothing is made.
TEST_F(Folders, AFolderReplacedSinceItWasExaminedIsRefused)
{
    add("Top/x/y.txt");
    examined_folder = examined_folder_struct{};
    struct stat st;
    ASSERT_EQ(stat(product.c_str(), &st), 0);
    examined_folder.existed = 1;
    examined_folder.dev = st.st_dev;
    examined_folder.ino = st.st_ino;
    ASSERT_EQ(rename(product.c_str(), (tmp / "Skylume 9").c_str()), 0);
    EXPECT_EQ(make_dirs(), 0);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].lines.l2, "Please choose the folder again, so that I examine it afresh.");
    EXPECT_FALSE(std::filesystem::exists(product));
    std::filesystem::create_directories(product); // another folder under the same name
    EXPECT_EQ(make_dirs(), 0);
    EXPECT_FALSE(is_dir(product + "x"));
    ASSERT_EQ(alerts.alerts().size(), 2u); // the new folder is not the examined one either
    EXPECT_EQ(alerts.alerts()[1].lines.l1, alerts.alerts()[0].lines.l1);
}

TEST(ProgressBar, Geometry)
{
    struct bar_case {
        float lo, value, hi;
        float fraction;
    };
    const bar_case cases[] = {{5, 5, 5, 0.52f}, {0, 0, 10, 0.04f}, {0, -3, 10, 0.04f},
                              {0, 5, 10, 0.52f}, {0, 10, 10, 1.0f}, {0, 20, 10, 1.0f}};
    for (const bar_case& c : cases) {
        SCOPED_TRACE(c.value);
        const progress_frame f = dir_progress_geometry(c.lo, c.value, c.hi, 0, "a", "c", 1024, 768);
        EXPECT_FLOAT_EQ(f.panel_x, 276);
        EXPECT_FLOAT_EQ(f.panel_y, 335);
        EXPECT_FLOAT_EQ(f.bar_left, 286);
        EXPECT_FLOAT_EQ(f.bar_right, 738);
        EXPECT_FLOAT_EQ(f.bar_y, 350);
        EXPECT_NEAR(f.fill_end, 286 + 452 * c.fraction, 1e-3);
    }
    EXPECT_EQ(dir_progress_geometry(0, 0, 1, 0, "", "", 1024, 768).line2, "Currently SCANNING the directory text file.");
    EXPECT_EQ(dir_progress_geometry(0, 0, 1, 1, "", "", 1024, 768).line2, "Currently EXAMINING the hard disk.");
    const progress_frame other = dir_progress_geometry(0, 0, 1, 7, "one", "three", 1280, 1024);
    EXPECT_EQ(other.line2, "");
    EXPECT_EQ(other.line1, "one");
    EXPECT_EQ(other.line3, "three");
    EXPECT_FLOAT_EQ(other.text_x, 416);
}

} // namespace
