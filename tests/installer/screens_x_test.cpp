// screens_x_test.cpp - the licence and preferences windows and the main
// screen on a real X server (the tests' Xvfb, Mesa's software GL) through the
// real shell: pointer moves, clicks and keys made by XTest from a second
// connection, one step of a script per frame. Each phase of the main screen
// is saved as <build>/screenshots/screen_<phase>.png and checked by a few
// tolerant pixel probes.
#include "engine/folders.h"
#include "engine/install_records.h"
#include "engine/stg.h"
#include "engine/streams.h"
#include "files/disc.h"
#include "files/http.h"
#include "foundation/frame_pace.h"
#include "foundation/hl_types.h"
#include "foundation/hooks.h"
#include "foundation/xtim.h"
#include "installer/app_screen.h"
#include "installer/engine_screens.h"
#include "installer/licence_window.h"
#include "installer/prefs_window.h"
#include "installer/screen_draw.h"
#include "installer/screen_phases.h"
#include "installer_fixture.h"
#include "screen_fakes.h"
#include "shell/frame.h"
#include "shell/alert_window.h"
#include "shell/folder_chooser.h"
#include "shell/message_box.h"
#include "shell/menus.h"
#include "shell/shell_calls.h"
#include "shell/subwin.h"
#include "support/disc_fixture.h"
#include "support/image_builder.h"
#include "support/main_window.h"
#include "support/reference_picture.h"
#include "support/x_peer.h"
#include "files/opensave.h"
#include "ui/btn_draw.h"
#include "ui/btn_focus.h"
#include "ui/btn_open_save.h"
#include "ui/btn_popup.h"
#include "ui/btn_frames.h"
#include "ui/btn_text.h"
#include "ui/keys.h"
#include "ui/ogl_sbuff.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int frame_cap = 60;
constexpr int screen_w = 1024, screen_h = 768;

