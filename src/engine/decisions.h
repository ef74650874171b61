// decisions.h - what to do with each file: install, delete or leave, asking
// the user about files they modified. Main thread only.
#pragma once

#include <string>

struct file_version_struct;

// Sets want_install / want_delete of the current version of every history.
// 1 when all were decided; 0 when the user cancelled (later histories untouched).
int choose_files();

// 1 when INSTALL acts on v, the newest version of a wanted file, unless the
// user keeps it when asked: one to install is not on the disk as wanted; one
// to delete is there and can be read (an unreadable one may be the user's
// own). 0 when INSTALL leaves it as it is.
int ENG_acts_on(const file_version_struct& v);

// Asks about one modified file (gone: it is to be deleted rather than
// replaced); returns one of the sel_* answers. Runs through the screen hook.
int select_alert(std::string path, int gone);
