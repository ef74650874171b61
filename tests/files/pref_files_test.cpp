// Preference files: the installer set in a temporary HOME with stand-in
// variables bound the way the installer and the download client bind theirs,
// command-line overrides, odd lines, safe writing, and the display set.
#include "files/pref_files.h"

#include "foundation/cmdline.h"
#include "foundation/hl_types.h"
#include "foundation/log_text.h"
#include "support/testkit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// Stands in for the installer's settings and the download client's proxy fields.
struct bound_vars {
    // Every int starts at 7, so any key that a read leaves alone shows up as 7.
    int use_max_cpu = 7, rename_folder = 7, stream_count = 7, log_actions = 7, always_ask_dir = 7;
    std::string dest_dir_path, proxy_host, proxy_port_text;
    int proxy_port = 7;
};

// Recomputed from HOME at each call, because the fixture and some tests change HOME. bind_path
// receives this function rather than a fixed path.
std::string prefs_file() { return std::string(std::getenv("HOME")) + "/.skylume/Skylume Installer.prf"; }

// The two lines every preference file begins with. A file with another version line sets nothing.
const std::string header = "I\n9001 version\n";

class InstallerPrefs : public ::testing::Test {
protected:
    // Points HOME at a new temporary folder, then binds the path function and nine keys to the
    // fields of v.
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        old_home = home ? home : "";
        setenv("HOME", dir.path().c_str(), 1);
        mkdir((dir / ".skylume").c_str(), 0755);
        cmdline.clear();
        // Bindings left by another test point at fields of an object that no longer exists, so
        // they are dropped before binding.
        pref.unbind_all();
        pref.bind_path(pref_set_installer, prefs_file);
        pref.bind_int(pref_set_installer, "_use_max_cpu", &v.use_max_cpu);
        pref.bind_int(pref_set_installer, "_rename_folder", &v.rename_folder);
        pref.bind_int(pref_set_installer, "_stream_count", &v.stream_count);
        pref.bind_int(pref_set_installer, "_log_actions", &v.log_actions);
        pref.bind_int(pref_set_installer, "_always_ask_dir", &v.always_ask_dir);
        pref.bind_string(pref_set_installer, "_dest_dir_path", &v.dest_dir_path);
        pref.bind_string(pref_set_installer, "_proxy_host", &v.proxy_host);
        pref.bind_string(pref_set_installer, "_proxy_port", &v.proxy_port_text);
        pref.bind_int(pref_set_installer, "_proxy_port_int", &v.proxy_port);
    }
    void TearDown() override
    {
        // Unbinds before v is destroyed, so no binding outlives its field.
        pref.unbind_all();
        cmdline.clear();
        setenv("HOME", old_home.c_str(), 1);
    }
    void command_line(std::vector<const char*> args)
    {
        // The program name goes in as argv[0], ahead of the options.
        args.insert(args.begin(), "installer");
        cmdline.init_unix(static_cast<int>(args.size()), args.data());
    }
    temp_dir dir;
    std::string old_home;
    bound_vars v;
};

TEST_F(InstallerPrefs, WriteThenReadRestoresEveryKey)
{
    // The fields in order: the five ints 1, 0, 3, 1, 1; a destination with two trailing blanks;
    // two empty proxy strings; and port 8080.
    v = {1, 0, 3, 1, 1, "/home/u/My Sky  ", "", "", 8080};
    pref.IO_set(pref_set_installer, 1);
    // The empty proxy strings are left out of the file, and the trailing blanks of the destination
    // are written as they are.
    EXPECT_EQ(read_file(prefs_file()), header +
                                           "_use_max_cpu 1\n_rename_folder 0\n_stream_count 3\n_log_actions 1\n"
                                           "_always_ask_dir 1\n_dest_dir_path /home/u/My Sky  \n_proxy_port_int 8080\n");

    bound_vars read_back;
    read_back.proxy_host = "kept";
    // Every field goes back to its sentinel, so each value checked below must come from the file.
    v = read_back;
    pref.IO_set(pref_set_installer, 0);
    EXPECT_EQ(v.use_max_cpu, 1);
    EXPECT_EQ(v.rename_folder, 0);
    EXPECT_EQ(v.stream_count, 3);
    EXPECT_EQ(v.log_actions, 1);
    EXPECT_EQ(v.always_ask_dir, 1);
    EXPECT_EQ(v.dest_dir_path, "/home/u/My Sky  ");
    EXPECT_EQ(v.proxy_host, "kept"); // not in the file: left as it was
    EXPECT_EQ(v.proxy_port, 8080);

    v.proxy_host = "proxy.example";
    v.proxy_port_text = "3128";
    // Once the proxy strings are non-empty they are written, and a read brings them back.
    pref.IO_set(pref_set_installer, 1);
    v.proxy_host = v.proxy_port_text = "";
    pref.IO_set(pref_set_installer, 0);
    EXPECT_EQ(v.proxy_host, "proxy.example");
    EXPECT_EQ(v.proxy_port_text, "3128");
    struct stat st;
    EXPECT_NE(stat((prefs_file() + ".tmp").c_str(), &st), 0); // no temporary file left
}

