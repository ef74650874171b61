#!/usr/bin/env python3
"""Makes a sample Skylume disc as the product ships it, and an update case.

Standard library only. Writes under OUT:

  disc/                    the disc's root, to be presented as /mnt/dvd/:
    dvd_version.txt        common text header (I / 900 / DVD) and a VERSION line
    <set>/directory.txt.zip  the zipped manifest ("directory.txt")
    <set>/Skylume/...zip   one archive per listed file, named after its path
  fresh_expected/          the product folder as a fresh Linux install leaves it
  update_product/          an older version installed, with the user's own files,
                           a product file the user modified and a file the new
                           version drops; like every product folder it holds the
                           four marker folders, each with files
  update_expected/         that folder once updated, the modified file overwritten
  sample.txt               what the disc holds, one "key value" line each

Contents, modes and dates are fixed by a seed, so two runs make the same disc.
The expected trees carry the files' modes and modification times (the archive
dates as local time), the link, and the fixed folders every install makes.

OUT is written only when it is missing, empty, or holds an earlier sample and
nothing else: that sample is then replaced. Anything else in OUT (a file of the
user's, a link where the sample has none) and the run is refused, with one line
naming it, and nothing is touched. Only the sample's own paths are ever deleted,
never OUT itself, so OUT may be ".". The paths of a sample depend only on its
number of small files and its large sizes, both of which its sample.txt records
(written last, so that a run cut short leaves none; such a partial sample is
replaced by a run with the same sizes).

Sections: the product; the trees, through a maker (writes) or a layout (lists
paths); the earlier sample, checked then cleared; main.
"""

import argparse
import errno
import hashlib
import os
import random
import stat
import sys
import time
import zipfile

SET_NAME = "Skylume 10"   # the install set: the disc's folder and the product's new name
TOP = "Skylume/"          # the product's own top folder in every manifest path
FIXED_FOLDERS = ["Output", "Output/FMS plans", "Output/logbooks", "Output/movies",
                 "Output/situations", "Resources", "Resources/preferences"]
PLATFORM_ANY, OS_MAC, OS_WINDOWS, OS_LINUX, LINUX_ONLY = 0, 1, 2, 3, 6
WANTED_ON_LINUX = {PLATFORM_ANY, OS_LINUX, LINUX_ONLY}


class Entry:
    """One listed file of the new version, with what it replaced."""

    def __init__(self, rel, data, mode=0o644, platform=PLATFORM_ANY, date=None,
                 link=False, older=(), gone=False):
        self.rel = rel            # path below the product folder
        self.data = data          # bytes; for a link, its target
        self.mode = mode
        self.platform = platform
        self.date = date or (2008, 3, 1, 12, 0, 0)
        self.link = link
        self.older = list(older)  # contents of older versions, oldest first
        self.gone = gone          # the new version drops this file


def md5(data):
    return hashlib.md5(data).hexdigest()


def kb(size):
    return (size + 1023) // 1024


def file_date(index):
    """A DOS-representable date (even seconds) that differs between files."""
    return (2008, 3, 1 + index % 28, 6 + index % 12, index % 60, (index * 2) % 60)


def small_text(rng, index):
    words = ["runway", "heading", "flaps", "trim", "vector", "altimeter", "squawk",
             "glide", "slope", "beacon", "taxi", "hold", "short", "cleared"]
    lines = ["%d %s" % (index, " ".join(rng.choice(words) for _ in range(8)))
             for _ in range(1 + index % 5)]
    return ("\n".join(lines) + "\n").encode()


