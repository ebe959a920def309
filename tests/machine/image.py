"""The guest: the cached base image from mmdebstrap, the package built from
the tree, and the prepared disk each scenario boots from an overlay of."""

import fcntl
import glob
import hashlib
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(os.path.dirname(HERE))
CACHE = os.environ.get("KW_MACHINE_CACHE", "/var/cache/kronwave-machine-test")
SUITE = "bookworm"
# The options of the base image's mmdebstrap run, besides the packages, the
# archive and the setup hook; they are part of the cache key.
MMDEBSTRAP_OPTIONS = ["--variant=apt", "--mode=root", "--format=tar", "--components=main"]
DISK_SIZE = "1536M"


class MachineError(Exception):
    """What stops the run before any scenario: named, never skipped."""


def run(cmd, log=None, **kw):
    """Runs a command; its output goes to the log file, and a failure names it."""
    out = open(log, "ab") if log else subprocess.DEVNULL
    try:
        r = subprocess.run(cmd, stdout=out, stderr=subprocess.STDOUT, **kw)
    finally:
        if log:
            out.close()
    if r.returncode != 0:
        tail = ""
        if log:
            with open(log, errors="replace") as f:
                tail = "".join(f.readlines()[-30:])
        raise MachineError(f"{' '.join(cmd[:3])} ... exited {r.returncode}\n{tail}")


def guest_packages():
    with open(os.path.join(HERE, "packages")) as f:
        return [l.strip() for l in f if l.strip() and not l.startswith("#")]


def debian_mirrors():
    """This machine's own Debian archive lines for the suite, as one-line
    sources: the guest's packages come from the same archive."""
    lines = []
    files = glob.glob("/etc/apt/sources.list") + sorted(glob.glob("/etc/apt/sources.list.d/*"))
    for path in files:
        try:
            text = open(path).read()
        except OSError:
            continue
        if path.endswith(".sources"):
            for stanza in text.split("\n\n"):
                fields = {}
                for l in stanza.splitlines():
                    if ":" in l and not l.startswith("#") and not l.startswith(" "):
                        k, v = l.split(":", 1)
                        fields[k.strip()] = v.strip()
                if "deb" not in fields.get("Types", "").split():
                    continue
                for uri in fields.get("URIs", "").split():
                    for suite in fields.get("Suites", "").split():
                        if suite.startswith(SUITE):
                            lines.append(f"deb {uri} {suite} main")
        else:
            for l in text.splitlines():
                w = l.split()
                if len(w) >= 3 and w[0] == "deb" and not w[1].startswith("[") and w[2].startswith(SUITE):
                    if "debian" in w[1]:
                        lines.append(f"deb {w[1]} {w[2]} main")
    if not lines:
        raise MachineError(f"no Debian {SUITE} archive in /etc/apt/sources.list*")
    return lines


def base_key():
    h = hashlib.sha256()
    for part in [guest_packages(), MMDEBSTRAP_OPTIONS, debian_mirrors()]:
        h.update("\n".join(part).encode() + b"\0")
    with open(os.path.join(HERE, "base-setup.sh"), "rb") as f:
        h.update(f.read())
    return h.hexdigest()[:16]