TEST_F(InstallerPrefs, OddLines)
{
    struct odd_case {
        const char* name;
        std::string file;
        int stream_count, use_max_cpu;
        const char* dest;
    };
    // A key without a value reads as 0 and digits followed by letters read as their digits. A
    // number beyond int is clamped to INT_MAX or INT_MIN. CR and NUL each end a line like LF, and
    // keys match only with the exact case. A wrong version, an empty file, a truncated header or
    // binary data sets nothing.
    const odd_case cases[] = {
        {"later line wins", header + "_stream_count 3\n_stream_count 2\n", 2, 7, ""},
        {"blanks around a value", header + "_dest_dir_path  \t  /a b/c  \n", 7, 7, "/a b/c  "},
        {"key without a value", header + "_use_max_cpu\n_stream_count 1\n", 1, 0, ""},
        {"digits then letters", header + "_stream_count 3x\n", 3, 7, ""},
        {"no digits", header + "_stream_count x\n", 0, 7, ""},
        {"negative", header + "_stream_count -3\n", -3, 7, ""},
        {"beyond int", header + "_stream_count 99999999999\n_use_max_cpu -99999999999\n", INT_MAX, INT_MIN, ""},
        {"CR LF, blank lines, indent", "I\r\n9001 version\r\n\r\n  _stream_count 4\r\n\r\n\t_use_max_cpu 1\r\n", 4, 1, ""},
        {"lone CR and NUL ends", header + "_stream_count 5\r_use_max_cpu 1" + std::string(1, '\0') + "x", 5, 1, ""},
        {"no line end at the end", header + "_stream_count 6", 6, 7, ""},
        {"keys are case-sensitive", header + "_USE_MAX_CPU 1\n_Stream_Count 2\n", 7, 7, ""},
        {"unknown keys ignored", header + "_other 5\n_stream_count 1\n", 1, 7, ""},
        {"other version", "I\n9000 version\n_stream_count 1\n", 7, 7, ""},
        {"empty file", "", 7, 7, ""},
        {"truncated header", "I\n", 7, 7, ""},
        {"binary file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 7, 7, ""},
    };
    for (const odd_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(prefs_file(), c.file);
        // Reset before every case, so that a field a case does not touch is checked as 7.
        v = bound_vars();
        pref.IO_set(pref_set_installer, 0);
        EXPECT_EQ(v.stream_count, c.stream_count);
        EXPECT_EQ(v.use_max_cpu, c.use_max_cpu);
        EXPECT_EQ(v.dest_dir_path, c.dest);
    }

    v = bound_vars();
    // Makes sure a file exists whatever the cases left, so the unlink must succeed.
    write_file(prefs_file(), "");
    ASSERT_EQ(unlink(prefs_file().c_str()), 0);
    mkdir(prefs_file().c_str(), 0755); // a folder in the file's place
    // With a folder in the file's place, the read sets nothing.
    pref.IO_set(pref_set_installer, 0);
    EXPECT_EQ(v.stream_count, 7);
}

TEST_F(InstallerPrefs, CommandLineOverridesWinAndAreSaved)
{
    // "--pref:_use_max_cpu" with no value sets 0, the same as a file line with no value.
    command_line({"--pref:_stream_count=2", "--pref:_use_max_cpu", "--pref:_dest_dir_path=/opt/sky dir/"});
    pref.IO_set(pref_set_installer, 0); // no file yet
    EXPECT_EQ(v.stream_count, 2);
    EXPECT_EQ(v.use_max_cpu, 0);
    EXPECT_EQ(v.dest_dir_path, "/opt/sky dir/");
    // A key the command line does not name keeps its sentinel.
    EXPECT_EQ(v.rename_folder, 7);

    write_file(prefs_file(), header + "_stream_count 4\n_rename_folder 0\n");
    v = bound_vars();
    // The file says 4, but the command line's 2 wins. rename_folder, which the command line does
    // not name, is taken from the file.
    pref.IO_set(pref_set_installer, 0);
    EXPECT_EQ(v.stream_count, 2);
    EXPECT_EQ(v.rename_folder, 0);

    pref.IO_set(pref_set_installer, 1);
    // A save writes the overridden value, so the override lasts beyond this run.
    EXPECT_NE(read_file(prefs_file()).find("_stream_count 2\n"), std::string::npos);
}

TEST_F(InstallerPrefs, ValueWithALineEndIsNotWritten)
{
    // Each of these ends a line for the reader, so the rest would become a key of its own.
    const std::string line_ends[] = {"\n", "\r", std::string(1, '\0')};
    xer_capture log;
    for (const std::string& line_end : line_ends) {
        // Traced as the character code: 10, 13 or 0.
        SCOPED_TRACE(static_cast<int>(line_end[0]));
        const std::size_t logged_before = log.text().size();
        v = bound_vars();
        // Written raw, the part after the line end would read back as a _stream_count line of its
        // own.
        v.dest_dir_path = "/a" + line_end + "_stream_count 4";
        pref.IO_set(pref_set_installer, 1);
        const std::string text = read_file(prefs_file());
        // The whole key is left out, not cut at the line end.
        EXPECT_EQ(text.find("_dest_dir_path"), std::string::npos);
        EXPECT_NE(text.find("_proxy_port_int 7\n"), std::string::npos); // the other keys are written
        EXPECT_NE(log.text().substr(logged_before).find("prefs: refused to save _dest_dir_path"), std::string::npos);

        v.stream_count = 1;
        // The file's own _stream_count 7 is read back, not the 4 hidden in the refused value.
        pref.IO_set(pref_set_installer, 0);
        EXPECT_EQ(v.stream_count, 7);
    }
}

TEST_F(InstallerPrefs, PathTheReaderRefusesIsNotSavedEither)
{
    const std::string before = header + "_stream_count 3\n";
    // A HOME containing ':' or '\' makes the preference path one that the reader refuses.
    for (const char* folder : {"a:b", "a\\b"}) {
        SCOPED_TRACE(folder);
        const std::string home = dir / folder;
        mkdir(home.c_str(), 0755);
        mkdir((home + "/.skylume").c_str(), 0755);
        // HOME changes inside the test; TearDown puts back the value saved in SetUp.
        setenv("HOME", home.c_str(), 1);
        write_file(prefs_file(), before);
        xer_capture log;

        v.stream_count = 5;
        pref.IO_set(pref_set_installer, 1);
        // Still stream_count 3, although 5 was being saved.
        EXPECT_EQ(read_file(prefs_file()), before); // written nowhere, the old file untouched
        struct stat st;
        EXPECT_NE(stat((prefs_file() + ".tmp").c_str(), &st), 0);
        const std::string text = log.text();
        EXPECT_NE(text.find("prefs: bad folder character in path: " + UTL_log_text(prefs_file())), std::string::npos)
            << text;
        EXPECT_NE(text.find("prefs: could not save "), std::string::npos);

        pref.IO_set(pref_set_installer, 0);
        // The read is refused too, so 5 stays instead of the file's 3.
        EXPECT_EQ(v.stream_count, 5); // the read refuses it the same way
    }
}

TEST_F(InstallerPrefs, FailedOpenAlertNamesThePreferenceFile)
{
    const std::string before = header + "_stream_count 3\n";
    write_file(prefs_file(), before);
    mkdir((prefs_file() + ".tmp").c_str(), 0755); // the temporary file cannot be opened, even by root
    alert_recorder alerts;
    pref.IO_set(pref_set_installer, 1);
    // rfind(text, 0) == 0 is a starts-with test. The second line of the alert is exactly the
    // preference path.
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].lines.l1.rfind("I could not save the file!", 0), 0u);
    EXPECT_EQ(alerts.alerts()[0].lines.l2, prefs_file());
    EXPECT_EQ(read_file(prefs_file()), before);
}