// The frame read back just before it is shown, rows top first.
struct frame_pixels {
    std::vector<unsigned char> rgba;
    rgb at(int x, int y_from_top) const
    {
        const size_t i = (static_cast<size_t>(y_from_top) * screen_w + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // The pixel at interface units (x, y) of the main screen, y upwards.
    rgb unit(int x, int y) const { return at(x, screen_h - 1 - y); }
};

struct x_run {
    std::function<void(int)> step; // called with the frame number before each swap
    int frame = 0;
    bool every_frame = true; // each frame is drawn, so that a script moves one step a frame
    bool capture = false;
    frame_pixels last;
    std::string save_as; // the next frame is read back and saved under this name
} run;

void save_png(const frame_pixels& f, const std::string& name)
{
    const png_spec picture = rgba_png_spec(screen_w, screen_h, [&](int x, int y) {
        const rgb p = f.at(x, y);
        return (static_cast<unsigned>(p.r) << 24) | (static_cast<unsigned>(p.g) << 16) |
               (static_cast<unsigned>(p.b) << 8) | 0xFFu;
    });
    write_file(std::string(SKY_SHOT_DIR) + "/" + name + ".png", make_png(picture));
}

void swap_with_script()
{
    ++run.frame;
    if (run.capture || !run.save_as.empty()) {
        std::vector<unsigned char> up(static_cast<size_t>(screen_w) * screen_h * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, screen_w, screen_h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        run.last.rgba.resize(up.size());
        const size_t row = static_cast<size_t>(screen_w) * 4;
        for (int y = 0; y < screen_h; ++y)
            std::copy(up.begin() + static_cast<long>(y * row), up.begin() + static_cast<long>((y + 1) * row),
                      run.last.rgba.begin() + static_cast<long>((screen_h - 1 - y) * row));
    }
    if (!run.save_as.empty()) save_png(run.last, run.save_as);
    run.save_as.clear();
    if (run.step) run.step(run.frame);
    OGL_sbuff();
    if (run.every_frame) fpace.redraw();
}

int distance(rgb a, rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

int full_speed() { return 1; } // tests never wait for input they do not send

class XScreens : public installer_fixture {
protected:
    x_peer peer;
    shell_calls previous{};
    screen_script script;

    void SetUp() override
    {
        installer_fixture::SetUp();
        try {
            start_window();
        } catch (const fatal_alert& a) {
            FAIL() << "fatal alert at start: " << a.lines.l1 << " / " << a.lines.l2;
        }
    }
    void start_window()
    {
        ASSERT_EQ(open_main_window(), "");
        STG_set_defaults();
        INS_reset_screen();
        INS_licence_forget();
        BTN_reset_text_fields();
        load_art_as_startup();
        fresh_frame_loop();
        run = x_run{};
        previous = MACIBM_set_shell_calls({APP_update, nullptr, BTN_begin_focus_ring, BTN_zap_boxes,
                                           swap_with_script, nullptr, nullptr, full_speed});
        MACIBM_install_shell_hooks();
        ASSERT_EQ(peer.open(), "");
        dest_dir_path = "/data/Skylume/";
        install_name = no_install_name;
        // Into the window, away from every control, with a move even when an
        // earlier test left the pointer there: the pointer's rest (its hiding
        // ten seconds on) starts with this test.
        peer.move(500, 700);
        peer.move(512, 700);
        ASSERT_TRUE(settle_frames()) << "the pointer never reached the frame loop";
    }
    void TearDown() override
    {
        run = x_run{};
        peer.close();
        MACIBM_set_shell_calls(previous);
        KEYS_set_handleclick_hook(nullptr);
        close_main_window();
        INS_reset_screen();
        INS_licence_forget();
        http.proxy_host.clear();
        http.proxy_port_text.clear();
        http.proxy_port = 0;
        installer_fixture::TearDown();
    }

    // A script of steps, one per frame from the first; after the cap the
    // window is closed so that a missed click fails instead of hanging.
    void script_steps(std::vector<std::function<void()>> steps)
    {
        run.frame = 0;
        run.step = [this, steps](int n) {
            if (n >= 1 && n <= static_cast<int>(steps.size())) steps[static_cast<size_t>(n - 1)]();
            if (n > frame_cap && mnw.cur_wind != win_main) {
                ADD_FAILURE() << "the window did not close within " << frame_cap << " frames";
                MACIBM_startwind(win_main, 0);
            }
        };
    }
    std::function<void()> press_at(float x, float y)
    {
        return [this, x, y] {
            peer.move(unit_px(x), unit_py(y));
            peer.click();
        };
    }
    std::function<void()> idle() { return [] {}; }
    std::function<void()> save(const std::string& name)
    {
        return [name] { run.save_as = name; };
    }
};

// ---- licence -------------------------------------------------------------------------------

TEST_F(XScreens, LicenceAgreeThenNoWindowAgain)
{
    script_steps({save("window_licence"), idle(), press_at(429, 21)}); // AGREE
    EXPECT_EQ(handle_EULA(), 1);
    EXPECT_EQ(mnw.cur_wind, win_main);
    run.step = nullptr;
    run.frame = 0;
    EXPECT_EQ(handle_EULA(), 1);
    EXPECT_EQ(run.frame, 0); // accepted earlier in the run: no window, no frame
}

TEST_F(XScreens, LicenceDisagreeThenAgree)
{
    script_steps({idle(), press_at(342, 21)}); // DISAGREE
    EXPECT_EQ(handle_EULA(), 0);
    EXPECT_EQ(mnw.cur_wind, win_main);
    script_steps({idle(), press_at(459, 32)}); // AGREE's upper-right edge
    EXPECT_EQ(handle_EULA(), 1);
}

TEST_F(XScreens, LicenceReturnClosesWithoutAnAnswer)
{
    script_steps({idle(), [this] { peer.tap(XK_Return); }});
    EXPECT_EQ(handle_EULA(), 0);
    EXPECT_EQ(mnw.cur_wind, win_main);
    script_steps({idle(), press_at(429, 21)});
    EXPECT_EQ(handle_EULA(), 1);
}

// ---- preferences ---------------------------------------------------------------------------

TEST_F(XScreens, PrefsStreamBoxTicksOneAndUnticksToAutomatic)
{
    ASSERT_EQ(stg.stream_count, 0);
    int seen_after_tick = -1;
    script_steps({idle(), press_at(30, 154), idle(), [&] { seen_after_tick = stg.stream_count; },
                  save("window_prefs_manual_streams"), idle(), press_at(30, 154), idle(),
                  [this] { peer.tap(XK_Return); }});
    handle_prefs();
    EXPECT_EQ(seen_after_tick, 1);
    EXPECT_EQ(stg.stream_count, 0);
    EXPECT_EQ(mnw.cur_wind, win_main);
}

// The list opens with the chosen row over its button (Linux first, the
// others 12 units apart above it); a press on a row chooses it.
TEST_F(XScreens, PrefsOperatingSystemChoice)
{
    ASSERT_EQ(stg.download_os, os_linux);
    script_steps({idle(), press_at(200, 314), idle(), press_at(200, 337), idle(), save("window_prefs_os_list"),
                  [this] { peer.tap(XK_Return); }});
    handle_prefs();
    EXPECT_EQ(stg.download_os, os_mac);
    script_steps({idle(), press_at(200, 314), idle(), press_at(200, 289), idle(), [this] { peer.tap(XK_Return); }});
    handle_prefs();
    EXPECT_EQ(stg.download_os, os_linux);
}

// The window as it opens, at the defaults, against a kept picture: the
// operating-system list's labels stand clear of its button.
TEST_F(XScreens, PrefsWindowLooks)
{
    picture shot;
    script_steps({idle(), idle(), idle(), [&] { shot = read_back_window(); }, [this] { peer.tap(XK_Return); }});
    handle_prefs();
    EXPECT_EQ(compare_with_reference(shot, "prefs_window", 40), ""); // 40: the proxy field's pulsing caret
}

TEST_F(XScreens, PrefsPortFieldTypedThenReturnCloses)
{
    script_steps({idle(), press_at(150, 24), idle(), [this] { peer.tap(XK_8); }, [this] { peer.tap(XK_0); },
                  [this] { peer.tap(XK_8); }, [this] { peer.tap(XK_0); }, idle(), [this] { peer.tap(XK_Return); }});
    handle_prefs();
    EXPECT_EQ(http.proxy_port_text, "8080");
    EXPECT_EQ(http.proxy_port, 8080);
    EXPECT_EQ(mnw.cur_wind, win_main); // Return closes even with the field focused
}

// ---- the engine's question ------------------------------------------------------------------

TEST_F(XScreens, ModifiedFileQuestionAnswersByItsButtons)
{
    struct row {
        float x, y;
        int answer;
    } rows[] = {{96, 28, sel_keep}, {308, 53, sel_replace_all}, {584, 28, sel_cancel}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.answer);
        script_steps({save("window_question"), idle(), press_at(r.x, r.y)});
        EXPECT_EQ(INS_select_alert("/data/Skylume/Resources/a.txt", 0), r.answer);
        EXPECT_EQ(mnw.cur_wind, win_main);
    }
}

// An alert raised while the question waits (a texture that failed, say) is
// answered in its own window; the question is gone with it and its answer is
// the cancel, which keeps the user's file and installs nothing.
TEST_F(XScreens, AnAlertInsideTheQuestionEndsItWithTheCancel)
{
    default_alert_handler handler;
    const alert_window_fn before = MACIBM_set_alert_window_hook(MACIBM_alert_window);
    ogl_inited = 1; // as after start-up: alerts go to the window
    stls.text[603] = "OK";
    int alert_passes = 0;
    script_steps({idle(), [] { MACIBM_alert(0, "Some textures could not be loaded.", "", "", "", t_alert); }});
    const auto question_step = run.step;
    run.step = [&](int n) {
        if (mnw.cur_wind == win_alert && ++alert_passes == 2) {
            run.save_as = "window_alert_over_question";
            peer.tap(XK_Return);
        }
        question_step(n);
    };
    EXPECT_EQ(INS_select_alert("/data/Skylume/Resources/a.txt", 0), sel_cancel);
    MACIBM_set_alert_window_hook(before);
    ogl_inited = 0;
    EXPECT_GE(alert_passes, 2);
    EXPECT_EQ(mnw.cur_wind, win_main);
}

TEST_F(XScreens, ProgressPictureShownAtOnce)
{
    // The picture shows itself: its buffer swap is where it is read back.
    screen_draw_calls calls = INS_default_draw_calls();
    calls.sbuff = swap_with_script;
    const screen_draw_calls saved = INS_set_draw_calls(calls);
    run.capture = true;
    stepped_clock clock; // time moves only when the test says so
    fpace.reset();       // no frame shown yet: the first picture is due at once
    const progress_frame half = dir_progress_geometry(0, 50, 100, 1, "Scanning directory text file to see if you "
                                                      "already have Skylume installed...",
                                                      "/data/Skylume/Resources/a.txt", screen_w, screen_h);
    INS_draw_dir_progress(half);
    const frame_pixels f = run.last;
    save_png(f, "engine_progress");
    // The fill (x 286..521 at y 350) differs from the bare trough beyond it.
    EXPECT_GT(distance(f.unit(400, 350), f.unit(650, 350)), 20);

    // Pictures come by time: one asked for sooner than a progress period after the last is not drawn.
    const int shown = run.frame;
    INS_draw_dir_progress(half);
    EXPECT_EQ(run.frame, shown);
    clock.advance(progress_frame_seconds + 0.001);
    INS_draw_dir_progress(half);
    EXPECT_EQ(run.frame, shown + 1);
    INS_set_draw_calls(saved);
}

// ---- the main screen's phases, saved and probed ------------------------------------------------

// Runs two frames of the main screen with the fakes and keeps the last one.
const frame_pixels& shoot(const std::string& phase)
{
    run.capture = true;
    MACIBM_event_proc();
    MACIBM_event_proc();
    run.capture = false;
    save_png(run.last, "screen_" + phase);
    return run.last;
}

// A text of colour c drawn somewhere in the rectangle: some pixel close to it.
bool has_colour_near(const frame_pixels& f, int x0, int y0, int x1, int y1, rgb c, int tolerance = 60)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (distance(f.unit(x, y), c) <= tolerance) return true;
    return false;
}

TEST_F(XScreens, EveryPhaseOfTheMainScreen)
{
    screen_fakes fakes(script);
    mnw.cur_wind = win_main;

    const frame_pixels looking = shoot("1_looking_for_disc");
    // The picture: the dark left column and the sky differ; the INSTALL piece is drawn over the band.
    EXPECT_GT(distance(looking.unit(60, 300), looking.unit(600, 400)), 30);

    screen_ready();
    script.free = 4700000;
    const frame_pixels idle_shot = shoot("2_ready");
    EXPECT_TRUE(has_colour_near(idle_shot, 144, 36, 400, 46, {0, 102, 0})); // "You may install at will." in green

    stg.run_phase = run_installing;
    stg.disk_kb = 40000;      // the content, what the progress line counts
    stg.disk_need_kb = 41200; // the room it takes, which the Disk Reqmt panel shows
    ins_screen.tot_disk_req = 40000;
    ins_screen.tot_disk_req_str = "40.0 Meg";
    sim_info.resize(1000);
    next.disk_kb_done = 20000;
    next.stream_file[0] = 500;
    next.start_time = xtim.elapsed_time - 100;
    crnt_file_name = "a.txt.zip";
    stg.file_action = file_act_install;
    const frame_pixels installing = shoot("3_installing");
    // The bar's fill covers its left half; its right half is the bare track.
    EXPECT_GT(distance(installing.unit(300, 15), installing.unit(900, 15)), 20);
    // The DESTINATION button is gone while installing.
    int changed = 0;
    for (int x = 12; x < 134; ++x) changed += distance(installing.unit(x, 89), idle_shot.unit(x, 89)) > 30;
    EXPECT_GT(changed, 20);

    stg.run_phase = run_done;
    ins_screen.run_complete = 1;
    const frame_pixels done = shoot("4_complete");
    EXPECT_TRUE(has_colour_near(done, 154, 608, 400, 625, {0, 102, 0})); // the status line in dark green
    EXPECT_EQ(script.log.back(), "completion_alert");

    INS_reset_screen();
    screen_ready();
    stg.run_phase = run_done;
    stg.install_error = 1;
    const frame_pixels failed = shoot("5_failed");
    EXPECT_TRUE(has_colour_near(failed, 144, 50, 500, 60, {255, 0, 0})); // the failure lines in red

    stg.run_phase = run_idle;
    stg.install_error = 0;
    stg.dir_phase = dir_missing;
    const frame_pixels missing = shoot("6_no_manifest");
    EXPECT_TRUE(has_colour_near(missing, 154, 608, 500, 625, {255, 51, 51})); // the disc-needed line in red
}

// ---- a still window rests ---------------------------------------------------------------------------

// The screen as a second client sees it: what a screenshot would hold.
std::vector<unsigned> screenshot(x_peer& peer)
{
    std::vector<unsigned> px;
    Display* d = peer.display();
    XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, screen_w, screen_h, AllPlanes, ZPixmap);
    if (!img) return px;
    for (int y = 0; y < screen_h; ++y)
        for (int x = 0; x < screen_w; ++x) px.push_back(static_cast<unsigned>(XGetPixel(img, x, y) & 0xFFFFFF));
    XDestroyImage(img);
    return px;
}

// Iterations of the frame loop, counted where each one asks for its wait.
std::function<void(int)> on_iteration;
int iterations = 0;
int count_iteration()
{
    ++iterations;
    if (on_iteration) on_iteration(iterations);
    return 1;
}

// Passes drawn, counted where each begins its focus ring: a pass drawn before
// an iteration is shown only after it, so an iteration with no pass since the
// one before has the picture it sees on screen.
int passes = 0;
void count_pass()
{
    ++passes;
    BTN_begin_focus_ring();
}

using steady = std::chrono::steady_clock;
double seconds_since(steady::time_point t) { return std::chrono::duration<double>(steady::now() - t).count(); }

// Seconds of real time that a screen with nothing to do is left alone, and
// the most iterations the frame loop may make meanwhile: a resting screen
// wakes for its probe's look or the longest rest, about once a second, not
// at the pace of the screen's refresh (some 120 iterations).
constexpr double rest_seconds = 2.0;
constexpr int rest_iterations = 10;
// A change the screen must show without input shows within this, on a loaded machine.
constexpr double show_within = 5.0;

// Pixels of the screenshot's rectangle (units of the main screen, y upwards)
// whose `tint` channel (0 red, 1 green) stands 30 above the other two: a
// label tinted that way.
int tinted(const std::vector<unsigned>& px, int tint, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned p = px[static_cast<size_t>(screen_h - 1 - y) * screen_w + static_cast<size_t>(x)];
            const int c[3] = {int(p >> 16), int((p >> 8) & 0xFF), int(p & 0xFF)};
            n += c[tint] > c[(tint + 1) % 3] + 30 && c[tint] > c[(tint + 2) % 3] + 30;
        }
    return n;
}
// The INSTALL label: tinted green while it is offered, red while it is not.
int install_tinted(const std::vector<unsigned>& px, int tint) { return tinted(px, tint, 460, 82, 524, 97); }

