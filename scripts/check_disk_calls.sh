#!/usr/bin/env bash
# Checks that the module reaches the file system only through its boundary of names
# (platform/os: disk_path.h, disk_files.h): in the rooms of the layer map (cmake/layers.txt) but
# platform/os itself, every call of a file function of the C library or of std::filesystem, and
# every file stream, is a call the boundary made (one of its arguments is the boundary's DiskPath
# of the name, as it is or as its c_str(); a path made from one is not) or is listed in
# cmake/disk_calls.txt as an exception: a file, and the calls in it it covers (all when none are
# named), with its reason. The
# programs on top (client/, tools/, tests/, bench/, fuzz/) are no rooms: they name the files of the
# terminal and of the installation as the file system does (UTF-8, as typed), not the system's
# names. Comments and literals are not read. Prints each call as "file:line: call" and fails when
# there is one, when an exception names a folder, and when an exception covers no call.
#   scripts/check_disk_calls.sh [root]     (default: the tree this script belongs to)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

rooms="$(awk '$1 == "floor" { for (i = 2; i <= NF; ++i) print $i }' cmake/layers.txt)"
files="$(for room in $rooms; do
    if [ -d "$room" ]; then
        find "$room" \( -name '*.h' -o -name '*.cpp' \) -not -path 'platform/os/*'
    fi
done | sort -u)"

# shellcheck disable=SC2086 # the file names hold no blanks
perl -e '
use strict;
use warnings;

# File functions of the C library (and the libraries that open files by name), called freely.
my %c_calls = map { $_ => 1 } qw(
    fopen fopen64 freopen freopen64 open open64 openat openat64 creat creat64 stat stat64 lstat
    lstat64 fstatat fstatat64 statx access faccessat euidaccess unlink unlinkat rename renameat
    renameat2 remove mkdir mkdirat rmdir opendir scandir nftw ftw glob truncate truncate64 chmod
    fchmodat chown lchown utime utimes utimensat realpath readlink readlinkat symlink symlinkat link
    linkat mkfifo mknod chdir mkstemp mkstemps mkostemp mkostemps mkdtemp tmpfile tmpnam tempnam
    statvfs statvfs64 dlopen sqlite3_open sqlite3_open_v2 zip_open execl execle execlp execv execve
    execvp execvpe popen system posix_spawn posix_spawnp inotify_add_watch listxattr llistxattr
    getxattr lgetxattr setxattr lsetxattr zip_source_file mono_domain_assembly_open load_file
    save_file);
# Of those, the ones called as members of an object (the documents of pugixml load and save by
# name).
my %member_calls = map { $_ => 1 } qw(load_file save_file);
# The std::filesystem functions and types that reach the disk by name (path arithmetic does not).
my %fs_calls = map { $_ => 1 } qw(
    canonical weakly_canonical copy copy_file copy_symlink create_directory create_directories
    create_hard_link create_symlink create_directory_symlink equivalent exists file_size
    hard_link_count last_write_time permissions read_symlink remove remove_all rename resize_file
    space status symlink_status temp_directory_path current_path is_block_file is_character_file
    is_directory is_empty is_fifo is_other is_regular_file is_socket is_symlink directory_iterator
    recursive_directory_iterator directory_entry relative proximate);