// A save by a user who may not write the preference file (made read-only)
// fails with the cannot-save alert and leaves it as it was; a save that may
// replace it keeps its permission bits. Run as an unprivileged user, since
// root may write any file.
TEST_F(InstallerPrefs, ReadOnlyFileIsKeptAndModesSurviveASave)
{
    // Changing a file's owner to another user needs privilege, so the parent runs as root, and
    // each save runs in a child that takes this id.
    const uid_t nobody = 65534;
    struct mode_case {
        mode_t mode;
        bool saved; // false: the alert, and the old bytes
    };
    // The read-only modes must refuse the save. The writable ones must be saved and keep their
    // bits.
    const mode_case cases[] = {{0444, false}, {0400, false}, {0640, true}, {0600, true}, {0664, true}};
    // The folders are given to that user so that the child may create the temporary file beside
    // the preference file.
    ASSERT_EQ(chown(dir.path().c_str(), nobody, nobody), 0);
    ASSERT_EQ(chown((dir / ".skylume").c_str(), nobody, nobody), 0);
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string before = header + "_stream_count 3\n";
        write_file(prefs_file(), before);
        ASSERT_EQ(chown(prefs_file().c_str(), nobody, nobody), 0);
        ASSERT_EQ(chmod(prefs_file().c_str(), c.mode), 0);
        v.stream_count = 4;

        // The id change stays in the child, so the parent keeps its privilege for the next case.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The gid is set first, because once setuid has dropped root, setgid is no longer
            // allowed.
            if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
            alert_recorder alerts;
            pref.IO_set(pref_set_installer, 1);
            const auto& a = alerts.alerts();
            const bool alerted = a.size() == 1 && a[0].lines.l1.rfind("I could not save the file!", 0) == 0 &&
                                 a[0].lines.l2 == prefs_file() && a[0].type == t_alert;
            // A refused mode passes only with exactly the one cannot-save alert of type t_alert
            // naming the file. A saved mode passes only without that alert. _exit runs no exit
            // handlers, so the child leaves test state alone.
            _exit(alerted == !c.saved && (c.saved || a.size() == 1) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become unprivileged; 1: wrong alerts";

        struct stat st;
        ASSERT_EQ(stat(prefs_file().c_str(), &st), 0);
        // The 07777 mask compares the permission bits together with the setuid, setgid and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        const std::string after = read_file(prefs_file());
        if (c.saved)
            EXPECT_NE(after.find("_stream_count 4\n"), std::string::npos);
        else
            EXPECT_EQ(after, before);
        EXPECT_NE(stat((prefs_file() + ".tmp").c_str(), &st), 0);
    }
}