def large_data(rng, n, size):
    """Large file n of size KiB: compressible text when n is even, incompressible noise when odd."""
    if rng is None:
        return b""
    if n % 2 == 0:
        block = b"".join(small_text(rng, j) for j in range(64))
        return (block * (size * 1024 // len(block) + 1))[:size * 1024]
    return rng.randbytes(size * 1024)


def new_version(small_files, large_kb, rng):
    """The product as the disc ships it; with no rng its paths alone, every generated file empty."""
    entries = []
    for i in range(small_files):
        folder = "Resources/scenery/region %02d/tile %02d/" % (i % 17, (i // 17) % 9)
        data = small_text(rng, i) if rng is not None else b""
        entries.append(Entry(folder + "obj_%05d.txt" % i, data, date=file_date(i)))
    for n, size in enumerate(large_kb):
        name = "terrain_%d.txt" % n if n % 2 == 0 else "photo_%d.raw" % n
        entries.append(Entry("Resources/textures/" + name, large_data(rng, n, size), date=file_date(n)))
    manual = b"Skylume manual\n\nPress INSTALL.\n"
    entries += [
        Entry("Resources/docs/manual.txt", manual, date=(2008, 2, 14, 9, 30, 0)),
        Entry("Manual.txt", b"Resources/docs/manual.txt", mode=0o777, link=True),
        Entry("Skylume-x86", b"#!/bin/sh\necho Skylume 10\n", mode=0o755, platform=OS_LINUX,
              date=(2008, 3, 2, 8, 0, 0), older=[b"#!/bin/sh\necho Skylume 9\n"]),
        Entry("Resources/plugins/linux only.so", b"\x7fELF linux only plugin\n", mode=0o755,
              platform=LINUX_ONLY),
        Entry("Skylume.app/Contents/MacOS/Skylume", b"mac executable\n", mode=0o755, platform=OS_MAC),
        Entry("Skylume.exe", b"MZ windows executable\n", platform=OS_WINDOWS),
        Entry("Resources/plugins/platform four.dat", b"never wanted\n", platform=4),
        Entry("Resources/plugins/platform five.dat", b"never wanted\n", platform=5),
        Entry("Resources/empty.txt", b""),
        # The other marker folders by which the installer knows a product folder
        # ("Airfoils", "Instructions", "Output", "Resources"), each with files.
        Entry("Airfoils/NACA 2412.afl", b"NACA 2412\nthickness 0.12 camber 0.02\n", date=(2008, 2, 20, 10, 0, 0),
              older=[b"NACA 2412\nthickness 0.12\n"]),
        Entry("Airfoils/NACA 0012.afl", b"NACA 0012\nthickness 0.12 symmetric\n", date=(2008, 2, 20, 10, 2, 0)),
        Entry("Instructions/Getting started.txt", b"Getting started with Skylume\n\nPress FLY.\n",
              date=(2008, 2, 14, 9, 32, 0)),
        Entry("Output/FMS plans/Example route.fms", b"EGLL\nDVR\nLFPG\n", date=(2008, 2, 14, 9, 34, 0)),
        # The update case: a product file updated, one the user modified, one dropped.
        Entry("Resources/docs/readme.txt", b"Skylume 10 readme\n", older=[b"Skylume 9 readme\n"]),
        Entry("Resources/settings.txt", b"gravity 9.81\nversion 10\n", older=[b"gravity 9.81\nversion 9\n"]),
        Entry("Resources/retired/old scenery.dat", b"", older=[b"retired scenery of 9\n"], gone=True),
    ]
    return entries


def link_signature(entry, by_rel):
    """A link is read through: its signature is the one of the file it names."""
    target = os.path.normpath(os.path.join(os.path.dirname(entry.rel), entry.data.decode()))
    return md5(by_rel[target].data)


def manifest_text(entries):
    by_rel = {e.rel: e for e in entries}
    lines = ["I", "900 version", "INSTALLER"]
    folder = None
    for e in entries:
        path = TOP + e.rel
        cut = path.rfind("/") + 1
        if path[:cut] != folder:
            folder = path[:cut]
            lines.append("DIR " + folder)
        name = path[cut:]
        for old in e.older:
            lines.append("FILE 0 %d 0 %d %d %s %s" % (e.platform, kb(len(old)), kb(len(old)), md5(old), name))
        if e.gone:
            sig, size = "GONE", 0
        else:
            sig = link_signature(e, by_rel) if e.link else md5(e.data)
            size = kb(len(e.data))
        # The download size is the archive's, known only once it is written.
        lines.append("FILE 0 %d 0 %d %d %s %s" % (e.platform, e.archive_kb if not e.gone else 0, size, sig, name))
    return "\n".join(lines) + "\n"


def zip_info(name, entry):
    info = zipfile.ZipInfo(name, date_time=entry.date)
    info.create_system = 3  # Unix: the upper attribute half holds the mode
    kind = 0o120000 if entry.link else 0o100000
    info.external_attr = (kind | entry.mode) << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


# ---- the trees, through a maker or a layout ---------------------------------------
# Every writer below addresses its tree by paths relative to OUT, '/'-separated,
# so that one and the same code makes a sample (Maker) or lists what a sample
# of given sizes holds (Layout): what is deleted can never drift from what is made.

FOLDER, FILE, LINK = "folder", "file", "link"
SUMMARY = "sample.txt"


class Maker:
    """Writes the entries below OUT, the folders above each made as needed."""

    def __init__(self, out):
        self.out = out

    def _parent_made(self, rel):
        path = os.path.join(self.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        return path

    def folder(self, rel):
        os.makedirs(os.path.join(self.out, rel), exist_ok=True)

    def file(self, rel, data, mode=0o644, date=None):
        """date, as local time, is its modification time; the time of writing when None."""
        path = self._parent_made(rel)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        if date:
            stamp = time.mktime(date + (0, 0, -1))
            os.utime(path, (stamp, stamp))

    def link(self, rel, target):
        os.symlink(target, self._parent_made(rel))

    def zip(self, rel, info, data):
        """An archive of one member; returns its size in KiB."""
        path = self._parent_made(rel)
        with zipfile.ZipFile(path, "w") as z:
            z.writestr(info, data)
        return kb(os.path.getsize(path))


class Layout:
    """Stands in for the Maker and writes nothing: kinds holds the kind of each path it would make."""

    def __init__(self):
        self.kinds = {}

    def _add(self, rel, kind):
        self.kinds[rel] = kind
        parent = rel.rpartition("/")[0]
        while parent and parent not in self.kinds:  # a listed folder's own parents are listed already
            self.kinds[parent] = FOLDER
            parent = parent.rpartition("/")[0]

    def folder(self, rel):
        self._add(rel, FOLDER)

    def file(self, rel, data, mode=0o644, date=None):
        self._add(rel, FILE)

    def link(self, rel, target):
        self._add(rel, LINK)

    def zip(self, rel, info, data):
        self._add(rel, FILE)
        return 0


def write_disc(tree, root, entries):
    tree.folder(root + "/" + SET_NAME)
    tree.file(root + "/dvd_version.txt", ("I\n900 version\nDVD\nVERSION " + SET_NAME + "\n").encode())
    for e in entries:
        if not e.gone:
            rel = "%s/%s/%s%s.zip" % (root, SET_NAME, TOP, e.rel)
            e.archive_kb = tree.zip(rel, zip_info(os.path.basename(e.rel), e), e.data)
    info = zipfile.ZipInfo("directory.txt", date_time=(2008, 3, 3, 10, 0, 0))
    info.create_system = 3
    info.external_attr = 0o100644 << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    tree.zip(root + "/" + SET_NAME + "/directory.txt.zip", info, manifest_text(entries))


def put(tree, rel, data, mode=0o644, date=(2008, 1, 1, 0, 0, 0), link=False):
    if link:
        tree.link(rel, data.decode())
    else:
        tree.file(rel, data, mode, date)


def put_entry(tree, root, e):
    put(tree, root + "/" + e.rel, e.data, e.mode, e.date, e.link)


def make_fixed_folders(tree, root):
    for f in FIXED_FOLDERS:
        tree.folder(root + "/" + f)


def write_fresh_expected(tree, root, entries):
    make_fixed_folders(tree, root)
    for e in entries:
        if e.platform in WANTED_ON_LINUX and not e.gone:
            put_entry(tree, root, e)


USER_FILES = [("Output/logbooks/my flight.txt", b"EGLL to LFPG, 1:05\n"),
              ("Resources/my notes.txt", b"my own notes\n"),
              ("Output/situations/my approach.sit", b"user situation\n")]
MODIFIED = ("Resources/settings.txt", b"gravity 9.81\nversion 9\nmy own tweak\n")


def write_update_product(tree, root, entries):
    """Skylume 9 as installed: the current small files, the older versions, the user's changes."""
    make_fixed_folders(tree, root)
    for e in entries:
        if e.platform not in WANTED_ON_LINUX:
            continue
        if e.older:
            put(tree, root + "/" + e.rel, e.older[-1], e.mode)
        elif not e.rel.startswith("Resources/textures/"):
            put_entry(tree, root, e)  # already current: kept as it is
    put(tree, root + "/" + MODIFIED[0], MODIFIED[1])
    for rel, data in USER_FILES:
        put(tree, root + "/" + rel, data, date=(2009, 5, 5, 5, 5, 4))


def write_update_expected(tree, root, entries):
    write_fresh_expected(tree, root, entries)
    for rel, data in USER_FILES:
        put(tree, root + "/" + rel, data, date=(2009, 5, 5, 5, 5, 4))


def write_summary(tree, entries, large_kb):
    """sample.txt: besides telling what the disc holds, it is the record from which a later run
    knows this sample's paths ("listed" and "large_kb"), so those two lines must stay."""
    wanted = [e for e in entries if e.platform in WANTED_ON_LINUX and not e.gone]
    lines = ["set %s" % SET_NAME,
             "listed %d" % len(entries),
             "installed_files %d" % len(wanted),
             "installed_bytes %d" % sum(len(e.data) for e in wanted if not e.link),
             "large_kb %s" % ",".join(str(k) for k in large_kb),
             "modified %s" % MODIFIED[0]]
    tree.file(SUMMARY, ("\n".join(lines) + "\n").encode())


def write_sample(tree, small_files, large_kb, rng):
    """Every tree of the sample; sample.txt last, so that only a sample made whole has one."""
    entries = new_version(small_files, large_kb, rng)
    write_disc(tree, "disc", entries)
    write_fresh_expected(tree, "fresh_expected", entries)
    write_update_product(tree, "update_product", entries)
    write_update_expected(tree, "update_expected", entries)
    write_summary(tree, entries, large_kb)


def layout(small_files, large_kb):
    """The kind of each path below OUT of a sample of these sizes, whatever its seed."""
    plan = Layout()
    write_sample(plan, small_files, large_kb, None)
    return plan.kinds


# ---- the earlier sample, checked then cleared --------------------------------------

MAX_SMALL_FILES = 200000                  # twice the largest sample the benchmarks make
MAX_LARGE_KB = 1 << 20                    # 1 GiB a large file
MAX_SUMMARY_BYTES = 16384                 # a sample.txt is some hundred bytes
FIXED_ENTRIES = len(new_version(0, [], None))  # the listed files besides the small and large ones


class Refused(Exception):
    """OUT holds something this tool did not make; the text says what."""


def count(text, most):
    """A count in decimal digits alone, at most most; ValueError otherwise."""
    if not (text.isascii() and text.isdigit()) or len(text) > 12 or int(text) > most:
        raise ValueError("%r is not a whole number from 0 to %d" % (text, most))
    return int(text)


def parse_sizes(text):
    """Large sizes in KiB, comma-separated, empty ones skipped; ValueError on any other."""
    return [count(k, MAX_LARGE_KB) for k in text.split(",") if k]


def recorded_sizes(out):
    """The (small files, large sizes) that the sample.txt in out records, or None when there is no
    such file or it is no record of a sample: the file may be anyone's, so it is read as hostile."""
    path = os.path.join(out, SUMMARY)
    try:
        # Opened before it is judged, so that nothing swapped in after a look can
        # block the open (a FIFO) or lead elsewhere (a link: ELOOP).
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except FileNotFoundError:
        return None
    except OSError as e:
        if e.errno == errno.ELOOP:
            return None
        raise
    if not stat.S_ISREG(os.fstat(fd).st_mode):
        os.close(fd)
        return None
    with os.fdopen(fd, "rb") as f:
        text = f.read(MAX_SUMMARY_BYTES + 1)
    if len(text) > MAX_SUMMARY_BYTES:
        return None
    try:
        fields = dict(line.partition(" ")[::2] for line in text.decode("ascii").splitlines())
        listed = count(fields["listed"], MAX_SMALL_FILES + MAX_SUMMARY_BYTES + FIXED_ENTRIES)
        large_kb = parse_sizes(fields["large_kb"])
    except (UnicodeDecodeError, KeyError, ValueError):
        return None
    small_files = listed - len(large_kb) - FIXED_ENTRIES
    if fields.get("set") != SET_NAME or not 0 <= small_files <= MAX_SMALL_FILES:
        return None
    return small_files, large_kb


def kind_of(entry):
    if entry.is_symlink():
        return LINK
    if entry.is_dir(follow_symlinks=False):
        return FOLDER
    if entry.is_file(follow_symlinks=False):
        return FILE
    return "special file"


def check(out, accepted):
    """Every entry below out as (path, kind), a folder before what it holds, when each is a path of
    accepted and of the kind given there. Raises Refused naming the first that is not; a folder that
    is not is never entered, and no link is followed."""
    found = []

    def visit(folder):
        with os.scandir(os.path.join(out, folder)) as it:
            listing = sorted(it, key=lambda entry: entry.name)
        for entry in listing:
            rel = folder + "/" + entry.name if folder else entry.name
            kind, wanted = kind_of(entry), accepted.get(rel)
            if wanted is None:
                raise Refused("it holds %s (a %s), which is no part of an earlier sample" % (rel, kind))
            if kind != wanted:
                raise Refused("it holds %s, a %s where a sample has a %s" % (rel, kind, wanted))
            found.append((rel, kind))
            if kind == FOLDER:
                visit(rel)

    visit("")
    return found


def clear(out, found):
    """Deletes the entries found: files and links, then folders deepest first, which rmdir refuses
    to delete once something else is in them. sample.txt goes last, so that a clearing cut short
    leaves the record of what remains."""
    for rel, kind in found:
        if kind != FOLDER and rel != SUMMARY:
            os.remove(os.path.join(out, rel))
    for rel, kind in reversed(found):
        if kind == FOLDER:
            os.rmdir(os.path.join(out, rel))
    if (SUMMARY, FILE) in found:
        os.remove(os.path.join(out, SUMMARY))


def prepare(out, small_files, large_kb):
    """Makes out ready for a sample of these sizes: made when missing, its earlier sample deleted.
    Raises Refused, before anything is touched, when it holds anything else."""
    if not os.path.lexists(out):
        os.makedirs(out)
        return
    if not os.path.isdir(out):
        raise Refused("it is not a folder")
    # A run cut short leaves part of the sample it was making, without its sample.txt.
    accepted = layout(small_files, large_kb)
    del accepted[SUMMARY]
    earlier = recorded_sizes(out)
    if earlier:
        accepted.update(layout(*earlier))
    clear(out, check(out, accepted))


# ---- main ---------------------------------------------------------------------------

def arguments():
    def checked(parse):
        """parse as an argparse type: its ValueError becomes argparse's one-line error."""
        def convert(text):
            try:
                return parse(text)
            except ValueError as e:
                raise argparse.ArgumentTypeError(str(e))
        return convert

    def folder(text):
        if not text:
            raise ValueError("an empty name is no folder")
        return text

    def small_files(text):
        return count(text, MAX_SMALL_FILES)

    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out", type=checked(folder),
                        help="folder to write: missing, empty, or holding an earlier sample and nothing else, "
                             "which is replaced; any other is refused")
    parser.add_argument("--small-files", type=checked(small_files), default=3000,
                        help="number of small files, at most %d" % MAX_SMALL_FILES)
    parser.add_argument("--large-kb", type=checked(parse_sizes), default="4096,4096,2048",
                        help="sizes of the large files in KiB (at most %d each), comma-separated; "
                             "odd ones are incompressible" % MAX_LARGE_KB)
    parser.add_argument("--seed", type=int, default=10)
    return parser.parse_args()


def main():
    args = arguments()
    os.umask(0o022)
    me, shown = os.path.basename(sys.argv[0]), os.path.abspath(args.out)
    try:
        prepare(args.out, args.small_files, args.large_kb)
        write_sample(Maker(args.out), args.small_files, args.large_kb, random.Random(args.seed))
    except Refused as e:
        sys.exit("%s: not writing into %s: %s; nothing was changed" % (me, shown, e))
    except OSError as e:
        where = " (%s)" % e.filename if e.filename else ""
        sys.exit("%s: %s: %s%s" % (me, shown, e.strerror or e, where))
    except KeyboardInterrupt:
        sys.exit("%s: interrupted; a run with the same sizes into %s finishes the sample" % (me, shown))


if __name__ == "__main__":
    main()