def base_image(log):
    """The base root as a tar, built once for each key and kept in the cache."""
    if not shutil.which("mmdebstrap"):
        raise MachineError("mmdebstrap is not installed (tools/setup --all installs it)")
    os.makedirs(CACHE, exist_ok=True)
    tar = os.path.join(CACHE, f"base-{base_key()}.tar")
    with open(os.path.join(CACHE, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(tar):
            part = tar + ".part"
            cmd = ["mmdebstrap", *MMDEBSTRAP_OPTIONS, "--include=" + ",".join(guest_packages()),
                   "--customize-hook=" + os.path.join(HERE, "base-setup.sh") + ' "$1"',
                   SUITE, part, *debian_mirrors()]
            run(cmd, log)
            os.rename(part, tar)
            # An image of another key is never used again.
            for old in glob.glob(os.path.join(CACHE, "base-*.tar*")):
                if old != tar:
                    os.remove(old)
    return tar


def build_package(work, log):
    """The package from a copy of the tree, as the package test builds it,
    and a second version of it for the upgrade."""
    for tool in ["dpkg-buildpackage", "dpkg-deb", "dh"]:
        if not shutil.which(tool):
            raise MachineError(f"{tool} is not installed (tools/setup installs it)")
    copy = os.path.join(work, "src", "kronwave-1.31")
    os.makedirs(copy)
    files = subprocess.run(["git", "-C", TREE, "ls-files", "-co", "--exclude-standard", "-z"],
                           capture_output=True, check=True).stdout.split(b"\0")
    for f in files:
        if f and os.path.isfile(os.path.join(TREE.encode(), f)):
            dst = os.path.join(copy.encode(), f)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copy2(os.path.join(TREE.encode(), f), dst)
    env = dict(os.environ, DEB_BUILD_OPTIONS=f"nocheck parallel={min(len(os.sched_getaffinity(0)), 4)}")
    run(["dpkg-buildpackage", "-us", "-uc", "-b"], log, cwd=copy, env=env)
    deb = glob.glob(os.path.join(work, "src", "kronwave_*_amd64.deb"))[0]
    # The upgrade: the same package under a higher version.
    v2 = os.path.join(work, "v2")
    run(["dpkg-deb", "-R", deb, v2], log)
    control = os.path.join(v2, "DEBIAN", "control")
    text = open(control).read()
    text = "\n".join(l + "+machine2" if l.startswith("Version: ") else l for l in text.split("\n"))
    open(control, "w").write(text)
    upgrade = os.path.join(work, "kronwave-upgrade.deb")
    run(["dpkg-deb", "--root-owner-group", "-b", v2, upgrade], log)
    return deb, upgrade


def probe_binary(work, log):
    """The guest's small helper, static so it needs nothing in the guest."""
    out = os.path.join(work, "kw-probe")
    run(["gcc", "-O2", "-static", "-Wall", "-o", out, os.path.join(HERE, "guest", "kw-probe.c")], log)
    return out


def prepared_disk(work, log):
    """The disk every scenario boots (through its own overlay): the base root
    with the package installed as on a machine, the test's driver, and the
    guest's kernel and initramfs copied out for a direct boot."""
    tar = base_image(log)
    deb, upgrade = build_package(work, log)
    probe = probe_binary(work, log)
    root = os.path.join(work, "root")
    os.makedirs(root)
    run(["tar", "-C", root, "--numeric-owner", "-xpf", tar], log)
    shutil.copy(deb, os.path.join(root, "root", "kronwave.deb"))
    shutil.copy(upgrade, os.path.join(root, "root", "kronwave-upgrade.deb"))
    run(["chroot", root, "dpkg", "-i", "/root/kronwave.deb"], log)
    guest = os.path.join(HERE, "guest")
    shutil.copy(probe, os.path.join(root, "usr", "local", "sbin", "kw-probe"))
    shutil.copy(os.path.join(guest, "kw-machine-step"), os.path.join(root, "usr", "local", "sbin"))
    os.chmod(os.path.join(root, "usr", "local", "sbin", "kw-machine-step"), 0o755)
    units = os.path.join(root, "etc", "systemd", "system")
    for unit in ["kw-machine.service", "kw-machine-early.service"]:
        shutil.copy(os.path.join(guest, unit), units)
    run(["chroot", root, "systemctl", "enable", "kw-machine.service", "kw-machine-early.service"], log)
    kernel = os.path.join(work, "vmlinuz")
    initrd = os.path.join(work, "initrd.img")
    shutil.copy(sorted(glob.glob(os.path.join(root, "boot", "vmlinuz-*")))[-1], kernel)
    shutil.copy(sorted(glob.glob(os.path.join(root, "boot", "initrd.img-*")))[-1], initrd)
    disk = os.path.join(work, "root.img")
    run(["mkfs.ext4", "-q", "-F", "-L", "kwroot", "-d", root, disk, DISK_SIZE], log)
    shutil.rmtree(root)
    return disk, kernel, initrd
