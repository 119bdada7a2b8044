# shellcheck shell=bash
# Sourced by the scripts that run a command in a session of its own: fresh_home makes a home for
# it ($home: HOME, the XDG folders and a private runtime folder), which goes when the script
# exits. A document portal that the session started on demand may still be unmounting its file
# system from the runtime folder as the session ends; it is unmounted first, and a removal that
# still fails leaves a temporary folder behind rather than failing the command's run.
fresh_home() {
    home=$(mktemp -d)
    trap remove_fresh_home EXIT
    export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/.config
    export XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

remove_fresh_home() {
    if mountpoint -q "$home/run/doc" 2> /dev/null; then
        fusermount3 -uz "$home/run/doc" 2> /dev/null || fusermount -uz "$home/run/doc" 2> /dev/null || true
    fi
    rm -rf "$home" 2> /dev/null || { sleep 1; rm -rf "$home" 2> /dev/null; } || true
}
