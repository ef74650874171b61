// e2e_driver.h - the installer as a user meets it: the real program, a real X
// server (Xvfb, Mesa's GL), pressed and typed to through XTest, its screens
// saved as PNG files under <build>/screenshots/e2e/<test>/.
//
// Positions are the screen's interface units: x to the right, y upwards from
// the bottom edge, as the installer lays out its 1024 x 768 screen.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

// ---- where the screens put their controls ------------------------------------------
struct screen_point {
    int x, y;
};
constexpr screen_point at_install{491, 89};          // INSTALL, main screen
constexpr screen_point at_exit{985, 89};             // EXIT, main screen
constexpr screen_point at_destination{73, 89};       // DESTINATION, main screen
// The folder chooser, 561 x 474 units centred on the screen, its corner at (232, 147).
constexpr screen_point at_chooser_list{332, 327};    // the list's middle row
constexpr screen_point at_chooser_select{742, 175};  // Select
constexpr screen_point at_chooser_cancel{267, 175};  // Cancel
constexpr screen_point at_chooser_levels{512, 587};  // the pop-up of the shown folder's levels
// The pop-up's row of level `level` ("/" is level 0), once open: the list
// hangs from its button below the title bar, the root on the button.
constexpr screen_point chooser_level_row(int level) { return {514, 588 - 12 * level}; }
constexpr screen_point at_agree{691, 255};           // AGREE, licence window
constexpr screen_point at_disagree{604, 255};        // DISAGREE, licence window
constexpr screen_point at_overwrite{258, 364};       // OVERWRITE THE OLD FILE, modified-file question
constexpr screen_point at_cancel_all{746, 339};      // CANCEL THE WHOLE INSTALLATION!, the same question
constexpr screen_point at_alert_ok{511, 277};        // OK, the alert window
constexpr unsigned sub_window_backdrop = 0x334356;   // a sub-window clears the screen to this

struct e2e_screen {
    std::vector<unsigned> px; // 0xRRGGBB, top row first; empty when unreadable
    unsigned at(int x, int y) const; // interface units, y upwards
};

class e2e_session {
public:
    e2e_session() = default;
    ~e2e_session();
    e2e_session(const e2e_session&) = delete;
    e2e_session& operator=(const e2e_session&) = delete;

    // Opens the tests' Xvfb and checks XTest; false with the reason in *why.
    bool open(std::string* why);
    // The same on another server the test started (display_name ":5"): the
    // program started next runs there, and the presses and grabs go there.
    bool open_on(const std::string& display_name, std::string* why);
    // Lets go of the connection without a word to the server, for a server the
    // test is about to kill: closing a dead connection would end the test
    // program through Xlib. Presses and grabs are no longer possible.
    void drop_display();
    // Starts argv (argv[0] a path) in cwd with HOME = home, stdout and stderr
    // into home/stdout.txt and home/stderr.txt, on this display, or with no
    // DISPLAY at all.
    void start(const std::string& cwd, const std::string& home, const std::vector<std::string>& argv,
               bool with_display = true);
    // start() runs the program as the unprivileged other_uid (testkit.h),
    // with no groups of root's, when set; the test then gives that user a
    // way into cwd and a home of its own to write.
    bool as_other_user = false;
    bool running();
    // What a wait makes of the program ending before its condition held.
    enum class at_end {
        fails,    // the program should still be there
        succeeds, // the end is one way the awaited thing happens (a fatal alert closed)
    };
    // Polls cond every 20 ms for at most `seconds`. A failure names the wait
    // (`what`) and says whether it timed out or the program ended, and how.
    ::testing::AssertionResult wait_for(int seconds, const std::function<bool()>& cond, const std::string& what = "",
                                        at_end end = at_end::fails);
    // Waits for the end; a program still running then is killed and counts as hung.
    ::testing::AssertionResult wait_end(int seconds);
    void kill_now();                 // SIGKILL, waited for
    int exit_status() const;         // the status of a normal end, -1 after a signal
    pid_t pid() const { return child; }

