#!/usr/bin/env bash
# The disk-call check fails on a room's call of a file function of the C library or of
# std::filesystem, and on a file stream, that passes by the boundary of names, naming the file,
# the line and the call; it passes the boundary's own calls, calls whose path the boundary found
# (DiskPath), look-alikes (members, declarations, the algorithm std::remove, comments and
# literals), the programs on top and a listed exception (a file, or calls of a file), and fails on
# an exception that covers nothing or names a folder. The tree itself passes.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
"$here/scripts/check_disk_calls.sh" "$here" || { echo "the tree itself fails the check"; exit 1; }

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/cmake" "$tree/scripts" "$tree/base" "$tree/platform/os" "$tree/client"
cp "$here/cmake/layers.txt" "$tree/cmake/"
cp "$here/scripts/check_disk_calls.sh" "$tree/scripts/"
: > "$tree/cmake/disk_calls.txt"
check() { "$tree/scripts/check_disk_calls.sh" "$tree" 2>&1; }

expect_fail() { # expected-line...
    local out
    if out="$(check)"; then
        echo "the check passed a tree with a call that passes by the boundary:"
        cat "$tree/base/names.cpp"
        exit 1
    fi
    for want in "$@"; do
        grep -qxF "$want" <<<"$out" || { echo "missing: $want"; echo "$out"; exit 1; }
    done
}
expect_pass() {
    local out
    out="$(check)" || { echo "the check refused a tree it should pass:"; echo "$out"; exit 1; }
}

# Look-alikes, the boundary's own calls and the programs on top pass.
cat > "$tree/base/names.cpp" <<'EOF'
// std::FILE* f = std::fopen("x", "r");
#include <fstream>
bool open() const;
const char* text = "unlink(\"x\") and stat(x)";
int a = file.open(name) + record->remove(1) + platform::os::OpenFile("x", "r") != nullptr;
auto end = std::remove(names.begin(), names.end(), "x");
struct stat status {};
Run(BSTR table) : select(table), remove(table) {}
std::ifstream in(platform::os::DiskPath(name.c_str()), std::ios::binary);
const bool there = std::filesystem::exists(
    platform::os::DiskPath(name.c_str()));
std::filesystem::path joined = std::filesystem::path("a") / "b";
EOF
printf 'int f() { return ::unlink("x"); }\n' > "$tree/platform/os/disk_files.cpp"
printf 'FILE* f() { return std::fopen("x", "r"); }\n' > "$tree/client/demo.cpp"
expect_pass

# A raw fopen above platform/os, and its relatives, fail.
cat >> "$tree/base/names.cpp" <<'EOF'
std::FILE* raw = std::fopen(name, "r");
int gone = ::unlink(name) + stat(name, &status);
namespace fs = std::filesystem;
const bool made = fs::create_directories(path);
std::ofstream out(path);
auto stream = std::make_unique<std::ifstream>(path);
EOF
expect_fail "base/names.cpp:13: fopen" "base/names.cpp:14: unlink" "base/names.cpp:14: stat" \
    "base/names.cpp:16: std::filesystem::create_directories" "base/names.cpp:17: std::ofstream" \
    "base/names.cpp:18: std::ifstream"

# The large-file and other spellings of the same calls fail too, and so does a call whose
# argument only mentions the boundary's DiskPath (a path made from one).
cat >> "$tree/base/names.cpp" <<'EOF2'
int big = open64(name, 0) + stat64(name, &status) + mkostemp(pattern, 0);
FILE* wide = fopen64(name, "r");
int run = execl("/bin/sh", "sh", nullptr) + inotify_add_watch(fd, name, 0);
FILE* pipe = popen(command, "r");
const auto here = std::filesystem::current_path();
const bool up = std::filesystem::exists(fs::path(platform::os::DiskPath(name.c_str())).parent_path());
EOF2
expect_fail "base/names.cpp:19: open64" "base/names.cpp:19: stat64" "base/names.cpp:19: mkostemp" \
    "base/names.cpp:20: fopen64" "base/names.cpp:21: execl" \
    "base/names.cpp:21: inotify_add_watch" "base/names.cpp:22: popen" \
    "base/names.cpp:23: std::filesystem::current_path" "base/names.cpp:24: std::filesystem::exists"

# The libraries that open a file by name (the documents of pugixml by their members) and the
# path arithmetic that reads the disk fail too.
cat >> "$tree/base/names.cpp" <<'EOF3'
zip_source_t* source = zip_source_file(archive, name, 0, -1);
MonoAssembly* assembly = mono_domain_assembly_open(domain, name);
const bool loaded = document.load_file(name) && document->save_file(name);
const auto inside = std::filesystem::relative(path) / fs::proximate(path);
EOF3
expect_fail "base/names.cpp:25: zip_source_file" "base/names.cpp:26: mono_domain_assembly_open" \
    "base/names.cpp:27: load_file" "base/names.cpp:27: save_file" \
    "base/names.cpp:28: std::filesystem::relative" "base/names.cpp:28: std::filesystem::proximate"

# A listed exception passes: a whole file, or its calls named; one that covers no call fails, and
# so does one that names a folder or leaves out a call of its file.
printf '# the installation\nexcept base/names.cpp a reason\n' > "$tree/cmake/disk_calls.txt"
expect_pass
calls=fopen,unlink,stat,std::filesystem::create_directories,std::ofstream,std::ifstream,open64
calls=$calls,stat64,mkostemp,fopen64,execl,inotify_add_watch,popen,std::filesystem::current_path
calls=$calls,zip_source_file,mono_domain_assembly_open,load_file,save_file
calls=$calls,std::filesystem::relative,std::filesystem::proximate
printf 'except base/names.cpp:%s,std::filesystem::exists a reason\n' "$calls" \
    > "$tree/cmake/disk_calls.txt"
expect_pass
printf 'except base/names.cpp:%s a reason\n' "$calls" > "$tree/cmake/disk_calls.txt"
expect_fail "base/names.cpp:24: std::filesystem::exists"
printf 'except base/ a reason\n' > "$tree/cmake/disk_calls.txt"
out="$(check)" && { echo "the check passed an exception of a folder"; exit 1; }
grep -qF "an exception names a file, not a folder" <<<"$out" || { echo "$out"; exit 1; }
printf 'except base/names.cpp a reason\nexcept base/other.cpp another reason\n' \
    > "$tree/cmake/disk_calls.txt"
out="$(check)" && { echo "the check passed an exception that covers nothing"; exit 1; }
grep -qF "the exception base/other.cpp covers no call" <<<"$out" || { echo "$out"; exit 1; }
echo "disk-call check: passes and fails as it should"