// Alerts go to their window, as after start-up; whatever ends the test puts that back.
struct alerts_in_window {
    default_alert_handler handler;
    alert_window_fn before = MACIBM_set_alert_window_hook(MACIBM_alert_window);
    alerts_in_window()
    {
        ogl_inited = 1;
        stls.text[603] = "OK";
    }
    ~alerts_in_window()
    {
        MACIBM_set_alert_window_hook(before);
        ogl_inited = 0;
    }
};

// The message box's texts, its first button's label starting at its left margin.
void message_box_texts()
{
    stls.text[611] = "Do you want to replace ";
    stls.text[612] = "with the newer version?";
    stls.text[608] = "Yes";
    stls.text[609] = "No";
    stls.text[610] = "Cancel";
}
float message_box_first_button_x() { return 20 + btn_draw.text_width(stls.text[608], font_interface) / 2; }

// How a held key is let go in another client's window.
enum class release_elsewhere { focus_moved, keyboard_grabbed };

class XRest : public XScreens {
protected:
    void SetUp() override
    {
        XScreens::SetUp();
        run.every_frame = false;
        iterations = 0;
        on_iteration = nullptr;
        MACIBM_set_shell_calls({APP_update, nullptr, count_pass, BTN_zap_boxes, swap_with_script, nullptr, nullptr,
                                count_iteration});
    }
    void TearDown() override
    {
        on_iteration = nullptr;
        XScreens::TearDown();
    }
    // The main screen's frame loop for `seconds` of real time; the iterations it made.
    int idle_for(double seconds)
    {
        const steady::time_point start = steady::now();
        const int first = iterations;
        while (seconds_since(start) < seconds) MACIBM_event_proc();
        return iterations - first;
    }
    // The ready screen with room for its files, its first picture shown and
    // the frame loop left to settle.
    void ready_screen_settled()
    {
        mnw.cur_wind = win_main;
        screen_ready();
        script.free = 4700000;
        ASSERT_TRUE(frames_until([] { return run.frame > 0; }, show_within));
        idle_for(0.2);
    }
    // The main screen's frame loop until `done`, for `seconds` at most; whether it came.
    bool frames_until(const std::function<bool()>& done, double seconds)
    {
        const steady::time_point start = steady::now();
        while (!done() && seconds_since(start) < seconds) MACIBM_event_proc();
        return done();
    }
    // The screenshot once it shows what `shows` looks for, waited for without
    // input; the last one taken when it never did.
    std::vector<unsigned> screen_showing(const std::function<bool(const std::vector<unsigned>&)>& shows)
    {
        std::vector<unsigned> px;
        frames_until([&] { return shows(px = screenshot(peer)); }, show_within);
        return px;
    }
    // A dialog opened by `open` rests for rest_seconds: no frame is drawn,
    // the frame loop sleeps, and the screen keeps its pixels; then `close` ends it.
    void dialog_rests(const std::function<void()>& open, const std::function<void()>& close, const std::string& name)
    {
        int swaps_before = -1, swaps_after = -1, resting_iterations = -1, closing_at = -1;
        steady::time_point rest_start;
        std::vector<unsigned> before, after;
        iterations = 0; // counted from the window's opening
        on_iteration = [&](int n) {
            if (n == 3) { // the first picture is shown by now
                swaps_before = run.frame;
                before = screenshot(peer);
                rest_start = steady::now();
            } else if (n > 3 && closing_at < 0 && seconds_since(rest_start) >= rest_seconds) {
                swaps_after = run.frame;
                after = screenshot(peer);
                resting_iterations = n - 3;
                run.save_as = name;
                fpace.redraw(); // the saved picture is drawn once more
                closing_at = n + 2;
            } else if (n == closing_at) {
                close();
            } else if (closing_at > 0 && n > closing_at + 60 && mnw.cur_wind != win_main) {
                ADD_FAILURE() << "the window did not close";
                MACIBM_startwind(win_main, 0);
            }
        };
        open();
        EXPECT_GT(swaps_before, 0) << "the window was drawn when it opened";
        EXPECT_EQ(swaps_after, swaps_before) << "no frame while nothing changed";
        EXPECT_LE(resting_iterations, rest_iterations) << "the frame loop woke while nothing changed";
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(before == after) << "the screen kept its pixels";
    }
    void held_key_let_go_elsewhere(release_elsewhere how);
};

