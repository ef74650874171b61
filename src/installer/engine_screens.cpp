// engine_screens.cpp - the engine's progress picture and modified-file question.
#include "installer/engine_screens.h"

#include "foundation/frame_pace.h"
#include "foundation/hl_types.h"
#include "installer/screen_draw.h"
#include "installer/screen_phases.h"
#include "shell/frame.h"
#include "shell/subwin.h"
#include "ui/btn_draw.h"
#include "ui/colr.h"
#include "ui/text_layout.h"
#include "ui/ogl_state.h"

#include <algorithm>

namespace {

// The same background picture the main screen draws, 1024 x 768 in a 1024 x 1024 texture.
constexpr int t_ins_back = 390;

// One answer button: x, y and width go to scr_draw.action, and answer is what INS_select_frame
// returns when that button is pressed.
struct question_button {
    float x, y, width;
    int answer;
};
// Drawn and tested in this order; the first press answers.
constexpr question_button question_buttons[] = {
    {96, 53, 160, sel_replace}, {96, 28, 160, sel_keep},         {308, 53, 260, sel_replace_all},
    {308, 28, 260, sel_keep_all}, {584, 28, 200, sel_cancel},
};

// A non-zero gone asks about an old file the new set no longer uses, so the replacing answers say
// delete instead of overwrite; every answer not listed falls to the cancel label.
const char* button_label(int answer, int gone)
{
    switch (answer) {
    case sel_replace: return gone ? "DELETE THE OLD FILE" : "OVERWRITE THE OLD FILE";
    case sel_replace_all: return gone ? "DELETE EVERY OLD FILE IN THIS DIRECTORY" : "OVERWRITE EVERY OLD FILE IN THIS DIRECTORY";
    case sel_keep: return "KEEP THE OLD FILE";
    case sel_keep_all: return "KEEP EVERY OLD FILE IN THIS DIRECTORY";
    default: return "CANCEL THE WHOLE INSTALLATION!";
    }
}

} // namespace

void INS_draw_dir_progress(const progress_frame& f)
{
    // Progress comes by time, not by count: a reading that outruns the
    // screen is not held up by pictures nobody could see.
    if (fpace.now() < std::max(fpace.next_swap_at(), fpace.last_swap + progress_frame_seconds)) return;
    scr_draw.quad(t_ins_back, col_white, 1.0f, 0, 0, 0, 0, 0, 768, 0, 0.75f, 1024, 768, 1, 0.75f, 1024, 0, 1, 0, 1,
                  ogl_alpha_blend);
    scr_draw.frame2(15, f.panel_x, f.panel_y, 472, 98, "");
    // The bar's outline is centred on its span: with bar_left 100 and bar_right 500 it is drawn at
    // 300, 400 wide; the fill below, for fill_end 300, at 200, 200 wide.
    scr_draw.frame1(4, (f.bar_left + f.bar_right) * 0.5f, f.bar_y, f.bar_right - f.bar_left, 0);
    scr_draw.frame1(5, (f.bar_left + f.fill_end) * 0.5f, f.bar_y, f.fill_end - f.bar_left, 0);
    // All three lines wrap at the bar's width, so the text never runs past the bar.
    const float wrap = f.bar_right - f.bar_left;
    scr_draw.string(col_white, f.text_x, f.line1_y, f.line1, wrap, font_interface, 0);
    scr_draw.string(col_white, f.text_x, f.line2_y, f.line2, wrap, font_interface, 0);
    scr_draw.string(col_white, f.text_x, f.line3_y, f.line3, wrap, font_interface, 0);
    scr_draw.sbuff();
}

// Draws the whole question each call and returns the answer of the first button pressed in this
// pass, or 0 when none was.
int INS_select_frame(const std::string& path, int gone)
{
    scr_draw.plot_back_col();
    scr_draw.fillwin(1, 21);
    const float wrap = 660;
    scr_draw.string(col_alert_text, 20, 100, gone ? "I am about to DELETE:" : "I am about to install:", wrap,
                    font_interface, 0);
    scr_draw.string(col_alert_text, 20, 90, path, wrap, font_interface, 0);
    scr_draw.string(col_alert_text, 20, 80,
                    gone ? "because we no longer use this file, but it appears you have modified it. What to do?"
                         : "but it appears you have modified this file. What to do?",
                    wrap, font_interface, 0);
    for (const question_button& b : question_buttons) {
        if (!scr_draw.action(b.x, b.y, b.width, 0, 0, button_label(b.answer, gone), "-")) continue;
        // The main window comes back before the answer leaves, so the alert's loop in
        // INS_select_alert never runs another pass on a dead window.
        MACIBM_startwind(win_main, 0);
        return b.answer;
    }
    return 0;
}

// A modal loop: events are handled every pass, but the question is drawn only when a pass is due.
int INS_select_alert(const std::string& path, int gone)
{
    MACIBM_startwind(win_select_alert, 0);
    while (mnw.cur_wind == win_select_alert) {
        if (MACIBM_pass_due()) { // still until something on it changes
            const int answer = INS_select_frame(path, gone);
            if (answer) return answer;
        }
        MACIBM_event_proc();
    }
    // The window was left some other way than by a button, which counts as cancelling the whole
    // installation.
    return sel_cancel;
}

// After this the engine calls these two for its progress picture and for each modified-file
// question.
void INS_install_engine_hooks()
{
    ENG_set_progress_hook(INS_draw_dir_progress);
    ENG_set_select_hook(INS_select_alert);
}
