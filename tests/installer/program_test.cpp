// program_test.cpp - the installer as a real process on a real X server
// (Xvfb, Mesa's software GL, no window manager): it starts, draws its first
// frame, writes its log, and a press on EXIT ends it with status 0; without a
// display it says so and ends with status 1; a small disc in its working
// folder installs through the licence and the completion alert. The screens
// met are saved under <build>/screenshots/e2e/<test>/.
#include "support/disc_fixture.h"
#include "support/e2e_driver.h"
#include "support/testkit.h"
#include "support/zip_builder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Lines of text that hold part.
std::size_t count_lines_with(const std::string& text, const std::string& part)
{
    std::size_t n = 0, from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        n += text.substr(from, end - from).find(part) != std::string::npos;
        from = end + 1;
    }
    return n;
}

// A pixel of the background picture's sky: clearly blue.
bool is_sky(unsigned rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return b > r + 60 && b > g + 20;
}

class InstallerProgram : public ::testing::Test {
protected:
    e2e_session x;
    temp_dir home;

    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(x.open(&why)) << why;
    }
    std::string said() { return read_file(home / "stdout.txt") + read_file(home / "stderr.txt"); }
    // The main screen over the background picture, with its EXIT button.
    bool main_screen_shown() { return x.exit_offered() && is_sky(x.grab().at(600, 400)); }
    void exit_with_status_zero()
    {
        x.press(at_exit);
        ASSERT_TRUE(x.wait_end(60)) << "the installer did not end after EXIT";
        EXPECT_EQ(x.exit_status(), 0) << said();
        EXPECT_TRUE(x.temp_folders().empty()); // removed by the quit
    }
};

TEST_F(InstallerProgram, FirstFrameThenExitEndsWithStatusZero)
{
    x.start(home.path(), home.path(), {e2e_installer_exe()});
    ASSERT_TRUE(x.wait_for(60, [&] { return main_screen_shown(); })) << "no first frame\n" << said();
    x.shoot("first_frame");
    EXPECT_TRUE(is_sky(x.grab().at(300, 468)));
    EXPECT_FALSE(x.temp_folders().empty()); // the run's private temporary folder
    exit_with_status_zero();

    const std::string log = read_file(home / "Log.txt");
    EXPECT_EQ(log.rfind("log.txt for Skylume 9.00 Beta-19 Installer 90019", 0), 0u);
    EXPECT_NE(log.find("Skysuite folder:'', case sensitive=1\n"), std::string::npos);
    EXPECT_NE(log.find("os_dir_prefs\t\t\t=" + home.path() + "/.skylume/\n\n"), std::string::npos);
    EXPECT_NE(log.find("dest_dir_path=/Skylume/\n"), std::string::npos);
    EXPECT_NE(log.find("After searching, I think that dvd_path="), std::string::npos);
    EXPECT_NE(log.find("CPU count        : "), std::string::npos);
}

