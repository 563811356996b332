# Sourced by the scripts that compile through the compiler cache: one cache for every build kind
# and every checkout on this machine. Paths below the checkout (the current folder) are hashed
# relative to it, and precompiled headers are cached too.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# A miss costs no preprocessor run: the cache reads the compiler's own dependency list.
export CCACHE_DEPEND=true