    // Runs input(), then waits until the screen shows a frame drawn after it;
    // fails when none comes within `seconds` or the program ends first.
    ::testing::AssertionResult wait_frame_after(const std::function<void()>& input, int seconds = 30);

    // ---- input at a person's pace. Two presses closer than 0.25 s are a
    // double click to the program, whatever they pressed, so presses stand
    // 0.3 s apart, counted from the frame that took the one before (the next
    // input waits for that frame); keys come one a frame.
    void hover(screen_point p);      // move there and wait for the hover frame (none when already there)
    // Hover there, then click(); on what may still move there, settled(p)
    // first. Returns when the press was sent.
    std::chrono::steady_clock::time_point press(screen_point p);
    std::chrono::steady_clock::time_point click(); // left button down and up where the pointer is
    void double_click();             // two clicks meant as one double click: the second in the frame after the first's
    std::chrono::steady_clock::time_point key_return(); // waits for the frame that took it
    void type(const std::string& text); // lower-case letters, digits and blanks, one key a frame
    // The screen around p holds still, so that a press there lands where it
    // aims (a pop-up sinks into place, a list scrolls): two grabs a frame
    // apart are the same there, or no frame comes for a second (a resting
    // window draws only what changes). Fails when it still moves after `seconds`.
    ::testing::AssertionResult settled(screen_point p, int seconds = 30);
    e2e_screen grab();
    // Saves the screen as <shot dir>/e2e/<test>/<nn>_<name>.png; nothing with SKY_E2E_SHOTS=0.
    void shoot(const std::string& name);

    // ---- screens as the installer shows them
    bool sub_window_open();          // licence, question or alert
    bool alert_open();               // the alert window: its white panel below a dark title band
    bool question_open();            // the modified-file question: wider than the licence window
    bool install_offered();          // the title band drawn and INSTALL offered (tinted green)
    // The main screen offering INSTALL, drawn whole: also DESTINATION and the
    // path field, which the manifest's reading pictures cover; the disc read,
    // the folder examined.
    bool main_screen_ready();
    bool exit_offered();             // the main screen with its EXIT button
    // The main screen drawn whole (DESTINATION and the path field) with
    // INSTALL tinted red: refused, or the disc not read yet.
    bool install_refused();
    std::vector<std::string> temp_folders(); // /tmp/skylume-<pid>-*, this run's private ones

private:
    _XDisplay* display = nullptr;
    int damage_base = 0;          // XDamage's first event number on display
    unsigned long damage = 0;     // the root window's damage: every frame drawn reports
    int drop_frames_seen();       // reads the pending events; the damage reports among them
    // What became of an input: the frame that took it was drawn, the program
    // ended first, or no frame came in time.
    enum class taken { drawn, ended, none };
    taken send_and_await_frame(const std::function<void()>& input, double seconds);
    taken next_frame(double seconds); // a frame drawn after the last look at the events
    // The last press or key sent is owed the frame that takes it: sends it,
    // notes it owed, and returns when it was sent.
    enum class input_kind { click, key };
    std::chrono::steady_clock::time_point send_owed(input_kind kind, const std::function<void()>& input);
    void await_owed_frame();         // the owed frame seen (or the program ended): the pace counts from then
    std::chrono::steady_clock::time_point tap_key(unsigned long keysym); // one key, at the pace of keys
    std::string program_display; // DISPLAY for the program; empty: the tests' Xvfb
    pid_t child = -1;
    int status = -1;
    bool ended = false;
    int shot_number = 0;
    long frames_seen = 0;         // damage reports read so far
    long owed_after = -1;         // an input is owed a frame beyond this count; -1 none
    input_kind owed_kind = input_kind::click;
    // When the frame that took the last click and the last key was seen:
    // the pace counts from there.
    std::chrono::steady_clock::time_point last_click{}, last_key{};
};

// The same looks on a screen already grabbed.
bool e2e_install_refused(const e2e_screen& s);

// The installer program's path, for argv[0].
std::string e2e_installer_exe();