TEST_F(InstallerProgram, WithoutADisplayItSaysSoAndEndsWithStatusOne)
{
    x.start(home.path(), home.path(), {e2e_installer_exe()}, false);
    ASSERT_TRUE(x.wait_end(60));
    EXPECT_EQ(x.exit_status(), 1) << "ended by a signal or with another status";
    const std::string err = read_file(home / "stderr.txt");
    EXPECT_NE(err.find("cannot open an X display: DISPLAY is not set"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err; // one clear line
}

// Log.txt is emptied at every start: never through a link another user could
// have planted in the home the program was started with, and the run says once
// on the console that it keeps no log; through the user's own link to the
// user's own file, as a dotfile link is, it is written.
TEST_F(InstallerProgram, TheLogIsNeverWrittenThroughAPlantedLink)
{
    const std::string victim = home / "victim";
    write_file(victim, "keep");
    ASSERT_EQ(chown(victim.c_str(), 65534, 65534), 0);
    ASSERT_EQ(symlink(victim.c_str(), (home / "Log.txt").c_str()), 0);
    x.start(home.path(), home.path(), {e2e_installer_exe()}, false);
    ASSERT_TRUE(x.wait_end(60));
    EXPECT_EQ(x.exit_status(), 1);
    EXPECT_EQ(read_file(victim), "keep");
    const std::string refused = "Skysuite: the log file " + home / "Log.txt" + " is not written (";
    const std::string console = said();
    EXPECT_EQ(count_lines_with(console, refused), 1u) << console;
    EXPECT_EQ(count_lines_with(console, "this run keeps no log."), 1u) << console;

    const std::string own = home / "own_log.txt";
    write_file(own, "an earlier run's log");
    ASSERT_EQ(unlink((home / "Log.txt").c_str()), 0);
    ASSERT_EQ(symlink(own.c_str(), (home / "Log.txt").c_str()), 0);
    x.start(home.path(), home.path(), {e2e_installer_exe()}, false);
    ASSERT_TRUE(x.wait_end(60));
    EXPECT_EQ(read_file(own).rfind("log.txt for Skylume", 0), 0u);
    EXPECT_EQ(read_file(home / "stderr.txt").find("is not written"), std::string::npos);
}

// A preference file that the quit may not save is told in Log.txt with its
// path and what stands in its place, and the quit still ends the program: the
// cannot-save alert is answered, and a FIFO there never holds the program.
TEST_F(InstallerProgram, AnUnsavablePreferenceFileIsToldInTheLog)
{
    const std::string own = home / "own.prf";
    write_file(own, "I\n9001 version\n_stream_count 3\n");
    struct plant_case {
        const char* name;
        std::function<void(const std::string& at)> make;
        const char* what;
    };
    const plant_case cases[] = {
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "a FIFO"},
        {"a folder", [](const std::string& at) { ASSERT_EQ(mkdir(at.c_str(), 0700), 0); }, "a folder"},
        {"another user's link",
         [&](const std::string& at) {
             ASSERT_EQ(symlink(own.c_str(), at.c_str()), 0);
             ASSERT_EQ(lchown(at.c_str(), 65534, 65534), 0);
         },
         "another user's link"},
    };
    int n = 0;
    for (const plant_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string h = home / ("h" + std::to_string(n++));
        ASSERT_EQ(mkdir(h.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((h + "/.skylume").c_str(), 0755), 0);
        const std::string prefs = h + "/.skylume/Skylume Installer.prf";
        c.make(prefs);
        x.start(h, h, {e2e_installer_exe()});
        ASSERT_TRUE(x.wait_for(60, [&] { return main_screen_shown(); })) << "no first frame";
        x.press(at_exit);
        ASSERT_TRUE(x.wait_for(60, [&] { return x.alert_open(); }, "the cannot-save alert"));
        x.shoot(std::string("cannot_save_") + std::to_string(n));
        // The reason is in the log while the alert still shows: a user who
        // kills the program there still finds it.
        const std::string refusal = "prefs: " + prefs + " is " + c.what + ", which the program may not write; not saved";
        EXPECT_EQ(count_lines_with(read_file(h + "/Log.txt"), refusal), 1u) << "before the alert's OK";
        x.press(at_alert_ok);
        ASSERT_TRUE(x.wait_end(60)) << "the installer did not end after the alert";
        const std::string log = read_file(h + "/Log.txt");
        EXPECT_EQ(count_lines_with(log, refusal), 1u) << log;
        EXPECT_EQ(count_lines_with(log, "prefs: could not save " + prefs + "; the previous file is kept"), 1u) << log;
        EXPECT_EQ(read_file(own), "I\n9001 version\n_stream_count 3\n");
    }
}

// A whole installation by the program: the disc in its working folder (found
// through the relative version file), INSTALL, AGREE in the licence window,
// the files in the product folder, OK in the completion alert, then EXIT.
TEST_F(InstallerProgram, InstallsFromTheDiscThroughTheLicence)
{
    disc_file a, b;
    a.rel = "Resources/a.txt";
    a.data = "alpha";
    b.rel = "Aircraft/b.acf";
    b.data = "bravo";
    make_disc(home.path() + "/", "Set", {a, b});
    const std::string dest = home.path() + "/dest/";
    x.start(home.path(), home.path(), {e2e_installer_exe(), "-path", dest});
    ASSERT_TRUE(x.wait_for(60, [&] { return x.main_screen_ready(); })) << said();
    x.shoot("ready");
    x.press(at_install);
    ASSERT_TRUE(x.wait_for(60, [&] { return x.sub_window_open(); })) << "no licence window";
    x.shoot("licence");
    x.press(at_agree);
    ASSERT_TRUE(x.wait_for(60, [&] { return access((dest + "Aircraft/b.acf").c_str(), F_OK) == 0; }));
    ASSERT_TRUE(x.wait_for(60, [&] { return x.alert_open(); })) << "no completion alert";
    x.shoot("completion_alert");
    x.press(at_alert_ok);
    ASSERT_TRUE(x.wait_for(60, [&] { return main_screen_shown(); })) << "the alert stayed open";
    x.shoot("installed");
    EXPECT_EQ(read_file(dest + "Resources/a.txt"), "alpha");
    EXPECT_EQ(read_file(dest + "Aircraft/b.acf"), "bravo");
    exit_with_status_zero();
}

// Hostile discs made by hand, small but for one long line: a set name of 10 MB,
// and a manifest listing one path of 10 MB. Each is told in one alert that
// draws at once; the first leaves the program looking for a disc, the second
// ends it; the log stays short either way.
TEST_F(InstallerProgram, HostileLongLinesOnADiscAreToldShortly)
{
    const std::string huge(10 << 20, 'n');
    disc_file a;
    a.rel = "Resources/a.txt";
    a.data = "alpha";
    const std::string disc = home.path() + "/";
    make_disc(disc, "Set", {a});
    struct hostile {
        const char* what;
        bool fatal;
    } cases[] = {{"set_name", false}, {"manifest_path", true}};
    for (const hostile& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fatal) {
            write_file(disc + "dvd_version.txt", "I\n900 version\nDVD\nVERSION Set\n");
            zip_entry_spec manifest;
            manifest.name = "directory.txt";
            manifest.data = "I\n900 version\nINSTALLER\nDIR Top/\nFILE 0 0 0 1 1 S " + huge + "\n";
            ASSERT_TRUE(make_zip(disc + "Set/directory.txt.zip", {manifest}));
        } else {
            write_file(disc + "dvd_version.txt", "I\n900 version\nDVD\nVERSION " + huge + "\n");
        }
        x.start(home.path(), home.path(), {e2e_installer_exe(), "-path", disc + "dest/"});
        ASSERT_TRUE(x.wait_for(60, [&] { return x.alert_open(); }, "the alert")) << said();
        x.shoot(std::string(c.what) + "_alert");
        x.key_return();
        if (c.fatal) {
            ASSERT_TRUE(x.wait_end(60)) << "the fatal alert did not end the installer";
        } else {
            ASSERT_TRUE(x.wait_for(60, [&] { return main_screen_shown(); }, "the main screen")) << said();
            EXPECT_FALSE(x.main_screen_ready()) << "INSTALL offered from a disc with no usable set";
            x.shoot(std::string(c.what) + "_still_looking");
            exit_with_status_zero();
        }
        const std::string log = read_file(home / "Log.txt");
        EXPECT_LT(log.size(), 64u << 10);
        const char* told = c.fatal ? "found a path that is too long!" : "names no usable install set";
        EXPECT_EQ(count_lines_with(log, told), 1u) << log.substr(0, 4000);
    }
}

} // namespace