my $c_call = do { my $names = join "|", keys %c_calls; qr/\b($names)\b(?=\s*\()/ };

my ($exceptions_file, @files) = @ARGV;
# The exceptions: "file" (every call in it) or "file:call,call" (those calls), each with whether
# it covered a call.
my %exception;
open(my $list, "<", $exceptions_file) or die "$exceptions_file: $!\n";
my $bad = 0;
while (my $line = <$list>) {
    $line =~ s/#.*//;
    next if $line !~ /\S/;
    if ($line =~ m{^\s*except\s+\S+/(?::\S*)?\s}) {
        print "$exceptions_file:$.: an exception names a file, not a folder\n";
        $bad = 1;
    } elsif ($line =~ /^\s*except\s+(\S+)\s+\S/) {
        $exception{$1} = 0;
    } else {
        print "$exceptions_file:$.: unknown line\n";
        $bad = 1;
    }
}
close $list;

# The exception that covers the call in the file, if any.
sub covering {
    my ($file, $call) = @_;
    for my $entry (keys %exception) {
        my ($path, $calls) = split /:/, $entry, 2;
        next if $path ne $file;
        return $entry if !defined $calls || grep { $_ eq $call } split /,/, $calls;
    }
    return undef;
}

# Whether one of the arguments is the DiskPath of the boundary, of a name, as it is or as its c_str():
# a path made from one (its folder, a name joined to it) is none.
sub disk_path_argument {
    my ($arguments) = @_;
    my ($depth, $part, @parts) = (0, "");
    for my $c (split //, $arguments) {
        if ($c eq "," && $depth == 0) {
            push @parts, $part;
            $part = "";
            next;
        }
        ++$depth if $c eq "(" || $c eq "[" || $c eq "{";
        --$depth if $c eq ")" || $c eq "]" || $c eq "}";
        $part .= $c;
    }
    push @parts, $part;
    for my $argument (@parts) {
        next unless $argument =~ /^\s*(?:(?:::)?platform::os::|os::)?DiskPath\s*(?=\()/;
        my $inner = arguments($argument, $+[0]);
        my $rest = substr($argument, $+[0] + length($inner) + 2);
        return 1 if $rest =~ /^\s*(?:\.\s*c_str\s*\(\s*\)\s*)?$/;
    }
    return 0;
}

# The text between the parenthesis or brace at the offset and its partner.
sub arguments {
    my ($text, $open) = @_;
    my $depth = 0;
    for (my $i = $open; $i < length $text; ++$i) {
        my $c = substr($text, $i, 1);
        ++$depth if $c eq "(" || $c eq "{";
        --$depth if $c eq ")" || $c eq "}";
        return substr($text, $open + 1, $i - $open - 1) if $depth == 0;
    }
    return substr($text, $open + 1);
}

# Whether the arguments hold a comma outside parentheses, brackets and braces.
sub several {
    my ($arguments) = @_;
    1 while $arguments =~ s/\([^()]*\)|\[[^\[\]]*\]|\{[^{}]*\}//g;
    return index($arguments, ",") >= 0;
}

for my $file (@files) {
    open(my $in, "<", $file) or die "$file: $!\n";
    my $text = do { local $/; <$in> };
    close $in;
    # Comments, literals and preprocessor lines go; their line breaks stay, for the line numbers.
    $text =~ s{//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n]){1,8}\x27}{
        my $gone = $&; ($gone =~ tr/\n//) ? "\n" x ($gone =~ tr/\n//) : " " }gse;
    $text =~ s/^[ \t]*#[^\n]*//mg;
    my @aliases = ("std::filesystem", "filesystem");
    push @aliases, $1 while $text =~ /namespace\s+(\w+)\s*=\s*std::filesystem\b/g;
    my $filesystem = join "|", map { quotemeta } @aliases;
    my @found;
    while ($text =~ /$c_call/g) {
        my ($name, $at, $open) = ($1, $-[0], index($text, "(", $+[0]));
        my $back = $at < 400 ? $at : 400;
        my $before = substr($text, $at - $back, $back);
        # A member of an object (but for the members that open a file by name), or a function
        # of another namespace than std.
        next if $before =~ /(?:\.|->)\s*\z/ && !$member_calls{$name};
        next if $before =~ /\b(?!std::)\w+::\z/;
        my $free = $before !~ /::\z/;
        # A declaration or definition of a function of that name, not a call.
        next if $free && $before =~ /\b(?!return\b|else\b|throw\b)\w+[\s&*]*\z/;
        # A member initialiser of that name.
        next if $free && $before =~ /\)\s*:[^;{}]*\z/ && $before !~ /\?[^;{}]*\z/;
        my $arguments = arguments($text, $open);
        # std::remove of the algorithms takes a range.
        next if $name eq "remove" && several($arguments);
        push @found, [$at, $name, $arguments];
    }
    while ($text =~ /\b(?:$filesystem)::(\w+)\b/g) {
        next unless $fs_calls{$1};
        my ($at, $name) = ($-[0], "std::filesystem::$1");
        my $rest = substr($text, $+[0]);
        my $arguments = $rest =~ /^\s*(?:\w+\s*)?(?=\()/ ? arguments($rest, $+[0]) : "";
        push @found, [$at, $name, $arguments];
    }
    push @found, [$-[0], "using namespace std::filesystem", ""]
        while $text =~ /\busing\s+namespace\s+std::filesystem\b/g;
    while ($text =~ /(?:fstream|filebuf)\b/g) {
        my ($start, $end) = ($-[0], $+[0]);
        my $back = $start < 40 ? $start : 40;
        substr($text, $start - $back, $back) =~ /((?:std::)?\w*)\z/;
        my ($at, $name) = ($start - length $1, $1 . substr($text, $start, $end - $start));
        next unless $name =~ /^(?:std::)?(?:basic_)?(?:[io]?fstream|filebuf)$/;
        my $rest = substr($text, $end);
        # A stream made here (a variable, a temporary, or by make_unique): its arguments.
        my $arguments = $rest =~ /^\s*(?:>\s*)?(?:<[^>]*>\s*)?(?:\w+\s*)?(?=[({])/
            ? arguments($rest, $+[0]) : "";
        push @found, [$at, $name, $arguments];
    }
    for my $call (sort { $a->[0] <=> $b->[0] } @found) {
        my ($at, $name, $arguments) = @$call;
        # The boundary found the path on disk for the call.
        next if disk_path_argument($arguments);
        my $exception = covering($file, $name);
        if (defined $exception) {
            $exception{$exception} = 1;
            next;
        }
        my $line = 1 + (substr($text, 0, $at) =~ tr/\n//);
        print "$file:$line: $name\n";
        $bad = 1;
    }
}
for my $path (sort keys %exception) {
    next if $exception{$path};
    print "$exceptions_file: the exception $path covers no call\n";
    $bad = 1;
}
exit $bad;
' cmake/disk_calls.txt $files || {
    echo "a disk call passes by the boundary of names (platform/os/disk_files.h): route it" \
         "through the boundary, or list it with its reason in cmake/disk_calls.txt" >&2
    exit 1
}