TEST_F(InstallerPrefs, SaveThroughASymbolicLinkUpdatesItsTarget)
{
    const std::string target = dir / "elsewhere.prf";
    write_file(target, header + "_stream_count 3\n");
    // The preference path is the user's own link to target.
    ASSERT_EQ(symlink(target.c_str(), prefs_file().c_str()), 0);
    v.stream_count = 4;
    pref.IO_set(pref_set_installer, 1);

    struct stat st;
    ASSERT_EQ(lstat(prefs_file().c_str(), &st), 0);
    // After the save the path is still a link, not a regular file put in its place.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(read_file(target).find("_stream_count 4\n"), std::string::npos);
    // No temporary file is left beside the target or beside the link.
    EXPECT_NE(stat((target + ".tmp").c_str(), &st), 0);
    EXPECT_NE(stat((prefs_file() + ".tmp").c_str(), &st), 0);
    v.stream_count = 1;
    pref.IO_set(pref_set_installer, 0);
    EXPECT_EQ(v.stream_count, 4);
}

// Links another user could have planted: the preference file linked to a file
// of another user's, or to the user's own file through another user's link, is
// not saved (the cannot-save alert, nothing changed); a link planted at the
// temporary name is removed, never written through, and the save goes on.
TEST_F(InstallerPrefs, PlantedLinksAreNeverWrittenThrough)
{
    const std::string victim = dir / "victim";
    write_file(victim, "keep");
    // Handing victim to uid 65534 makes it another user's file.
    ASSERT_EQ(chown(victim.c_str(), 65534, 65534), 0);
    v.stream_count = 4;
    {
        SCOPED_TRACE("the preference file is a link to another user's file");
        ASSERT_EQ(symlink(victim.c_str(), prefs_file().c_str()), 0);
        alert_recorder alerts;
        pref.IO_set(pref_set_installer, 1);
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].lines.l1.rfind("I could not save the file!", 0), 0u);
        EXPECT_EQ(read_file(victim), "keep");
        // Clears the link for the next block.
        unlink(prefs_file().c_str());
    }
    {
        SCOPED_TRACE("another user's link to the user's own file");
        const std::string own = dir / "own.prf";
        write_file(own, header + "_stream_count 3\n");
        ASSERT_EQ(symlink(own.c_str(), prefs_file().c_str()), 0);
        // lchown changes the owner of the link itself, not of its target.
        ASSERT_EQ(lchown(prefs_file().c_str(), 65534, 65534), 0);
        alert_recorder alerts;
        pref.IO_set(pref_set_installer, 1);
        EXPECT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(read_file(own), header + "_stream_count 3\n");
        unlink(prefs_file().c_str());
    }
    {
        SCOPED_TRACE("a link planted at the temporary name");
        // A link at the temporary name, pointing at victim.
        ASSERT_EQ(symlink(victim.c_str(), (prefs_file() + ".tmp").c_str()), 0);
        pref.IO_set(pref_set_installer, 1);
        EXPECT_EQ(read_file(victim), "keep");
        struct stat st;
        ASSERT_EQ(lstat(prefs_file().c_str(), &st), 0);
        // The save leaves a regular file at the preference path, and the planted link is gone.
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_NE(read_file(prefs_file()).find("_stream_count 4\n"), std::string::npos);
        EXPECT_NE(lstat((prefs_file() + ".tmp").c_str(), &st), 0);
    }
}