TEST_F(XRest, ReadyScreenDrawsOnlyWhenSomethingChanges)
{
    screen_fakes fakes(script);
    mnw.cur_wind = win_main;
    screen_ready();
    script.free = 4700000;
    // The pointer's rest starts now, with a move of its own (the set-up left it
    // at 512, 700): its hiding, the one change due, is ten seconds away.
    peer.move(520, 700);
    ASSERT_GE(frames_until_pointer_at(520, 700), 0);
    ASSERT_TRUE(frames_until([] { return run.frame > 0; }, show_within));
    idle_for(0.2);
    const int drawn = run.frame;
    const std::vector<unsigned> before = screenshot(peer);
    EXPECT_LE(idle_for(rest_seconds), rest_iterations) << "the frame loop woke while nothing changed";
    EXPECT_EQ(run.frame, drawn) << "an unchanged screen is not drawn again";
    EXPECT_TRUE(before == screenshot(peer));

    peer.move(unit_px(491), unit_py(89)); // over INSTALL: its hover look
    EXPECT_TRUE(frames_until([&] { return run.frame > drawn; }, show_within)) << "the pointer's move is drawn";
    EXPECT_FALSE(before == screenshot(peer)) << "the hover look shows";
    idle_for(0.2);
    const int hovered = run.frame;
    idle_for(1.0);
    EXPECT_EQ(run.frame, hovered) << "and it rests again";

    script.free = 100; // the disc filled up behind the screen's back
    EXPECT_TRUE(frames_until([&] { return run.frame > hovered; }, show_within))
        << "the free space is looked at again while the screen rests";
}

