// opensave_cache.h - folder listings kept while their folder is unchanged, for
// pickers that list the folder they show on every frame. A kept listing is
// handed out only when the folder's status (device, inode, modification and
// change times) is the same as when it was read, the listing was not made in
// the same moment as the last change (timestamps are coarser than the clock),
// and no entry was a symbolic link (its target can change silently); so a new
// folder appears at once. Main thread only.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class opensave_cache_class {
public:
    // opensave_getitems (files/opensave.h), from the kept listing when it is still exact.
    int getitems(const std::string& folder, int picker_type, std::vector<std::string>& names, std::vector<int>& kinds);
    void forget(); // drops every kept listing
    // The listing a picker's still picture shows: while the picture rests,
    // the frame pace looks at the folder again about once a second, and a
    // listing that changed (an entry another program made or removed) has
    // the picture drawn again. Called by the pass that draws the picture.
    void probe_while_still(const std::string& folder, int picker_type, const std::vector<std::string>& names);

    int hits = 0;   // listings handed out without reading the folder
    int misses = 0; // listings read

private:
    struct kept {
        struct stat st;
        bool trusted;
        std::vector<std::string> names;
        std::vector<int> kinds;
    };
    std::map<std::pair<std::string, int>, kept> listings; // by (app_path + folder, picker type)
    struct shown_listing {
        std::string folder;
        int picker_type = 0;
        std::vector<std::string> names;
    } shown;                                               // what the still picture lists
    static int shown_still_right();                        // fpace's probe: 1 while the listing is the same
};

extern opensave_cache_class opensave_cache;