// What stands in the preference file's place when a save may not write it:
// refused at once (a FIFO is never opened, so nothing waits for a reader),
// with the path and what stands there in the log, and nothing changed. The
// save runs in a child under a time bound, so that a save that blocks fails
// the test instead of hanging it.
TEST_F(InstallerPrefs, ARefusedSaveNamesThePathAndWhatStandsThere)
{
    const std::string own = dir / "own.prf", fifo = dir / "fifo";
    write_file(own, header + "_stream_count 3\n");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct refusal_case {
        const char* name;
        // Creates whatever stands at the preference path for the case.
        std::function<void(const std::string& at)> make;
        std::string what;
    };
    const refusal_case cases[] = {
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "a FIFO"},
        {"a folder", [](const std::string& at) { ASSERT_EQ(mkdir(at.c_str(), 0700), 0); }, "a folder"},
        {"another user's link",
         [&](const std::string& at) {
             // The link points at the user's own file, but it belongs to uid 65534.
             ASSERT_EQ(symlink(own.c_str(), at.c_str()), 0);
             ASSERT_EQ(lchown(at.c_str(), 65534, 65534), 0);
         },
         "another user's link"},
        {"the user's link to a FIFO",
         [&](const std::string& at) { ASSERT_EQ(symlink(fifo.c_str(), at.c_str()), 0); },
         "a link to a FIFO (" + fifo + ")"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all also clears a folder or FIFO left at the path by the previous case.
        std::filesystem::remove_all(prefs_file());
        c.make(prefs_file());
        xer_capture log;
        alert_recorder alerts;
        v.stream_count = 4;
        // Saving in a child lets a save that blocks be killed instead of hanging the test.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pref.IO_set(pref_set_installer, 1);
            // Flushed by hand, since _exit runs no exit-time flushing.
            xer.flush();
            // The alert count can only be seen in the child, so it leaves through the exit code.
            _exit(alerts.alerts().size() == 1 ? 0 : 1);
        }
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        pid_t ended = 0;
        // Polls with WNOHANG until the child ends or 10 s pass.
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended == 0) {
            // The child is killed and reaped, so no stray process or zombie is left behind.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the save blocked";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "not one cannot-save alert";
        const std::string text = log.text();
        // The log names the path and what stands there, worded by the case's what text.
        const std::string refusal = "prefs: " + prefs_file() + " is " + c.what + ", which the program may not write";
        EXPECT_NE(text.find(refusal + "; not saved\n"), std::string::npos) << text;
        const std::string kept = "prefs: could not save " + prefs_file() + "; the previous file is kept\n";
        EXPECT_NE(text.find(kept), std::string::npos) << text;
        EXPECT_EQ(read_file(own), header + "_stream_count 3\n");
        struct stat st;
        EXPECT_NE(lstat((prefs_file() + ".tmp").c_str(), &st), 0);
    }
}