// The X server's own repeat of a held key, turned off for the test as
// `xset r off` does: the key then sends its press and nothing more until it
// is let go. Whatever ends the test turns it back on.
struct server_repeat_off {
    Display* d;
    explicit server_repeat_off(x_peer& peer) : d(peer.display())
    {
        XAutoRepeatOff(d);
        XSync(d, False);
    }
    ~server_repeat_off()
    {
        XAutoRepeatOn(d);
        XSync(d, False);
    }
};

// A key held down through the peer until let go, at the latest when the test
// ends: a key left down would repeat into every test after it.
struct held_key {
    x_peer& peer;
    unsigned long keysym;
    bool down = true;
    held_key(x_peer& p, unsigned long k) : peer(p), keysym(k) { peer.key(keysym, true); }
    void let_go()
    {
        if (down) peer.key(keysym, false);
        down = false;
    }
    ~held_key() { let_go(); }
};

// F5 bound to a command whose repeats, one a frame while the key is held, are counted.
int key_repeats = 0;
void count_repeat(int) { ++key_repeats; }
void no_action(int) {}
struct f5_bound {
    std::vector<key_binding> before = keys.bindings;
    cmnd_actions actions_before = KEYS_set_cmnd_actions({no_action, no_action, count_repeat});
    f5_bound()
    {
        key_repeats = 0;
        keys.bindings = {key_binding{SKYD_VK_F5, 0, 0, 0}};
    }
    ~f5_bound()
    {
        keys.bindings = before;
        KEYS_set_cmnd_actions(actions_before);
    }
};

// A key held on a resting screen, with the server's repeat off: no event
// comes after its press, yet the program's repeat steps it once a frame, and
// the frames keep their pace, not the rest's one a second; once let go the
// screen rests again.
TEST_F(XRest, AHeldKeyKeepsTheFramePaceOnAScreenAtRest)
{
    screen_fakes fakes(script);
    ASSERT_NO_FATAL_FAILURE(ready_screen_settled());
    ASSERT_TRUE(fpace.resting());
    const server_repeat_off no_server_repeat(peer);
    const f5_bound f5;
    held_key f5_held(peer, XK_F5);
    ASSERT_TRUE(frames_until([] { return mnw.key_down == 1; }, show_within)) << "the press never came";
    const int repeats_before = key_repeats;
    constexpr double held_seconds = 3.0;
    idle_for(held_seconds);
    const int repeats = key_repeats - repeats_before;
    EXPECT_EQ(mnw.key_down, 1) << "a release came while the key was held";
    f5_held.let_go();
    ASSERT_TRUE(frames_until([] { return mnw.key_down == 0; }, show_within)) << "the release never came";
    // The frame pace gives some 60 a second, fewer on a loaded machine; the
    // rest gives at most one a second.
    EXPECT_GE(repeats, 4 * held_seconds) << "the held key stepped at the pace of a resting screen";
    idle_for(0.2);
    const int drawn = run.frame;
    EXPECT_LE(idle_for(rest_seconds), rest_iterations) << "the frame loop woke after the key was let go";
    EXPECT_EQ(run.frame, drawn) << "and it rests again";
}

// A window of a second client of the test's own, which takes the keyboard
// from the installer: the focus set to it, or the keyboard grabbed for it as
// a window manager's switcher does. Whatever ends the test gives the keyboard
// back as the tests have it (the focus follows the pointer) and removes it.
struct other_client_window {
    Display* d;
    Window w;
    explicit other_client_window(x_peer& peer) : d(peer.display())
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True; // mapped at once, by no window manager
        w = XCreateWindow(d, DefaultRootWindow(d), screen_w - 1, screen_h - 1, 1, 1, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect, &attributes);
        XSelectInput(d, w, KeyPressMask | KeyReleaseMask);
        XMapWindow(d, w);
        XSync(d, False);
    }
    ~other_client_window()
    {
        XUngrabKeyboard(d, CurrentTime);
        XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
        XDestroyWindow(d, w);
        XSync(d, False);
    }
    void take_focus()
    {
        XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
        XSync(d, False);
    }
    bool grab_keyboard()
    {
        const int r = XGrabKeyboard(d, w, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        XSync(d, False);
        return r == GrabSuccess;
    }
    void end_grab()
    {
        XUngrabKeyboard(d, CurrentTime);
        XSync(d, False);
    }
    // The key's release reached this window (the peer waits until the server has it).
    bool got_release()
    {
        XSync(d, False);
        XEvent e;
        return XCheckTypedWindowEvent(d, w, KeyRelease, &e) == True;
    }
};

constexpr double let_go_within = 2.0; // s from the release to the rest; the check comes after 0.25 s

// F5 held on the resting ready screen (the server's repeat off, so nothing
// comes after the press), then let go where the installer never hears of it.
// Once no key is down on the keyboard, the frames leave the pace of a held
// key, the binding is let go as if its release had come, and the screen
// rests again.
void XRest::held_key_let_go_elsewhere(release_elsewhere how)
{
    screen_fakes fakes(script);
    ASSERT_NO_FATAL_FAILURE(ready_screen_settled());
    const server_repeat_off no_server_repeat(peer);
    const f5_bound f5;
    other_client_window other(peer);
    held_key f5_held(peer, XK_F5);
    ASSERT_TRUE(frames_until([] { return mnw.key_down == 1; }, show_within)) << "the press never came";
    idle_for(0.5);
    ASSERT_EQ(mnw.key_down, 1) << "let go while the keyboard still held it";
    if (how == release_elsewhere::focus_moved) other.take_focus();
    else ASSERT_TRUE(other.grab_keyboard());
    f5_held.let_go();
    ASSERT_TRUE(other.got_release()) << "the release did not go to the other client";
    if (how == release_elsewhere::keyboard_grabbed) other.end_grab();
    EXPECT_TRUE(frames_until([] { return mnw.key_down == 0; }, let_go_within))
        << "the key let go elsewhere still counts as held";
    EXPECT_EQ(keys.bindings[0].down, 0) << "its binding is still held";
    idle_for(0.2);
    const int drawn = run.frame, repeats = key_repeats;
    EXPECT_LE(idle_for(rest_seconds), rest_iterations) << "the frame loop woke while nothing was held";
    EXPECT_EQ(run.frame, drawn) << "and it rests again";
    EXPECT_EQ(key_repeats, repeats) << "the binding still repeats";
}

