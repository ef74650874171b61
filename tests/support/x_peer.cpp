// x_peer.cpp - XTest input from a second connection to the tests' Xvfb.
#include "support/x_peer.h"

#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <thread>

std::string x_peer::open()
{
    std::string why;
    const std::string name = xvfb_display(&why);
    if (name.empty()) return "no X server for the window tests: " + why;
    // Any earlier connection is closed first, so calling open again does not leave it open.
    close();
    peer = XOpenDisplay(name.c_str());
    if (!peer) return "cannot open " + name + " for a second client";
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest the connection stays open in peer, until close or the destructor.
    if (!XTestQueryExtension(peer, &event, &error, &major, &minor)) return "Xvfb without XTest";
    return "";
}

void x_peer::close()
{
    if (peer) XCloseDisplay(peer);
    peer = nullptr;
}

void x_peer::move(int x, int y)
{
    XTestFakeMotionEvent(peer, DefaultScreen(peer), x, y, 0);
    // XSync waits until the server has handled the motion, so a press sent next lands at (x, y).
    XSync(peer, False);
}

void x_peer::wait_for_press_pace(unsigned button)
{
    // Buttons above 3 (the wheel) neither wait nor move last_press, so a wheel turn does not delay
    // the next click.
    if (button > 3) return;
    // Before the first press, last_press is the clock's epoch, so due is already past and nothing
    // waits.
    const auto due = last_press + std::chrono::milliseconds(300);
    if (due > std::chrono::steady_clock::now()) std::this_thread::sleep_until(due);
    // Read after any sleep, so the next press is paced from when this one went out.
    last_press = std::chrono::steady_clock::now();
}

void x_peer::click(unsigned button)
{
    wait_for_press_pace(button);
    XTestFakeButtonEvent(peer, button, True, 0);
    // Only the press is paced; the release follows it at once.
    XTestFakeButtonEvent(peer, button, False, 0);
    XSync(peer, False);
}

void x_peer::press(unsigned button)
{
    wait_for_press_pace(button);
    XTestFakeButtonEvent(peer, button, True, 0);
    XSync(peer, False);
}

void x_peer::release(unsigned button)
{
    // Releases are never paced: the pace is between presses.
    XTestFakeButtonEvent(peer, button, False, 0);
    XSync(peer, False);
}

void x_peer::key(unsigned long keysym, bool down)
{
    // The keysym becomes a keycode under the server's current keymap.
    XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, keysym), down ? True : False, 0);
    XSync(peer, False);
}

void x_peer::tap(unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(peer, keysym);
    XTestFakeKeyEvent(peer, code, True, 0);
    XTestFakeKeyEvent(peer, code, False, 0);
    XSync(peer, False);
}