TEST_F(InstallerPrefs, FailedWriteKeepsThePreviousFile)
{
    const std::string before = header + "_stream_count 3\n";
    write_file(prefs_file(), before);
    // 4000 bytes alone exceed the 100-byte file limit set in the child.
    v.dest_dir_path = std::string(4000, 'd'); // more than the file-size limit below lets through

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The signal and the limit change only in the child, so the parent writes freely
        // afterwards.
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG, like a full disk
        const rlimit small{100, 100};
        setrlimit(RLIMIT_FSIZE, &small);
        pref.IO_set(pref_set_installer, 1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The failed save leaves the previous bytes whole.
    EXPECT_EQ(read_file(prefs_file()), before);
    struct stat st;
    EXPECT_NE(stat((prefs_file() + ".tmp").c_str(), &st), 0);
}

TEST_F(InstallerPrefs, UnboundFileOrKeysTouchNothing)
{
    xer_capture log;
    // Each of these returns 0: a string key bound as an int, an unknown key, and set 12. The log
    // names the installer set as 11.
    EXPECT_EQ(pref.bind_int(pref_set_installer, "_dest_dir_path", &v.stream_count), 0);
    EXPECT_EQ(pref.bind_int(pref_set_installer, "_no_such_key", &v.stream_count), 0);
    EXPECT_EQ(pref.bind_int(12, "_stream_count", &v.stream_count), 0);
    EXPECT_NE(log.text().find("prefs: set 11 has no int key _dest_dir_path"), std::string::npos);

    pref.unbind_all();
    pref.bind_path(pref_set_installer, prefs_file);
    pref.bind_int(pref_set_installer, "_stream_count", &v.stream_count);
    pref.IO_set(pref_set_installer, 1); // only the bound key is written
    // Only the one key still bound appears after the header.
    EXPECT_EQ(read_file(prefs_file()), header + "_stream_count 7\n");

    pref.unbind_all();
    pref.IO_set(pref_set_installer, 1);
    pref.IO_set(pref_set_installer, 2);
    // With nothing bound, neither call touches the file; the save logs that no file is bound.
    EXPECT_EQ(read_file(prefs_file()), header + "_stream_count 7\n");
    EXPECT_NE(log.text().find("prefs: the installer preferences have no file bound"), std::string::npos);
}

TEST(DisplayPrefs, SizesOutsideTheRangeFallBack)
{
    temp_dir dir;
    // Resources exists, but its preferences folder does not yet.
    mkdir((dir / "Resources").c_str(), 0755);
    const std::string file = dir / "Resources/preferences/Res Skysuite.prf";

    HL_reset_globals();
    app_path = dir.path() + "/";
    mnw.x_res_req = 1280;
    mnw.y_res_req = 1024;
    mnw.lang = 3;
    mnw.keylist_up = 1;
    pref.IO_set(pref_set_display, 1); // makes the missing preferences folder
    // The save itself sets prefs_found to 1, and this value is also written to the file.
    EXPECT_EQ(mnw.prefs_found, 1);
    const std::string text = read_file(file);
    EXPECT_NE(text.find("_x_res_req_ALL 1280\n_y_res_req_ALL 1024\n_col_res_req 0\n"), std::string::npos);
    EXPECT_NE(text.find("_prefs_found 1\n"), std::string::npos);

    // Zeroed first so that every value below must come from the file.
    mnw.x_res_req = mnw.y_res_req = mnw.lang = mnw.keylist_up = mnw.prefs_found = 0;
    pref.IO_set(pref_set_display, 0);
    EXPECT_EQ(mnw.x_res_req, 1280);
    EXPECT_EQ(mnw.y_res_req, 1024);
    EXPECT_EQ(mnw.lang, 3);
    EXPECT_EQ(mnw.keylist_up, 1);
    EXPECT_EQ(mnw.prefs_found, 1);

    struct size_case {
        int stored, want_x, want_y;
    };
    // A stored 500 or 10000 falls back to 1024 by 768, while 600 and 9999 are kept.
    const size_case cases[] = {{500, 1024, 768}, {10000, 1024, 768}, {600, 600, 600}, {9999, 9999, 9999}};
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string n = std::to_string(c.stored);
        write_file(file, "I\n9001 version\n_x_res_req_ALL " + n + "\n_y_res_req_ALL " + n + "\n");
        pref.IO_set(pref_set_display, 0);
        EXPECT_EQ(mnw.x_res_req, c.want_x);
        EXPECT_EQ(mnw.y_res_req, c.want_y);
    }
    // Clears the globals this test set, so later tests start from the reset state.
    app_path.clear();
    HL_reset_globals();
}

} // namespace