TEST_F(XRest, AKeyLetGoAfterTheFocusMovedToAnotherClientLetsTheScreenRest)
{
    held_key_let_go_elsewhere(release_elsewhere::focus_moved);
}

TEST_F(XRest, AKeyLetGoWhileAnotherClientGrabbedTheKeyboardLetsTheScreenRest)
{
    held_key_let_go_elsewhere(release_elsewhere::keyboard_grabbed);
}

// What INSTALL would meet in the destination changes behind a resting
// screen (a remount, a permission mended or taken away): the once-a-second
// look finds it, and the screen shows it whole with no input, INSTALL too,
// which its pass draws before the verdict; then it rests again.
TEST_F(XRest, AWriteErrorMendedOrMetBehindTheScreenShowsWithoutInput)
{
    screen_fakes fakes(script);
    mnw.cur_wind = win_main;
    screen_ready();
    script.write_err = EROFS;
    peer.move(520, 690); // the pointer's rest starts now: no wake to hide it comes before ten seconds
    auto refused = [](const std::vector<unsigned>& px) {
        return !px.empty() && tinted(px, 0, 144, 36, 500, 46) > 20 && install_tinted(px, 0) > 20 &&
               install_tinted(px, 1) == 0;
    };
    auto offered = [](const std::vector<unsigned>& px) {
        return !px.empty() && tinted(px, 0, 144, 36, 500, 46) == 0 && install_tinted(px, 1) > 20 &&
               install_tinted(px, 0) == 0;
    };
    ASSERT_TRUE(refused(screen_showing(refused))) << "the read-only folder is refused";
    idle_for(0.2);
    int drawn = run.frame;
    EXPECT_LE(idle_for(rest_seconds), rest_iterations);
    EXPECT_EQ(run.frame, drawn) << "the refusal rests";

    script.write_err = 0; // remounted read-write
    const std::vector<unsigned> mended = screen_showing(offered);
    run.save_as = "screen_write_error_mended";
    fpace.redraw();
    EXPECT_TRUE(offered(mended)) << "INSTALL and the message block as the remount left them";
    idle_for(0.2);
    drawn = run.frame;
    EXPECT_LE(idle_for(rest_seconds), rest_iterations);
    EXPECT_EQ(run.frame, drawn) << "then it rests";

    script.write_err = EACCES; // the permission taken away
    EXPECT_TRUE(refused(screen_showing(refused))) << "the refusal shows without input";
}

// The reading of the manifest shows pictures of its own in the middle of a
// frame, which then draws the rest of the screen over the last of them. With
// no input at all, the next frame draws the ready screen whole, then it rests.
TEST_F(XRest, TheScreenAfterTheReadingsPicturesIsDrawnWithoutInput)
{
    screen_fakes fakes(script);
    ASSERT_NO_FATAL_FAILURE(ready_screen_settled());
    const std::vector<unsigned> ready = screenshot(peer);

    stg.dir_phase = dir_scan; // a new destination: the manifest is read again
    script.on_read = [] {
        usleep(40000); // a reading longer than a progress period shows its picture
        INS_draw_dir_progress(dir_progress_geometry(0, 50, 100, 1, "Scanning directory text file to see if you "
                                                    "already have Skylume installed...",
                                                    "/data/Skylume/Resources/a.txt", screen_w, screen_h));
    };
    const long swaps_before = fpace.swaps;
    fpace.redraw();
    frames_until([&] { return fpace.swaps - swaps_before >= 3; }, show_within);
    idle_for(1.0);
    EXPECT_EQ(std::count(script.log.begin(), script.log.end(), "read_directory " + ins_screen.paths.dir_path), 1);
    EXPECT_EQ(fpace.swaps - swaps_before, 3) << "the reading's picture, its frame, and the frame drawn whole";
    const std::vector<unsigned> after = screenshot(peer);
    frame_pixels shown;
    for (unsigned p : after)
        for (unsigned part : {p >> 16, p >> 8, p, 255u}) shown.rgba.push_back(static_cast<unsigned char>(part));
    save_png(shown, "screen_after_reading");
    EXPECT_TRUE(after == ready) << "the reading's picture stayed on the screen";
}

// The reading ends in the pass that drew INSTALL, and the verdict on the
// free space comes after it: with no input at all, INSTALL must still turn
// red beside the red "not enough" line, and a click on it must do nothing.
TEST_F(XRest, AVerdictReachedInThePassIsDrawnWithoutInput)
{
    screen_fakes fakes(script);
    mnw.cur_wind = win_main;
    screen_ready();
    stg.dir_phase = dir_scan; // the reading, without pictures of its own
    script.free = 16 * 1024;  // 16 MiB free for 250 MB
    peer.move(520, 690);      // the pointer's rest starts now: no wake to hide it comes before ten seconds
    auto not_enough = [](const std::vector<unsigned>& px) { return tinted(px, 0, 144, 36, 500, 46) > 20; };
    ASSERT_TRUE(frames_until([] { return stg.dir_phase == dir_ready; }, show_within));
    EXPECT_EQ(ins_screen.disk_space_avail, 0);
    const std::vector<unsigned> shown = screen_showing([&](const std::vector<unsigned>& px) {
        return !px.empty() && not_enough(px) && install_tinted(px, 0) > 20 && install_tinted(px, 1) == 0;
    });
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(not_enough(shown)) << "the red \"not enough\" line";
    EXPECT_EQ(install_tinted(shown, 1), 0) << "INSTALL looks clickable beside the verdict";
    EXPECT_GT(install_tinted(shown, 0), 20) << "INSTALL is not drawn red";
    run.save_as = "screen_verdict_without_input";
    fpace.redraw();
    idle_for(0.2);
    const int drawn = run.frame;
    EXPECT_LE(idle_for(rest_seconds), rest_iterations);
    EXPECT_EQ(run.frame, drawn) << "then it rests";
    press_at(491, 89)();
    idle_for(0.5);
    EXPECT_EQ(std::count(script.log.begin(), script.log.end(), "make_dirs"), 0) << "INSTALL acted without the room";
}

// INSTALL's command ends in the alert that its folders cannot be made. Its
// OK is clicked, and nothing more: the main screen comes back drawn whole,
// with INSTALL as it looks with the pointer on the alert's button, and rests.
TEST_F(XRest, TheScreenAfterTheFolderAlertIsDrawnWithoutInput)
{
    screen_fakes fakes(script);
    alerts_in_window in_window;
    mnw.cur_wind = win_main;
    screen_ready();
    script.free = 4700000;
    script.make = 0;
    script.on_make = [] {
        MACIBM_alert(0, "An error occurred while creating new folders.", "Error: Read-only file system",
                     "Install Location: /data/Skylume/", "", t_alert);
    };
    // The screen as it looks with the pointer away from every control.
    peer.move(512, 768 - 277);
    ASSERT_TRUE(frames_until([] { return run.frame > 0; }, show_within));
    idle_for(0.2);
    const std::vector<unsigned> away = screenshot(peer);
    int alert_frames = 0;
    on_iteration = [&](int) {
        if (mnw.cur_wind != win_alert) return;
        if (++alert_frames == 3) {
            run.save_as = "window_folder_alert";
            peer.move(511, 768 - 277); // the alert's OK
            peer.click();
        }
    };
    press_at(491, 89)();
    ASSERT_TRUE(frames_until([&] { return !script.log.empty() && script.log.back() == "make_dirs"; }, show_within));
    on_iteration = nullptr;
    ASSERT_EQ(mnw.cur_wind, win_main);
    const std::vector<unsigned> after = screen_showing([&](const std::vector<unsigned>& px) { return px == away; });
    frame_pixels shown;
    for (unsigned p : after)
        for (unsigned part : {p >> 16, p >> 8, p, 255u}) shown.rgba.push_back(static_cast<unsigned char>(part));
    save_png(shown, "screen_after_folder_alert");
    EXPECT_TRUE(after == away) << "the screen after the alert is not the one with the pointer away";
    idle_for(0.2);
    const int drawn = run.frame;
    EXPECT_LE(idle_for(rest_seconds), rest_iterations);
    EXPECT_EQ(run.frame, drawn) << "then it rests";
}

TEST_F(XRest, InstallingKeepsFramesComingWithoutWaiting)
{
    screen_fakes fakes(script);
    mnw.cur_wind = win_main;
    screen_ready();
    stg.run_phase = run_installing;
    MACIBM_event_proc();
    EXPECT_TRUE(fpace.keeps_busy());
    EXPECT_EQ(MACIBM_paced_wait_usec(0, fpace.now()), 0) << "the install slice is not kept waiting for input";
}

// The frame whose slice ends the run asks for no wait, so that the
// completion alert comes with the very next frame; it is raised there once.
TEST_F(XRest, TheCompletionAlertFollowsTheLastProgressFrameUnwaited)
{
    screen_fakes fakes(script);
    mnw.cur_wind = win_main;
    screen_ready();
    stg.run_phase = run_installing;
    script.grab_answers = {1}; // the first step ends the run
    MACIBM_event_proc();
    ASSERT_EQ(stg.run_phase, run_done);
    EXPECT_EQ(MACIBM_paced_wait_usec(0, fpace.now()), 0) << "the alert's frame waits for input first";
    MACIBM_event_proc();
    MACIBM_event_proc();
    EXPECT_EQ(std::count(script.log.begin(), script.log.end(), "completion_alert"), 1);
}

TEST_F(XRest, LicenceWindowRests)
{
    dialog_rests([] { handle_EULA(); }, [this] { press_at(429, 21)(); }, "window_licence_rested");
    EXPECT_EQ(handle_EULA(), 1) << "the click after the rest was taken";
}

TEST_F(XRest, PreferencesWindowRests)
{
    // Its proxy field holds the caret, which pulses for a while after the
    // last input: here that input lies a minute back.
    fpace.last_input = fpace.now() - 60;
    dialog_rests([] { handle_prefs(); }, [this] { peer.tap(XK_Return); }, "window_prefs_rested");
}

// ---- the windows that wait for an answer ----------------------------------------------------------

// Each window rests as the licence does: the folder chooser, the modified-file
// question, an alert, the message box and the open/save list dialog. Their
// fields' carets pulse for a while after the last input: here it lies a minute back.
TEST_F(XRest, EveryWindowThatWaitsForAnAnswerRests)
{
    alerts_in_window in_window;
    message_box_texts();
    temp_dir dir;
    fs::create_directories(dir / "Data");
    write_file(dir / "Data/flight.fdr", "I\n1 version\nCOMM,a flight\n");
    struct waiting {
        const char* name;
        std::function<void()> open, close;
    } windows[] = {
        {"chooser", [&] { std::string out; GetFilePathFromUser(2, "Pick a folder", "Select", 1, dir.path().c_str(), &out); },
         press_at(35, 28)}, // Cancel
        {"question", [] { INS_select_alert("/data/Skylume/Resources/a.txt", 0); }, press_at(96, 28)},
        {"alert", [] { MACIBM_alert(0, "Please insert the disc.", "", "", "", t_alert); },
         [this] { peer.tap(XK_Return); }},
        {"message_box", [] { MACIBM_nuke_alert("Skylume/Resources/default.prf", 1); },
         [this] { press_at(message_box_first_button_x(), 60)(); }},
        {"list_dialog",
         [&] {
             app_path = dir.path() + "/";
             std::string path = "Data/x";
             BTN_opensave(opensave_open, file_kind_fdr, &path);
             app_path.clear();
         },
         [this] { peer.tap(XK_Escape); }},
    };
    for (const waiting& w : windows) {
        SCOPED_TRACE(w.name);
        fpace.last_input = fpace.now() - 60;
        dialog_rests(w.open, w.close, std::string("window_") + w.name + "_rested");
        EXPECT_EQ(mnw.cur_wind, win_main) << "the input after the rest was taken";
    }
}

// The chooser and the list dialog draw at once, with no input, what their
// state became: the folder a Return entered (in the pass after the one that
// took it), the level pop-up sinking into the window after one press, and a
// folder that another program made meanwhile (their look about once a
// second). Each step acts once the window rests with a picture drawn after
// the step before, and that picture must be the one a fresh pass of the same
// state draws. The list dialog opens files, so it has no caret that would
// draw the pass after an input anyway.
TEST_F(XRest, ListingWindowsShowWhatChangedWithoutFurtherInput)
{
    temp_dir dir;
    const std::string levels = "a/b/c/d/e/"; // enough for the level pop-up to hang out of the window
    fs::create_directories(dir / (levels + "Data/inner"));
    struct listing_window {
        const char* name;
        int id;
        float popup_x, popup_y; // the level pop-up's button, in the window's units
        std::function<void()> open;
        std::function<void()> cancel;
    } windows[] = {
        {"chooser", win_file_chooser, 280, 440,
         [&] {
             std::string out;
             EXPECT_EQ(GetFilePathFromUser(2, "Pick a folder", "Select", 1, (dir / levels).c_str(), &out), 0);
         },
         press_at(35, 28)},
        {"list_dialog", opensave_open, 150, 436,
         [&] {
             app_path = dir.path() + "/";
             std::string path = levels + "x";
             EXPECT_EQ(BTN_opensave(opensave_open, file_kind_fdr, &path), 0);
             app_path.clear();
         },
         [this] { peer.tap(XK_Escape); }},
    };
    for (const listing_window& w : windows) {
        SCOPED_TRACE(w.name);
        fs::remove_all(dir / (levels + "Data/made_meanwhile"));
        BTN_reset_popup();
        const auto press_the_shown_level = [this, &w] { // the pop-up's last row, the folder shown: it closes
            const item_struct& here = menu[menu_popup].items.back();
            press_at(w.popup_x, (here.b + here.t) / 2.0f)();
        };
        const std::vector<std::function<void()>> steps = {
            [this] { peer.tap(XK_Return); },  // into Data, the one folder and so the selection
            press_at(w.popup_x, w.popup_y),   // the level pop-up: it sinks a row a frame until it fits
            press_the_shown_level,
            [&] { fs::create_directory(dir / (levels + "Data/made_meanwhile")); },
            w.cancel,
        };
        std::size_t step = 0;
        int drawn_by = passes; // the pass count when the last step acted: a later picture shows it
        int passes_seen = -1;
        bool redrawn = false;
        std::vector<unsigned> at_rest;
        const steady::time_point began = steady::now();
        on_iteration = [&](int) {
            if (mnw.cur_wind != w.id) return;
            fpace.last_input = fpace.now() - 60; // a caret stays lit: no pulse between the pictures compared
            if (seconds_since(began) > 60) {
                ADD_FAILURE() << "the window never rested with step " << step << "'s picture";
                MACIBM_startwind(win_main, 0);
                return;
            }
            const bool no_pass_since = passes == passes_seen;
            passes_seen = passes;
            if (!no_pass_since || passes <= drawn_by || !fpace.resting() || fpace.wake_at() - fpace.now() < 0.2)
                return;
            if (!redrawn) { // its picture, then a fresh pass of the same state
                at_rest = screenshot(peer);
                fpace.redraw();
                if (step == 4) run.save_as = std::string("window_") + w.name + "_made_meanwhile";
                redrawn = true;
                return;
            }
            EXPECT_TRUE(at_rest == screenshot(peer)) << "the picture at rest after step " << step << " was out of date";
            redrawn = false;
            drawn_by = passes;
            if (step < steps.size()) steps[step++]();
        };
        w.open();
        on_iteration = nullptr;
        EXPECT_EQ(step, steps.size());
    }
}

// Waiting for a disc, the screen shows the same picture until one comes:
// it is drawn once and rests, and the disc put in is found by the screen's
// look about once a second, without input, and read.
TEST_F(XRest, TheScreenWaitingForADiscRestsUntilTheDiscComes)
{
    screen_fakes fakes(script);
    temp_dir drive;
    // The disc search looks in the test's drive only; whatever ends the test puts it back.
    struct search_in_drive {
        demo_class saved = demo;
        explicit search_in_drive(const std::string& folder)
        {
            demo.fixed_folders = {folder + "/"};
            demo.mtab_path = folder + "/no mount table";
        }
        ~search_in_drive()
        {
            demo = saved;
            ENG_remove_temp_folder();
        }
    } search(drive.path());
    ASSERT_EQ(ENG_make_temp_folder(), 1);
    mnw.cur_wind = win_main;
    dvd_path.clear();
    peer.move(520, 690); // the pointer's rest starts now: no wake to hide it comes before ten seconds
    ASSERT_EQ(stg.server_count, -1);
    ASSERT_TRUE(frames_until([] { return run.frame > 0; }, show_within));
    idle_for(0.2);
    const int drawn = run.frame;
    const std::vector<unsigned> waiting = screenshot(peer);
    EXPECT_LE(idle_for(rest_seconds), rest_iterations) << "the frame loop woke while nothing changed";
    EXPECT_EQ(run.frame, drawn) << "the screen waiting for a disc is drawn again with nothing new";
    EXPECT_TRUE(waiting == screenshot(peer));

    disc_file file;
    file.rel = "Resources/a.txt";
    file.data = "a";
    make_disc(drive.path() + "/", "Skylume 9.70", {file});
    EXPECT_TRUE(frames_until([] { return stg.dir_phase == dir_ready; }, show_within)) << "the disc was not found";
    const std::vector<unsigned> ready = screen_showing([](const std::vector<unsigned>& px) {
        return !px.empty() && install_tinted(px, 1) > 20;
    });
    EXPECT_GT(install_tinted(ready, 1), 20) << "the disc's ready screen is not shown";
    EXPECT_EQ(install_name, "Skylume 9.70");
}

} // namespace
